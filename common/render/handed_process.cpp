#include "common/render/handed_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

extern char** environ;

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

void ClosePipes(int a[2], int b[2]) {
    for (int* ends : {a, b}) {
        close(ends[0]);
        close(ends[1]);
    }
}

}  // namespace

bool HandOnRenderProcess(const std::string& program) {
    int requests[2];
    int events[2];
    if (pipe2(requests, O_CLOEXEC) != 0) return false;
    if (pipe2(events, O_CLOEXEC) != 0) {
        close(requests[0]);
        close(requests[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, requests[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, events[1], STDOUT_FILENO);
    std::string await = "--await-limits";
    char* argv[] = {const_cast<char*>(program.c_str()), await.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ClosePipes(requests, events);
        return false;
    }
    close(requests[0]);
    close(events[1]);
    // The program executed next keeps the two ends; the process keeps none of this one's.
    fcntl(requests[1], F_SETFD, 0);
    fcntl(events[0], F_SETFD, 0);
    std::ostringstream name;
    name << pid << ' ' << requests[1] << ' ' << events[0] << ' ' << program;
    if (setenv(kHandedProcessVariable, name.str().c_str(), 1) == 0) return true;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(requests[1]);
    close(events[0]);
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
