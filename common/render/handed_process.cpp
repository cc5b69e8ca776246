#include "common/render/handed_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace common::render {

namespace {

struct Taken {
    HandedProcess process;
    std::string program;
};

std::optional<Taken>& Slot() {
    static std::optional<Taken> slot;
    return slot;
}

bool IsPipe(int fd) {
    struct stat st {};
    return fd > STDERR_FILENO && fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace

bool HandOnRenderProcess(const std::string& program) {
    ProcessEnds started;
    if (StartRenderProcess(program, {"--await-limits"}, started, StartBy::Fork) != 0) return false;
    // The program executed next keeps the two ends; the process keeps none of this one's.
    fcntl(started.requests, F_SETFD, 0);
    fcntl(started.events, F_SETFD, 0);
    std::ostringstream name;
    name << started.pid << ' ' << started.requests << ' ' << started.events << ' ' << program;
    if (setenv(kHandedProcessVariable, name.str().c_str(), 1) == 0) return true;
    kill(started.pid, SIGKILL);
    waitpid(started.pid, nullptr, 0);
    close(started.requests);
    close(started.events);
    return false;
}

void TakeOverRenderProcess() {
    const char* value = std::getenv(kHandedProcessVariable);
    if (!value) return;
    std::istringstream in(value);
    unsetenv(kHandedProcessVariable);
    Taken taken;
    in >> taken.process.pid >> taken.process.requests >> taken.process.events;
    if (in.fail() || in.get() != ' ') return;
    // The rest is the program's path, blanks and all.
    std::getline(in, taken.program);
    const HandedProcess& p = taken.process;
    if (p.pid <= 0 || taken.program.empty() || !IsPipe(p.requests) || !IsPipe(p.events) ||
        p.requests == p.events)
        return;
    // Only a child of this process is waited for; anything else the environment may name
    // is left alone.
    int status = 0;
    const pid_t waited = waitpid(p.pid, &status, WNOHANG);
    if (waited == p.pid) {  // ours, and already gone: its pipes go with it
        close(p.requests);
        close(p.events);
    }
    if (waited != 0) return;
    fcntl(p.requests, F_SETFD, FD_CLOEXEC);
    fcntl(p.events, F_SETFD, FD_CLOEXEC);
    Slot() = std::move(taken);
}

std::optional<HandedProcess> TakeHandedProcess(const std::string& program) {
    std::optional<Taken>& slot = Slot();
    if (!slot || slot->program != program) return std::nullopt;
    const HandedProcess process = slot->process;
    slot.reset();
    return process;
}

}  // namespace common::render
