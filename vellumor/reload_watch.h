// When to read an open document again after it changed on disk: the file's look (size, time,
// identity) goes in at each change event and timer tick, and out comes whether to wait, to
// read it again, or to say that it is gone. A file is read again only once it has been still
// for a moment, so that a half-written file never replaces a good view.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace vellumor {

// What a file looks like from outside.
struct FileStamp {
    bool exists = false;
    bool readable = false;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since the epoch
    std::uint64_t device = 0;
    std::uint64_t inode = 0;  // a file renamed over the old one is another file
    bool operator==(const FileStamp&) const = default;
};

// The file as it is now (follows a link, as opening it does).
FileStamp StampOf(const std::string& fileName);

class ReloadWatch {
public:
    using Clock = std::chrono::steady_clock;

    enum class Action {
        None,     // nothing to do
        Wait,     // look again after `wait`
        Reload,   // read the file again now
        Missing,  // gone, empty or unreadable although still: keep the view, say so
    };
    struct Decision {
        Action action = Action::None;
        std::chrono::milliseconds wait{0};
    };

    explicit ReloadWatch(std::chrono::milliseconds still = std::chrono::milliseconds(300))
        : still_(still) {}

    // The file shown was read as it looked then.
    void Loaded(const FileStamp& stamp);
    // A change event or a tick of the timer: the file looks like `stamp` at `now`.
    Decision Observe(Clock::time_point now, const FileStamp& stamp);
    // Said Missing and not read since.
    bool Missed() const { return missed_; }

private:
    std::chrono::milliseconds still_;
    FileStamp loaded_;
    FileStamp seen_;
    Clock::time_point since_{};
    bool watching_ = false;  // a change is being waited out
    bool missed_ = false;
};

}  // namespace vellumor
