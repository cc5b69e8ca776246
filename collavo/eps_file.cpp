/*
 * Reads the PostScript part of an EPS file through one buffer and finds the bounding box it
 * declares. Open fixes the part as the byte range begin_ to end_, Fill loads the next piece of it,
 * and ReadLine, Read and ReadAll take bytes from that buffer, sharing one position. ReadEpsBounds
 * scans the header lines first and indexes the whole document when they give no usable values.
 * ReadEpsHeader puts the checks, the messages and the conversion to centimetres around it.
 */
#include "collavo/eps_file.h"

#include "common/core/win_sub.h"
#include "common/postscript/page_index.h"
#include "platform/io_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace collavo {

namespace {

constexpr std::size_t kBufferBytes = std::size_t{64} * 1024;
constexpr unsigned char CR = 13, LF = 10, FF = 12;

std::uint32_t LittleEndian32(const unsigned char* p) {
    // The bytes are widened before the shift, since a top byte of 0x80 or more shifted by 24 would
    // not fit a signed int. The bytes 1E 00 00 00 give 30.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Reads up to n bytes at `offset`, however many calls that takes; the count read.
ssize_t ReadAt(int fd, unsigned char* data, std::size_t n, long long offset,
               const std::string& name) {
    std::size_t got = 0;
    while (got < n) {
        // pread leaves the descriptor's own position alone, so the caller's `offset` is the one
        // position that counts. A short count means that the file ended.
        const ssize_t r = ::pread(fd, data + got, n - got,
                                  static_cast<off_t>(offset + static_cast<long long>(got)));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw platform::InOutError::FromErrno("read", name);
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

const int kDisplayLength = 20;

// A fallback size in whole points, held within int (the standard size is the user's).
int RoundedPoints(double cm) {
    const double pt = std::nearbyint(cm * kPointsPerCm);
    // Written as a negated comparison so that NaN, for which every comparison is false, ends here
    // too and never reaches the cast to int.
    if (!(pt > -2147483647.0)) return -2147483647;
    if (pt > 2147483647.0) return 2147483647;
    return static_cast<int>(common::RoundHalfEven(pt));
}

const std::string kBoundingBoxKey = "%%BoundingBox:";

// Reads lines 2 to 100 (line 1 already read) up to the first "%%BoundingBox:" line, which is
// left in `line`; false when there is none.
bool FindBoundingBoxLine(EpsFile& file, std::string& line) {
    // A file with fewer lines needs no check of its own, as ReadLine gives empty lines past the
    // end. The key must stand at the very start of a line.
    for (int n = 2; n <= 100; ++n) {
        file.ReadLine(line);
        if (line.compare(0, kBoundingBoxKey.size(), kBoundingBoxKey) == 0) return true;
    }
    return false;
}

}  // namespace

EpsFile::~EpsFile() {
    Close();
}

bool EpsFile::Open(const std::string& fileName) {
    Close();
    name_ = fileName;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int code = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        // errno is set after ::close, which may change it.
        errno = code;
        return false;
    }
    fd_ = fd;
    begin_ = 0;
    end_ = st.st_size;
    dosBinary_ = false;
    unsigned char head[12];
    try {
        // A file shorter than the 12 header bytes cannot have the binary header and is read as
        // plain PostScript from offset 0.
        if (ReadAt(fd_, head, sizeof head, 0, name_) == sizeof head &&
            std::memcmp(head, kDosEpsMagic, 4) == 0) {
            dosBinary_ = true;
            const long long offset = LittleEndian32(head + 4);
            const long long length = LittleEndian32(head + 8);
            // The header's numbers are held within the file. In a file of 1000 bytes, offset 30
            // and length 500 give the part 30 to 530, length 2000 gives 30 to 1000, and an offset
            // of 5000 gives an empty part at 1000.
            begin_ = offset < end_ ? offset : end_;
            end_ = length < end_ - begin_ ? begin_ + length : end_;
        }
    } catch (const platform::InOutError& e) {
        Close();
        // The code is set after Close for the same reason as above: closing could overwrite it.
        errno = e.code();
        return false;
    }
    Rewind();
    return true;
}

void EpsFile::Rewind() {
    // Dropping the buffered bytes makes the next Fill read from begin_ again. Without clearing
    // lastEndCR_, an LF at the start of the part could be swallowed as the tail of an earlier line
    // end.
    next_ = begin_;
    pos_ = len_ = 0;
    lastEndCR_ = false;
}

void EpsFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pos_ = len_ = 0;
}

// On true at least one unread byte lies at pos_. Readers call it before each access to buffer_,
// and bytes still unread are never overwritten.
bool EpsFile::Fill() {
    if (pos_ < len_) return true;
    if (fd_ < 0 || next_ >= end_) return false;
    if (buffer_.size() < kBufferBytes) buffer_.resize(kBufferBytes);
    const long long left = end_ - next_;
    // The request stops at end_, so bytes behind the PostScript section of a DOS EPS file are not
    // handed out.
    const std::size_t want =
        left < static_cast<long long>(kBufferBytes) ? static_cast<std::size_t>(left) : kBufferBytes;
    const ssize_t got = ReadAt(fd_, buffer_.data(), want, next_, name_);
    if (got <= 0) {
        end_ = next_;  // the file became shorter: its part ends here
        return false;
    }
    next_ += got;
    pos_ = 0;
    len_ = static_cast<std::size_t>(got);
    return true;
}

void EpsFile::ReadLine(std::string& line, std::size_t keep) {
    line.clear();
    while (Fill()) {
        const unsigned char c = buffer_[pos_++];
        // The LF of a CR LF pair is skipped when the next line is read, which also works when the
        // pair is split between two buffer loads. The flag stays set while skipping: "a\r\n\nb"
        // gives "a" and "b", whereas "a\n\nb" has an empty line between them.
        if (c == LF && lastEndCR_) continue;
        lastEndCR_ = false;
        if (c == CR || c == LF || c == FF || c == 0) {
            lastEndCR_ = c == CR;
            return;
        }
        // Bytes beyond `keep` are still consumed, so the next call starts at the next line and not
        // in the middle of this one.
        if (line.size() < keep) line.push_back(static_cast<char>(c));
    }
    lastEndCR_ = false;
}

std::size_t EpsFile::Read(unsigned char* data, std::size_t n) {
    std::size_t got = 0;
    // Continues where ReadLine stopped, without line handling: after a line ended by CR, the LF
    // behind it is still delivered.
    while (got < n && Fill()) {
        std::size_t take = len_ - pos_;
        if (take > n - got) take = n - got;
        std::memcpy(data + got, buffer_.data() + pos_, take);
        pos_ += take;
        got += take;
    }
    return got;
}

std::string EpsFile::ReadAll() {
    Rewind();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(end_ - begin_));
    while (Fill()) {
        bytes.append(reinterpret_cast<const char*>(buffer_.data() + pos_), len_ - pos_);
        pos_ = len_;
    }
    Rewind();
    return bytes;
}

bool EpsFile::StartsAsPostScript() {
    Rewind();
    unsigned char head[2] = {0, 0};
    const bool ok = Read(head, 2) == 2 && head[0] == '%' && head[1] == '!';
    Rewind();
    return ok;
}

// Works on `text` in place, so successive calls walk along the line: " 72 144" gives 72 and leaves
// "144".
int ReadBBoxValue(std::string& text, int def) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) {
        text.clear();
        return def;
    }
    std::size_t stop = text.find(' ', start);
    if (stop == std::string::npos) stop = text.size();
    const char* first = text.data() + start;
    const char* last = text.data() + stop;
    if (first < last && *first == '+') ++first;  // "+72" is an integer too
    int value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // The item must be an integer to its last character: "72.5" and a number too large for int
    // both give `def`.
    const bool ok = ec == std::errc() && ptr == last && first != last;
    // An unreadable item is removed as well, so the values behind it keep their places: "x 20"
    // gives `def` and then 20.
    text.erase(0, stop < text.size() ? stop + 1 : stop);
    return ok ? value : def;
}

std::string EpsNotFoundMessage(const std::string& fileName) {
    return "Datei " + common::ShortenPath(fileName, kDisplayLength) + " nicht gefunden!";
}

std::string NoPostScriptMessage(const std::string& fileName) {
    return "Kein Postscript in " + common::ShortenPath(fileName, kDisplayLength);
}

std::string NoBoundingBoxMessage(const std::string& fileName) {
    return "Keine Bounding Box in " + common::ShortenPath(fileName, kDisplayLength) +
           "\nVerwende Standardgröße";
}

namespace {

double Limited(double pt) {
    return std::clamp(pt, -kMaxPoints, kMaxPoints);
}

EpsBounds FromIndex(const common::postscript::BoundingBox& b) {
    EpsBounds bounds;
    // An invalid box returns with `found` still false, which callers take as no bounding box.
    if (!b.valid) return bounds;
    bounds = {true, Limited(b.llx), Limited(b.lly), Limited(b.urx), Limited(b.ury)};
    return bounds;
}

}  // namespace

EpsBounds ReadEpsBounds(EpsFile& file, SizeCm fallback) {
    file.Rewind();
    std::string line;
    file.ReadLine(line);
    const bool found = FindBoundingBoxLine(file, line);
    // Rewinding before the values are parsed keeps the promise to the caller on the early return
    // below too.
    file.Rewind();
    std::string rest = found ? line.substr(kBoundingBoxKey.size()) : std::string();
    const std::size_t first = rest.find_first_not_of(' ');
    const bool atEnd =
        found && first != std::string::npos && rest.compare(first, 7, "(atend)") == 0;
    if (found && !atEnd) {
        // The calls must stay in the order of the corners, since each one cuts its value off
        // `rest`. For "10 20 110" the first three are read and the fourth comes from the fallback
        // height.
        EpsBounds b;
        b.found = true;
        b.llx = ReadBBoxValue(rest, 0);
        b.lly = ReadBBoxValue(rest, 0);
        b.urx = ReadBBoxValue(rest, RoundedPoints(fallback.x));
        b.ury = ReadBBoxValue(rest, RoundedPoints(fallback.y));
        b.llx = Limited(b.llx), b.lly = Limited(b.lly), b.urx = Limited(b.urx),
        b.ury = Limited(b.ury);
        return b;
    }
    // The rest comes from the document's structure: the trailer's value for "(atend)", the
    // high-resolution box for a file that gives no other.
    const common::postscript::DocumentIndex index =
        common::postscript::IndexDocument(file.ReadAll());
    return atEnd ? FromIndex(index.boundingBox) : FromIndex(index.hiResBoundingBox);
}

bool ReadEpsHeader(const std::string& fileName, std::uint8_t& kind, SizeCm& size, SizeCm& origin,
                   SheetMessages& messages) {
    EpsFile file;
    if (!file.Open(fileName)) {
        messages.ShowError(EpsNotFoundMessage(fileName));
        return false;
    }
    EpsBounds b;
    try {
        if (!file.StartsAsPostScript()) {
            messages.ShowError(NoPostScriptMessage(fileName));
            return false;
        }
        // `size` still holds the caller's fallback here; it is overwritten below, once a box has
        // been found.
        b = ReadEpsBounds(file, size);
    } catch (const platform::InOutError&) {
        // A file that opens but cannot be read is as good as missing.
        messages.ShowError(EpsNotFoundMessage(fileName));
        return false;
    }
    file.Close();
    if (!b.found) {
        messages.ShowError(NoBoundingBoxMessage(fileName));
        return true;
    }
    kind = bkBoundingBox;
    origin = {b.llx / kPointsPerCm, b.lly / kPointsPerCm};
    // The size is the difference of the corners: a box of 10 20 110 220 is 100 by 200 points, and
    // its origin lies at 10, 20 points, all divided into centimetres.
    size = {(b.urx - b.llx) / kPointsPerCm, (b.ury - b.lly) / kPointsPerCm};
    return true;
}

}  // namespace collavo
