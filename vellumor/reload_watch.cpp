#include "vellumor/reload_watch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellumor {

FileStamp StampOf(const std::string& fileName) {
    FileStamp stamp;
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    stamp.modified = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    // Opened as the interpreter will open it; never blocks on a FIFO put in its place.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    stamp.readable = fd >= 0 && S_ISREG(st.st_mode);
    if (fd >= 0) ::close(fd);
    return stamp;
}

void ReloadWatch::Loaded(const FileStamp& stamp) {
    loaded_ = stamp;
    seen_ = stamp;
    watching_ = false;
    missed_ = false;
}

ReloadWatch::Decision ReloadWatch::Observe(Clock::time_point now, const FileStamp& stamp) {
    if (!watching_ || stamp != seen_) {
        // Back as it was read (a touch undone, an event about another file of the folder).
        if (stamp == loaded_ && !missed_) {
            watching_ = false;
            seen_ = stamp;
            return {};
        }
        if (watching_ == false && missed_ && stamp == seen_) return {};  // still gone
        watching_ = true;
        seen_ = stamp;
        since_ = now;
        return {Action::Wait, still_};
    }
    const auto stillFor = std::chrono::duration_cast<std::chrono::milliseconds>(now - since_);
    if (stillFor < still_) return {Action::Wait, still_ - stillFor};
    watching_ = false;
    if (stamp.exists && stamp.readable && stamp.size > 0) {
        missed_ = false;
        return {Action::Reload, {}};
    }
    if (missed_) return {};
    missed_ = true;
    return {Action::Missing, {}};
}

}  // namespace vellumor
