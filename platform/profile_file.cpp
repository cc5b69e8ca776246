#include "platform/profile_file.h"

#include "platform/io_error.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace platform {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The text of a file that Load could read, or why it could not.
struct Loaded {
    std::string data;
    ProfileProblem problem = ProfileProblem::None;
    int code = 0;  // errno for the error raised when the file is written
};

Loaded Refused(ProfileProblem problem, int code) {
    Loaded r;
    r.problem = problem;
    r.code = code;
    return r;
}

// Never blocks (a FIFO opens at once without a writer and is refused by its type) and never
// reads more than one byte past the limit (a link to /dev/zero, a file that keeps growing).
Loaded ReadWhole(const std::string& fileName, ProfileLinks links, std::size_t maxSize) {
    const bool refuseLinks = links == ProfileLinks::Refuse;
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                                (refuseLinks ? O_NOFOLLOW : 0));
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        if (errno == ELOOP && refuseLinks) return Refused(ProfileProblem::Link, ELOOP);
        return Refused(ProfileProblem::CannotRead, errno);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (fstat(fd, &st) != 0) return Refused(ProfileProblem::CannotRead, errno);
    if (!S_ISREG(st.st_mode))
        return Refused(ProfileProblem::NotAFile, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    if (static_cast<unsigned long long>(st.st_size) > maxSize)
        return Refused(ProfileProblem::TooLarge, EFBIG);
    // Room for what the file says it holds and one byte more, to see that it ends there; a
    // file that grows while it is read gets more room, up to one byte past the limit.
    Loaded r;
    r.data.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == r.data.size()) {
            if (done > maxSize) break;
            r.data.resize(std::min(2 * done, maxSize + 1));
        }
        const ssize_t n = ::read(fd, r.data.data() + done, r.data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Refused(ProfileProblem::CannotRead, errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (done > maxSize) return Refused(ProfileProblem::TooLarge, EFBIG);
    r.data.resize(done);
    return r;
}

}  // namespace

// The file as lines (without their line ends), and the line end it uses.
struct ProfileFile::Contents {
    std::vector<std::string> lines;
    std::string eol = "\n";
    ProfileProblem problem = ProfileProblem::None;
    int code = 0;
};

namespace {

using Lines = ProfileFile::Contents;

Lines Load(const std::string& fileName, ProfileLinks links, std::size_t maxSize) {
    Lines result;
    const Loaded loaded = ReadWhole(fileName, links, maxSize);
    result.problem = loaded.problem;
    result.code = loaded.code;
    const std::string& data = loaded.data;
    std::size_t start = 0;
    bool first = true;
    while (start < data.size()) {
        std::size_t end = data.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = data.size();
        std::string line = data.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            if (first && !last) result.eol = "\r\n";
            while (!line.empty() && line.back() == '\r') line.pop_back();
        }
        first = false;
        result.lines.push_back(std::move(line));
        start = end + 1;
    }
    return result;
}

bool SectionName(const std::string& line, std::string& name) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] != '[') return false;
    const std::size_t close = t.find(']');
    if (close == std::string::npos) return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

bool KeyValue(const std::string& line, std::string& key, std::string& value) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(line.substr(0, eq));
    if (key.empty() || key[0] == ';' || key[0] == '[') return false;
    // A lone CR ends the value as it ends a written one: what follows could not be written
    // back and is no part of the value.
    value = Trim(line.substr(eq + 1, line.find('\r', eq + 1) - eq - 1));
    return true;
}

// Ranges [begin, end) of the body lines of every section called `section`, in file order;
// `header` holds the index of each section's header line.
struct Ranges {
    std::vector<std::size_t> header, begin, end;
};

Ranges FindSections(const Lines& f, const std::string& section) {
    Ranges r;
    std::string name;
    bool inside = false;
    for (std::size_t i = 0; i < f.lines.size(); ++i) {
        if (!SectionName(f.lines[i], name)) continue;
        if (inside) r.end.push_back(i);
        inside = SameText(name, section);
        if (inside) {
            r.header.push_back(i);
            r.begin.push_back(i + 1);
        }
    }
    if (inside) r.end.push_back(f.lines.size());
    return r;
}

// The index of the first line holding `ident` in `section`, or npos.
std::size_t FindKey(const Lines& f, const Ranges& r, const std::string& ident,
                    std::string* value = nullptr) {
    std::string key, v;
    for (std::size_t s = 0; s < r.begin.size(); ++s)
        for (std::size_t i = r.begin[s]; i < r.end[s]; ++i)
            if (KeyValue(f.lines[i], key, v) && SameText(key, ident)) {
                if (value) *value = v;
                return i;
            }
    return std::string::npos;
}

std::string Join(const Lines& f) {
    std::string out;
    for (const std::string& line : f.lines) out += line + f.eol;
    return out;
}

// A value ends at its first line end: the rest could not be read back and would otherwise
// turn into keys and sections of its own.
std::string OneLine(const std::string& value) {
    return value.substr(0, value.find_first_of("\r\n"));
}

bool ParseInt(const std::string& text, int& result) {
    const std::string t = Trim(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    int base = 10;
    if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size()) return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * base + d;
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) v = -v;
    if (v > INT_MAX || v < INT_MIN) return false;
    result = static_cast<int>(v);
    return true;
}

// The temporary file of a replace is ".<name>.XXXXXX" beside the file, locked by the
// process that writes it until it has been renamed. One that nobody holds was left by a save
// that was killed: it is removed at the next save of the same file. Only regular files of
// this user that carry exactly that name are touched, never through a link.
bool IsTempName(const std::string& entry, const std::string& base) {
    const std::size_t n = base.size() + 2;
    if (entry.size() != n + 6 || entry[0] != '.' || entry.compare(1, base.size(), base) != 0 ||
        entry[n - 1] != '.')
        return false;
    for (std::size_t i = n; i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

void RemoveLeftovers(const std::string& folder, const std::string& base) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    DIR* d = ::fdopendir(dir);
    if (!d) {
        ::close(dir);
        return;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        if (!IsTempName(entry, base)) continue;
        const int fd =
            ::openat(dir, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        struct stat now;
        // Still the same file under that name, not held by a save that is running.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dir, entry.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_ino == st.st_ino && now.st_dev == st.st_dev)
            ::unlinkat(dir, entry.c_str(), 0);
        ::close(fd);
    }
    ::closedir(d);
}

}  // namespace

ProfileFile::ProfileFile(std::string fileName, ProfileLinks links, std::size_t maxSize)
    : fileName_(std::move(fileName)), links_(links), maxSize_(maxSize) {}

ProfileFile::~ProfileFile() = default;

ProfileFile::Contents ProfileFile::Current() const {
    return pending_ ? *pending_ : Load(fileName_, links_, maxSize_);
}

// The contents to change: the update's, or the file as it is now in `local`. A file that
// could not be read is never replaced by what little was gathered from it.
ProfileFile::Contents& ProfileFile::ForWrite(Contents& local) {
    Contents& c = pending_ ? *pending_ : (local = Load(fileName_, links_, maxSize_));
    if (c.problem != ProfileProblem::None) {
        errno = c.code;
        throw InOutError::FromErrno("write", fileName_);
    }
    return c;
}

void ProfileFile::Store(const Contents& contents) {
    if (pending_)
        changed_ = true;
    else
        ReplaceWith(Join(contents));
}

ProfileProblem ProfileFile::Problem() const {
    return pending_ ? pending_->problem : ReadWhole(fileName_, links_, maxSize_).problem;
}

std::string ProfileFile::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& def) const {
    const Lines f = Current();
    std::string value;
    if (FindKey(f, FindSections(f, section), ident, &value) == std::string::npos) return def;
    return value;
}

int ProfileFile::ReadInteger(const std::string& section, const std::string& ident, int def) const {
    int v;
    return ParseInt(ReadString(section, ident, ""), v) ? v : def;
}

bool ProfileFile::ReadBool(const std::string& section, const std::string& ident, bool def) const {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

bool ProfileFile::SectionExists(const std::string& section) const {
    const Lines f = Current();
    return !FindSections(f, section).header.empty();
}

bool ProfileFile::ValueExists(const std::string& section, const std::string& ident) const {
    const Lines f = Current();
    return FindKey(f, FindSections(f, section), ident) != std::string::npos;
}

std::vector<std::string> ProfileFile::ReadSection(const std::string& section) const {
    const Lines f = Current();
    const Ranges r = FindSections(f, section);
    std::vector<std::string> keys;
    std::string key, value;
    for (std::size_t s = 0; s < r.begin.size(); ++s)
        for (std::size_t i = r.begin[s]; i < r.end[s]; ++i) {
            if (!KeyValue(f.lines[i], key, value)) continue;
            bool seen = false;
            for (const std::string& k : keys) seen = seen || SameText(k, key);
            if (!seen) keys.push_back(key);
        }
    return keys;
}

void ProfileFile::WriteString(const std::string& section, const std::string& ident,
                              const std::string& value) {
    Lines local;
    Lines& f = ForWrite(local);
    const Ranges r = FindSections(f, section);
    const std::string line = ident + "=" + OneLine(value);
    const std::size_t at = FindKey(f, r, ident);
    if (at != std::string::npos) {
        f.lines[at] = line;
    } else if (!r.begin.empty()) {
        // Behind the section's last non-blank line, so that a blank line before the next
        // section stays where it was.
        std::size_t pos = r.end[0];
        while (pos > r.begin[0] && Trim(f.lines[pos - 1]).empty()) --pos;
        f.lines.insert(f.lines.begin() + static_cast<std::ptrdiff_t>(pos), line);
    } else {
        if (!f.lines.empty() && !Trim(f.lines.back()).empty()) f.lines.push_back("");
        f.lines.push_back("[" + section + "]");
        f.lines.push_back(line);
    }
    Store(f);
}

std::vector<std::string> ProfileFile::ReadLines() const {
    const Lines f = Current();
    if (f.problem != ProfileProblem::None) {
        errno = f.code;
        throw InOutError::FromErrno("read", fileName_);
    }
    return f.lines;
}

void ProfileFile::WriteLines(std::vector<std::string> lines) {
    Lines local;
    Lines& f = ForWrite(local);
    f.lines = std::move(lines);
    Store(f);
}

void ProfileFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
    WriteString(section, ident, std::to_string(value));
}

void ProfileFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

void ProfileFile::EraseSection(const std::string& section) {
    Lines local;
    Lines& f = ForWrite(local);
    const Ranges r = FindSections(f, section);
    if (r.header.empty()) return;
    for (std::size_t s = r.header.size(); s-- > 0;)
        f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(r.header[s]),
                      f.lines.begin() + static_cast<std::ptrdiff_t>(r.end[s]));
    Store(f);
}

void ProfileFile::DeleteKey(const std::string& section, const std::string& ident) {
    Lines local;
    Lines& f = ForWrite(local);
    const Ranges r = FindSections(f, section);
    bool changed = false;
    std::string key, value;
    for (std::size_t s = r.begin.size(); s-- > 0;)
        for (std::size_t i = r.end[s]; i-- > r.begin[s];)
            if (KeyValue(f.lines[i], key, value) && SameText(key, ident)) {
                f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
            }
    if (changed) Store(f);
}

void ProfileFile::BeginUpdate() {
    if (pending_) throw std::logic_error("ProfileFile: updates do not nest");
    auto contents = std::make_unique<Contents>(Load(fileName_, links_, maxSize_));
    if (contents->problem != ProfileProblem::None) {
        errno = contents->code;
        throw InOutError::FromErrno("write", fileName_);
    }
    pending_ = std::move(contents);
    changed_ = false;
}

void ProfileFile::CommitUpdate() {
    if (!pending_) return;
    const std::unique_ptr<Contents> contents = std::move(pending_);
    if (changed_) ReplaceWith(Join(*contents));
    changed_ = false;
}

void ProfileFile::CancelUpdate() {
    pending_.reset();
    changed_ = false;
}

void ProfileFile::ReplaceWith(const std::string& contents) const {
    // Through a link, the file it points to is replaced, not the link; where links are
    // refused, one put in place meanwhile is replaced itself.
    std::string target = fileName_;
    struct stat st;
    if (links_ == ProfileLinks::Follow && lstat(fileName_.c_str(), &st) == 0 &&
        S_ISLNK(st.st_mode)) {
        if (char* real = realpath(fileName_.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    const bool exists = stat(target.c_str(), &st) == 0;
    // An existing file that may not be written is not replaced behind the user's back.
    if (exists && access(target.c_str(), W_OK) != 0)
        throw InOutError::FromErrno("write", fileName_);

    // The temporary file is hidden: one that a kill leaves behind is never taken for a
    // document by a pattern such as "*.*".
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    RemoveLeftovers(folder, base);
    std::string temp = (slash == std::string::npos ? "" : folder) + "." + base + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) throw InOutError::FromErrno("write", fileName_);
    // Held until the file has its name, so that no other save takes it for a leftover.
    ::flock(fd, LOCK_EX);
    auto fail = [&](int code) {
        ::close(fd);
        ::unlink(temp.c_str());
        errno = code;
        return InOutError::FromErrno("write", fileName_);
    };
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (fchmod(fd, mode) != 0) throw fail(errno);
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    // The data is on the disk before the name points to it, and the new name is on the disk
    // before the write counts as done: after a power cut the file is the old or the new one.
    if (::fsync(fd) != 0) throw fail(errno);
    // Renamed while still open and locked; closed once it has its name.
    if (::rename(temp.c_str(), target.c_str()) != 0) throw fail(errno);
    if (::close(fd) != 0) throw InOutError::FromErrno("write", fileName_);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        // Some file systems cannot sync a folder (EINVAL); the rename itself has been done.
        const bool synced = ::fsync(dir) == 0 || errno == EINVAL;
        const int code = errno;
        ::close(dir);
        if (!synced) {
            errno = code;
            throw InOutError::FromErrno("write", fileName_);
        }
    }
}

ProfileUpdate::ProfileUpdate(ProfileFile& file) : file_(file), owner_(!file.Updating()) {
    if (owner_) file_.BeginUpdate();
}

ProfileUpdate::~ProfileUpdate() {
    if (owner_) file_.CancelUpdate();
}

void ProfileUpdate::Commit() {
    if (!owner_) return;
    owner_ = false;
    file_.CommitUpdate();
}

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

ProfileSnapshot::ProfileSnapshot(const ProfileFile& file) {
    const Lines f = Load(file.FileName(), file.Links(), file.MaxSize());
    problem_ = f.problem;
    std::map<std::string, std::string>* current = nullptr;
    std::string name, key, value;
    for (const std::string& line : f.lines) {
        if (SectionName(line, name)) {
            current = &sections_[Lower(name)];
        } else if (current && KeyValue(line, key, value)) {
            current->emplace(Lower(key), value);
        }
    }
}

std::string ProfileSnapshot::ReadString(const std::string& section, const std::string& ident,
                                        const std::string& def) const {
    const auto s = sections_.find(Lower(section));
    if (s == sections_.end()) return def;
    const auto k = s->second.find(Lower(ident));
    return k == s->second.end() ? def : k->second;
}

int ProfileSnapshot::ReadInteger(const std::string& section, const std::string& ident,
                                 int def) const {
    int v;
    return ParseInt(ReadString(section, ident, ""), v) ? v : def;
}

bool ProfileSnapshot::SectionExists(const std::string& section) const {
    return sections_.count(Lower(section)) > 0;
}

std::vector<std::string> ProfileSnapshot::SectionNames() const {
    std::vector<std::string> names;
    for (const auto& [name, keys] : sections_) names.push_back(name);
    return names;
}

}  // namespace platform
