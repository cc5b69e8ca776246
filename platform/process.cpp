/*
 * Starts programs, either fed through a pipe or detached in a session of their own, and waits for
 * them to end. Command lines are split by SplitCommandLine, and FindProgram looks a name up along
 * PATH. Both start functions use the small owners SpawnAttributes and FileActions, so that an
 * exception on the way releases the spawn structures. The pid they return goes to one of the
 * WaitForChild functions, whose ExitStatus DescribeExit puts into words. Failures leave as
 * InOutError through RaiseCode.
 */
#include "platform/process.h"

#include "platform/io_error.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform {

namespace {

// Stores the code in errno because FromErrno reads it from there; the posix_spawn functions return
// their error instead of setting errno.
[[noreturn]] void RaiseCode(int code, const std::string& operation, const std::string& name) {
    errno = code;
    throw InOutError::FromErrno(operation, name);
}

// The test for a regular file is needed because X_OK also succeeds on a directory that may be
// searched.
bool IsExecutableFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The pointers lead into the strings of `argv`, which must outlive the result and stay unchanged.
// The closing null marks the end of the list for exec.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

// The attributes every child gets: SIGPIPE back at its default, whatever this process does
// with it, so that a program in a pipeline of its own ends as usual.
class SpawnAttributes {
public:
    // An ignored signal stays ignored across exec, so without this a child would inherit the
    // effect of IgnoreBrokenPipes. The signal set takes effect only together with
    // POSIX_SPAWN_SETSIGDEF; `extraFlags` is added to it.
    explicit SpawnAttributes(short extraFlags = 0) {
        posix_spawnattr_init(&attr_);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attr_, &defaults);
        posix_spawnattr_setflags(&attr_, static_cast<short>(POSIX_SPAWN_SETSIGDEF | extraFlags));
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attr_; }

private:
    posix_spawnattr_t attr_;
};

// Owns the list of descriptor and directory changes the child carries out before its program runs,
// in the order they were added.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

// Splits at blanks and tabs outside quotes. A pair of quotes alone gives an empty argument, and a
// quote left open runs to the end of the line.
std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (true) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '\\') {
                std::size_t slashes = 0;
                while (i < n && line[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && line[i] == '"') {
                    // Before a quote, two backslashes stand for one. Three and a quote give one
                    // backslash and a literal quote; two and a quote give one backslash, and the
                    // quote then opens or closes a group.
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                    // an even count leaves the quote to group, below
                } else {
                    arg.append(slashes, '\\');
                }
                continue;
            }
            if (line[i] == '"') {
                // Inside a group, "" stands for one literal quote.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += line[i++];
        }
        args.push_back(std::move(arg));
    }
    return args;
}

std::string FindProgram(const std::string& program) {
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos)
        return IsExecutableFile(program) ? program : std::string();
    const char* env = std::getenv("PATH");
    // The default of the C library's execvp when PATH is unset.
    const std::string path = env ? env : "/bin:/usr/bin";
    std::size_t start = 0;
    // "<=" lets a trailing ':' count: for "/bin:" the last round starts at 5, the length, finds an
    // empty entry and tries the current directory.
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        // An empty entry is the current directory, as in a shell. (Built in one go: assigning
        // "." to the emptied piece made g++ 12 at -O3 see a memcpy that might overlap.)
        std::string candidate = end > start ? path.substr(start, end - start) : std::string(".");
        candidate += '/';
        candidate += program;
        if (IsExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

// Gives 0 when the program can be started, otherwise the errno value that explains why not. A name
// without '/' yields just ENOENT, since the search along PATH does not keep the reason for each
// folder.
int StartProblem(const std::string& program) {
    if (program.empty()) return ENOENT;
    if (program.find('/') == std::string::npos) return FindProgram(program).empty() ? ENOENT : 0;
    struct stat st;
    if (::stat(program.c_str(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode) || ::access(program.c_str(), X_OK) != 0) return EACCES;
    return 0;
}

// Affects the whole process: writing to a child that has ended then fails with EPIPE instead of
// killing the writer.
void IgnoreBrokenPipes() {
    ::signal(SIGPIPE, SIG_IGN);
}

// Returns the pid and the write end of the child's standard input. The child sees the end of its
// input only when that descriptor is closed, so close it before waiting for a program that reads
// to the end.
PipedChild StartWithPipe(const std::vector<std::string>& argv) {
    const std::string name = argv.empty() ? std::string() : argv[0];
    if (argv.empty() || name.empty()) RaiseCode(EINVAL, "start", name);
    int fds[2];
    // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
    // open and never reach its end. The copy that dup2 makes on standard input does not carry the
    // flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) RaiseCode(errno, "start", name);
    FileActions actions;
    posix_spawn_file_actions_adddup2(actions.get(), fds[0], STDIN_FILENO);
    SpawnAttributes attr;
    std::vector<char*> args = ArgvOf(argv);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], actions.get(), attr.get(), args.data(), environ);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        RaiseCode(rc, "start", name);
    }
    return PipedChild{pid, fds[1]};
}

// The new program is still a child of this process despite its own session, so its pid has to be
// waited for or it remains as a zombie.
int StartDetached(const std::vector<std::string>& argv, const std::string& workingDir) {
    const std::string name = argv.empty() ? std::string() : argv[0];
    if (argv.empty() || name.empty()) RaiseCode(EINVAL, "start", name);
    // posix_spawnp reports a program it cannot run only through the child's exit status, so
    // the lookup is made here: a missing program is an error of this call.
    const std::string file = FindProgram(name);
    if (file.empty()) {
        // StartProblem looks again and may find the program by then; ENOENT stands in so that no
        // error is raised with code 0.
        const int problem = StartProblem(name);
        RaiseCode(problem != 0 ? problem : ENOENT, "start", name);
    }
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!workingDir.empty()) {
        struct stat st;
        // Checked before the start so that a bad folder gives its own error code; the message
        // names the program, not the folder.
        if (::stat(workingDir.c_str(), &st) != 0) RaiseCode(errno, "start", name);
        if (!S_ISDIR(st.st_mode)) RaiseCode(ENOTDIR, "start", name);
        posix_spawn_file_actions_addchdir_np(actions.get(), workingDir.c_str());
    }
    SpawnAttributes attr(POSIX_SPAWN_SETSID);
    std::vector<char*> args = ArgvOf(argv);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, file.c_str(), actions.get(), attr.get(), args.data(), environ);
    if (rc != 0) RaiseCode(rc, "start", name);
    return pid;
}

ExitStatus FromWaitStatus(int status) {
    ExitStatus s;
    if (WIFEXITED(status)) {
        s.exited = true;
        s.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        s.signal = WTERMSIG(status);
    }
    return s;
}

ExitStatus WaitForChild(int pid, const std::string& name) {
    int status = 0;
    pid_t r;
    // A signal handled meanwhile interrupts waitpid without the child having ended, so the call is
    // repeated.
    do r = ::waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    if (r < 0) RaiseCode(errno, "wait for", name);
    return FromWaitStatus(status);
}

// Looks for the child's end first and asks `keepWaiting` only while it still runs, about once
// every `sliceMs` milliseconds. When the answer is false the child is killed and then reaped by
// the blocking wait. The status is then usually signal 9, but a child that ended just before the
// kill reports its own exit.
ExitStatus WaitForChild(int pid, const std::string& name, int sliceMs,
                        const std::function<bool()>& keepWaiting) {
    while (true) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return FromWaitStatus(status);
        if (r < 0 && errno != EINTR) RaiseCode(errno, "wait for", name);
        if (r == 0) {
            if (!keepWaiting()) {
                ::kill(pid, SIGKILL);
                return WaitForChild(pid, name);
            }
            ::poll(nullptr, 0, sliceMs);
        }
    }
}

// Gives "exit status 2" or "signal 9 (Killed)" in English, "Exit-Status 2" or "Signal 9 (SIGKILL)"
// in German. Where the C library has no name for a signal, the German text ends with the number.
std::string DescribeExit(const ExitStatus& status, Language language) {
    const bool german = language == Language::German;
    if (status.exited)
        return (german ? "Exit-Status " : "exit status ") + std::to_string(status.code);
    std::string text = (german ? "Signal " : "signal ") + std::to_string(status.signal);
    // strsignal describes in English only; other languages get the signal's name.
    if (german) {
        if (const char* name = ::sigabbrev_np(status.signal))
            text += std::string(" (SIG") + name + ")";
    } else if (const char* what = ::strsignal(status.signal)) {
        text += std::string(" (") + what + ")";
    }
    return text;
}

}  // namespace platform
