/*
 * Starts a child program with its limits and a private temporary folder, exchanges framed messages
 * with it over two pipes, and ends and collects it. The constructor makes the folder, then takes
 * over a process already started or spawns a new one. Requests leave through `requests_`; replies
 * pass from `events_` through Pump into `buffer_`, from which Next hands them out. Every way of
 * ending meets in `ended_`: once it is set, nothing more is sent, read, signalled or waited for.
 */
#include "common/render/render_process.h"

#include "common/render/handed_process.h"

#include "platform/process.h"
#include "platform/system_error.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace common::render {

namespace {

// Both the longest single poll in Next and the interval after which `idle` is due.
constexpr int kIdleMs = 20;

std::string SystemTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

}  // namespace

std::vector<std::string> LimitArguments(const RenderLimits& limits) {
    return {"--memory",       std::to_string(limits.memoryBytes),
            "--raster",       std::to_string(limits.largestRaster),
            "--whole-raster", std::to_string(limits.wholeRaster),
            "--pack-threads", std::to_string(limits.packThreads)};
}

// The folder comes first because its path is among the arguments, whichever way the process is
// obtained.
RenderProcess::RenderProcess(const std::string& program, const RenderLimits& limits) {
    std::string pattern = SystemTempFolder() + "/render-XXXXXX";
    if (!mkdtemp(pattern.data()))  // made with mode 0700: the process's alone
        throw std::runtime_error("Cannot create a temporary folder for the interpreter: " +
                                 platform::SystemErrorText(errno, platform::Language::English));
    tempFolder_ = pattern;
    std::vector<std::string> args = LimitArguments(limits);
    args.insert(args.end(), {"--temp", tempFolder_});
    if (!Adopt(program, args)) Spawn(program, args);
    // Pump and Finish read until nothing is left, which would block on an open but empty pipe
    // without this flag. Only this end changes: the child's writes still block on a full pipe.
    fcntl(events_, F_SETFL, fcntl(events_, F_GETFL) | O_NONBLOCK);
}

// A handed process is already running, so its arguments travel as the first message: their count,
// then each text. The four limits and the folder make 10 strings. False leaves the ids at -1,
// ready for Spawn.
bool RenderProcess::Adopt(const std::string& program, const std::vector<std::string>& args) {
    const std::optional<HandedProcess> handed = TakeHandedProcess(program);
    if (!handed) return false;
    pid_ = handed->pid;
    requests_ = handed->requests;
    events_ = handed->events;
    PayloadWriter limits;
    limits.Int(static_cast<std::int64_t>(args.size()));
    for (const std::string& arg : args) limits.Text(arg);
    if (Send(Msg::Limits, limits.Bytes())) return true;
    // Gone meanwhile: one of its own is started instead.
    kill(pid_, SIGKILL);
    // Collected directly and not through Reap, which would set `ended_` and make the object refuse
    // the process that Spawn starts next.
    waitpid(pid_, nullptr, 0);
    close(requests_);
    close(events_);
    pid_ = requests_ = events_ = -1;
    return false;
}

int StartRenderProcess(const std::string& program, const std::vector<std::string>& args,
                       ProcessEnds& started) {
    int requests[2];
    int events[2];
    if (pipe2(requests, O_CLOEXEC) != 0) return errno;
    if (pipe2(events, O_CLOEXEC) != 0) {
        // Saved first, since close may overwrite errno.
        const int error = errno;
        close(requests[0]);
        close(requests[1]);
        return error;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, requests[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, events[1], STDOUT_FILENO);
    // The entries point into `program` and `args`, which outlive the spawn call. Two places are
    // added for the program's name and the closing null: 10 arguments need 12.
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must go from this side: while a write end of `events` stayed open here,
    // reading would never see the end of the pipe.
    close(requests[0]);
    close(events[1]);
    if (spawned != 0) {
        close(requests[1]);
        close(events[0]);
        return spawned;
    }
    started = ProcessEnds{pid, requests[1], events[0]};
    return 0;
}

void RenderProcess::Spawn(const std::string& program, const std::vector<std::string>& limits) {
    ProcessEnds started;
    if (const int error = StartRenderProcess(program, limits, started); error != 0) {
        // The destructor does not run when the constructor throws, so the folder is removed here.
        RemoveTempFolder();
        throw std::runtime_error("Cannot start the interpreter " + program + ": " +
                                 platform::SystemErrorText(error, platform::Language::English));
    }
    pid_ = started.pid;
    requests_ = started.requests;
    events_ = started.events;
}

RenderProcess::~RenderProcess() {
    Kill();
    if (requests_ >= 0) close(requests_);
    if (events_ >= 0) close(events_);
    RemoveTempFolder();
}

void RenderProcess::RemoveTempFolder() {
    if (tempFolder_.empty()) return;
    std::error_code error;
    // remove_all follows no link a document may have left there.
    std::filesystem::remove_all(tempFolder_, error);
}

bool RenderProcess::Send(Msg type, const std::string& payload) {
    if (requests_ < 0 || ended_) return false;
    return SendMessage(requests_, type, payload);
}

std::size_t RenderProcess::RequestRoom() const {
    // What a handed process is sent first (its limits and folder) stays within this margin.
    constexpr std::size_t kStartBytes = 4096;
    // A pipe of 65536 bytes leaves 61440 for requests; a closed pipe or a failed query gives -1
    // and so a room of 0.
    const int capacity = requests_ >= 0 ? fcntl(requests_, F_GETPIPE_SZ) : -1;
    return capacity > static_cast<int>(kStartBytes)
               ? static_cast<std::size_t>(capacity) - kStartBytes
               : 0;
}

// `lastIdle_` outlives the call, so a caller that fetches many messages in quick succession still
// runs `idle` on time. If `idle` ends the process, its buffer is dropped too, hence the immediate
// return.
RenderProcess::Wait RenderProcess::Next(Message& message, const std::function<void()>& idle) {
    using Clock = std::chrono::steady_clock;
    auto due = [this] { return Clock::now() - lastIdle_ >= std::chrono::milliseconds(kIdleMs); };
    for (;;) {
        // Messages that follow each other closely still leave the waiting its turn.
        if (idle && due()) {
            lastIdle_ = Clock::now();
            idle();
            if (ended_) return Wait::Ended;
        }
        if (buffer_.Next(message)) return Wait::Message;
        if (ended_ || events_ < 0) return Wait::Ended;
        pollfd fd{events_, POLLIN, 0};
        const int ready = poll(&fd, 1, kIdleMs);
        if (ready > 0 && !Pump()) {
            // The other end is closed: what came before the end is still handed out.
            if (buffer_.Next(message)) return Wait::Message;
            return Wait::Ended;
        }
        if (idle && ready == 0) {
            lastIdle_ = Clock::now();
            idle();
        }
    }
}

bool RenderProcess::Pump() {
    if (ended_ || events_ < 0) return false;
    char chunk[1 << 16];
    // At most 64 reads of 65536 bytes, 4 MiB, in one call: a process that writes without pause
    // cannot keep the caller here. What remains is read by the next call.
    for (int rounds = 0; rounds < 64; ++rounds) {
        const ssize_t got = read(events_, chunk, sizeof chunk);
        if (got > 0) {
            buffer_.Feed(chunk, static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0) {
            Reap(true);  // the other end is closed: the process has ended or is ending
            return false;
        }
        if (errno == EINTR) continue;
        break;  // EAGAIN: read all there is
    }
    return true;
}

void RenderProcess::Kill() {
    // What was read but not yet handed out is dropped with the process.
    buffer_ = MessageBuffer();
    // Waiting after SIGKILL leaves no zombie and sets `ended_`, so a second call, such as the
    // destructor's, neither signals nor waits again.
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        Reap(true);
    }
    // The process is gone: its folder goes now, not only when this object does.
    if (ended_) RemoveTempFolder();
}

void RenderProcess::Abandon() {
    buffer_ = MessageBuffer();
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        Reap(false);
        // Not collected yet: marking it ended all the same keeps the destructor's Kill from
        // waiting for the teardown.
        if (!ended_) {
            ended_ = true;
            status_ = SIGKILL;  // as waitpid would say it
        }
    }
    RemoveTempFolder();
}

void RenderProcess::SignalEnd() {
    if (pid_ > 0 && !ended_) kill(pid_, SIGKILL);
}

void RenderProcess::Finish(int graceMs) {
    if (requests_ >= 0) {
        // Closing the pipe is the request to end: the process reads end of file on its standard
        // input.
        close(requests_);
        requests_ = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (!ended_ && pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
        // What the process still says is read and dropped, so that it never waits on a
        // full pipe.
        char chunk[1 << 16];
        while (events_ >= 0 && read(events_, chunk, sizeof chunk) > 0) {
        }
        Reap(false);
        // Pauses 2 ms between rounds of draining and checking. With a `graceMs` of 0 the loop is
        // skipped and Kill acts at once.
        if (!ended_) usleep(2000);
    }
    Kill();
}

// Without `wait`, a process still running makes waitpid return 0 and `ended_` stays false. A
// collected id may be reused by the system, so `ended_` must be set here before anything could
// signal it again.
void RenderProcess::Reap(bool wait) {
    if (pid_ <= 0 || ended_) return;
    int status = 0;
    pid_t got;
    do {
        got = waitpid(pid_, &status, wait ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    // An error other than an interruption means there is no such child to wait for, so it counts
    // as ended too.
    if (got == pid_ || got < 0) {
        ended_ = true;
        status_ = status;
    }
}

std::string RenderProcess::Ending() const {
    if (!ended_) return "still running";
    return platform::DescribeExit(platform::FromWaitStatus(status_));
}

}  // namespace common::render
