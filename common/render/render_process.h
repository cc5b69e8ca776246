// The render process as the program that uses it sees it: started without a shell in a private,
// empty temporary folder with its limits, spoken to through two pipes, and ended at once when
// asked.
#pragma once

#include "common/render/render_protocol.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace common::render {

struct RenderLimits {
    std::uint64_t memoryBytes = std::uint64_t{4096} << 20;    // the process's address space
    std::uint64_t largestRaster = std::uint64_t{1024} << 20;  // one page's raster
    // A page raster up to this size is drawn whole, a larger one band by band: where the
    // library's thread packs a page itself, a 600 dpi raster read whole costs more than the
    // drawing, and at 150 dpi replaying a page for each band does. With pack threads that
    // exchange the page's memory a host may draw every page whole (the batch does).
    std::uint64_t wholeRaster = std::uint64_t{16} << 20;
    // Threads that take the pages over from the library, which waits for them: more than one
    // where cores would otherwise stand idle (a single process rendering a document), one
    // where every core has a process of its own (pipe_sink.h says how they are used).
    int packThreads = 1;
    bool operator==(const RenderLimits&) const = default;
};

// The render process's arguments that carry `limits`.
std::vector<std::string> LimitArguments(const RenderLimits& limits);

// A started render process: its id and this side's ends of its two pipes.
struct ProcessEnds {
    pid_t pid = -1;
    int requests = -1;  // its standard input
    int events = -1;    // its standard output
};

// Starts `program` with `args` after its name, without a shell, its standard input and output
// on two new pipes whose ends here are closed on exec. 0, or the error that stopped it.
int StartRenderProcess(const std::string& program, const std::vector<std::string>& args,
                       ProcessEnds& started);

class RenderProcess {
public:
    // Starts `program` in its hidden mode, or takes over the one handed on for it
    // (handed_process.h); throws std::runtime_error when it cannot.
    RenderProcess(const std::string& program, const RenderLimits& limits);
    // Ends the process if it still runs and removes its temporary folder.
    ~RenderProcess();
    RenderProcess(const RenderProcess&) = delete;
    RenderProcess& operator=(const RenderProcess&) = delete;

    bool Send(Msg type, const std::string& payload);
    // The bytes of requests the process's input holds without a writer waiting, beside those
    // it was sent at its start.
    std::size_t RequestRoom() const;

    enum class Wait { Message, Ended };
    // The next message. While none has come, `idle` runs at least every 20 ms; it may end the
    // process (Kill), and Next then returns Ended.
    Wait Next(Message& message, const std::function<void()>& idle);

    // For a host that waits by events (a socket notifier on EventFd): reads what the process
    // has written without waiting, false once the pipe has ended (the process is then reaped);
    // Take hands out the whole messages read so far, one per call.
    int EventFd() const { return events_; }
    bool Pump();
    bool Take(Message& message) { return buffer_.Next(message); }

    // Ends the process at once.
    void Kill();
    // Sends the process the signal that ends it and returns without waiting for it to go;
    // Kill then collects it. Several processes ended this way first and collected afterwards
    // are torn down by the system side by side: one after the other, a render process of
    // some hundred megabytes took 10 ms each.
    void SignalEnd();
    // Ends a process that waits for a request, for a program about to exit: its folder goes
    // at once (waiting, the process writes nothing more), and the system's teardown of it is
    // not waited for. What is left of it is collected when the program ends.
    void Abandon();
    // Asks the process to end (no more requests), gives it `graceMs`, then ends it.
    void Finish(int graceMs);
    bool Running() const { return pid_ > 0; }
    // How the process ended, for a message: "signal 9 (Killed)", "exit status 1".
    std::string Ending() const;
    pid_t Pid() const { return pid_; }
    const std::string& TempFolder() const { return tempFolder_; }

private:
    bool Adopt(const std::string& program, const std::vector<std::string>& args);
    void Spawn(const std::string& program, const std::vector<std::string>& limits);
    void Reap(bool wait);
    void RemoveTempFolder();

    pid_t pid_ = -1;
    int requests_ = -1;
    int events_ = -1;
    int status_ = 0;
    bool ended_ = false;
    std::string tempFolder_;
    MessageBuffer buffer_;
    std::chrono::steady_clock::time_point lastIdle_ = std::chrono::steady_clock::now();
};

}  // namespace common::render
