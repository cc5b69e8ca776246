#include "common/render/handed_process.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <set>
#include <sstream>
#include <vector>

namespace common::render {

namespace {

// More than any machine has cores: what the environment names beyond is not read.
constexpr int kMostHanded = 1024;

struct Handed {
    std::string program;
    std::deque<HandedProcess> processes;  // in the order handed on
};

Handed& Taken() {
    static Handed taken;
    return taken;
}

bool IsPipe(int fd) {
    struct stat st {};
    return fd > STDERR_FILENO && fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

void Close(const HandedProcess& process) {
    close(process.requests);
    close(process.events);
    if (process.status >= 0) close(process.status);
}

void End(const HandedProcess& process) {
    kill(process.pid, SIGKILL);
    waitpid(process.pid, nullptr, 0);
    Close(process);
}

// In a forked child: `fd` becomes `target`, kept open across exec.
bool MoveTo(int fd, int target) {
    if (fd == target) return fcntl(fd, F_SETFD, 0) == 0;
    return dup2(fd, target) == target;
}

// Forks a child that executes `argv` on two new pipes, and a third that its exec closes (or
// its error comes through); false when the system refuses.
bool ForkOne(char* const argv[], const cpu_set_t* cores, HandedProcess& forked) {
    int requests[2];
    int events[2];
    int status[2];
    if (pipe2(requests, O_CLOEXEC) != 0) return false;
    if (pipe2(events, O_CLOEXEC) != 0) {
        close(requests[0]);
        close(requests[1]);
        return false;
    }
    if (pipe2(status, O_CLOEXEC) != 0) {
        for (int fd : {requests[0], requests[1], events[0], events[1]}) close(fd);
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // Only calls that are safe after a fork from here on.
        if (cores) sched_setaffinity(0, sizeof *cores, cores);
        if (MoveTo(requests[0], STDIN_FILENO) && MoveTo(events[1], STDOUT_FILENO))
            execv(argv[0], argv);
        const int error = errno;
        static_cast<void>(write(status[1], &error, sizeof error));
        _exit(127);
    }
    for (int fd : {requests[0], events[1], status[1]}) close(fd);
    if (pid < 0) {
        for (int fd : {requests[1], events[0], status[0]}) close(fd);
        return false;
    }
    forked.pid = pid;
    forked.requests = requests[1];
    forked.events = events[0];
    forked.status = status[0];
    return true;
}

// Whether the forked child executed its program: its status pipe ends without a word. Waits
// for the child to get that far.
bool Executed(const HandedProcess& process) {
    int error = 0;
    ssize_t got = -1;
    do got = read(process.status, &error, sizeof error);
    while (got < 0 && errno == EINTR);
    return got == 0;
}

// `count` processes of `program` waiting for their limits, forked one after the other and not
// waited for: they execute side by side while the program loads.
std::vector<HandedProcess> ForkAll(const std::string& program, int count) {
    std::string path = program;
    std::string await = "--await-limits";
    char* argv[] = {path.data(), await.data(), nullptr};
    // The children leave the core this process runs on, which goes on loading the program:
    // spawned there, the first waited up to 3 ms for the system to move it. They take back
    // their parent's cores as they start (RenderProcessMain).
    cpu_set_t cores;
    const int here = sched_getcpu();
    const bool move = here >= 0 && sched_getaffinity(0, sizeof cores, &cores) == 0 &&
                      CPU_COUNT(&cores) > 1 && CPU_ISSET(here, &cores);
    if (move) CPU_CLR(here, &cores);
    std::vector<HandedProcess> forked;
    for (int i = 0; i < count; ++i) {
        HandedProcess child;
        if (!ForkOne(argv, move ? &cores : nullptr, child)) break;
        forked.push_back(child);
    }
    return forked;
}

}  // namespace

bool HandOnRenderProcesses(const std::string& program, int count) {
    const std::vector<HandedProcess> started = ForkAll(program, count);
    if (started.empty()) return false;
    std::ostringstream names;
    names << started.size();
    for (const HandedProcess& process : started) {
        // The program executed next keeps the ends; the processes keep none of this one's.
        for (int fd : {process.requests, process.events, process.status}) fcntl(fd, F_SETFD, 0);
        names << ' ' << process.pid << ' ' << process.requests << ' ' << process.events << ' '
              << process.status;
    }
    names << ' ' << program;
    if (setenv(kHandedProcessVariable, names.str().c_str(), 1) == 0) return true;
    for (const HandedProcess& process : started) End(process);
    return false;
}

void TakeOverRenderProcesses() {
    const char* value = std::getenv(kHandedProcessVariable);
    if (!value) return;
    std::istringstream in(value);
    unsetenv(kHandedProcessVariable);
    int count = 0;
    in >> count;
    if (in.fail() || count < 1 || count > kMostHanded) return;
    std::vector<HandedProcess> named(static_cast<std::size_t>(count));
    for (HandedProcess& p : named) in >> p.pid >> p.requests >> p.events >> p.status;
    std::string program;
    if (in.fail() || in.get() != ' ') return;
    // The rest is the program's path, blanks and all.
    std::getline(in, program);
    if (program.empty()) return;
    Handed& taken = Taken();
    std::set<long> seen;  // pids and descriptors: each may be named once
    auto once = [&seen](long key) { return seen.insert(key).second; };
    for (const HandedProcess& p : named) {
        if (p.pid <= 0 || !IsPipe(p.requests) || !IsPipe(p.events) || !IsPipe(p.status) ||
            !once(-static_cast<long>(p.pid)) || !once(p.requests) || !once(p.events) ||
            !once(p.status))
            continue;
        // Only a child of this process is waited for; anything else the environment may name
        // is left alone.
        int status = 0;
        const pid_t waited = waitpid(p.pid, &status, WNOHANG);
        if (waited == p.pid) Close(p);  // ours, and already gone: its pipes go with it
        if (waited != 0) continue;
        if (!Executed(p)) {  // the render program could not be executed
            End(p);
            continue;
        }
        close(p.status);
        HandedProcess process = p;
        process.status = -1;
        fcntl(process.requests, F_SETFD, FD_CLOEXEC);
        fcntl(process.events, F_SETFD, FD_CLOEXEC);
        taken.processes.push_back(process);
    }
    if (!taken.processes.empty()) taken.program = program;
}

std::optional<HandedProcess> TakeHandedProcess(const std::string& program) {
    Handed& taken = Taken();
    if (taken.processes.empty() || taken.program != program) return std::nullopt;
    const HandedProcess process = taken.processes.front();
    taken.processes.pop_front();
    return process;
}

void ReleaseHandedProcesses() {
    // All are ended at once and not waited for: the system tears them down side by side
    // while the program goes on, and a process not collected here is once it ends.
    Handed& taken = Taken();
    for (const HandedProcess& process : taken.processes) kill(process.pid, SIGKILL);
    for (const HandedProcess& process : taken.processes) {
        waitpid(process.pid, nullptr, WNOHANG);
        Close(process);
    }
    taken.processes.clear();
}

}  // namespace common::render
