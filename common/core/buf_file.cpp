#include "common/core/buf_file.h"

#include "platform/io_error.h"
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace common {

namespace {

constexpr unsigned char CR = 13, LF = 10, FF = 12;

// The byte that ended the line read last, shared by every record of a thread (one file is
// read at a time; a print run reads on a thread of its own).
thread_local unsigned char g_lastLineEnd = 0;

bool IsLineEnd(unsigned char c) {
    return c == CR || c == LF || c == FF || c == 0;
}

// The index of the first CR, LF, FF or NUL in p[0..n), or n.
std::size_t FindLineEnd(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // 32 bytes a step. A byte up to 13 is a candidate (one min and one compare); only a run
    // with candidates, rare in PostScript and text apart from tabs, gets the exact test.
    const __m128i thirteen = _mm_set1_epi8(13);
    const __m128i cr = _mm_set1_epi8(CR), lf = _mm_set1_epi8(LF), ff = _mm_set1_epi8(FF);
    const __m128i zero = _mm_setzero_si128();
    auto exact = [&](__m128i v) {
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, ff), _mm_cmpeq_epi8(v, zero)));
        return static_cast<unsigned>(_mm_movemask_epi8(hit));
    };
    auto candidates = [&](__m128i v) { return _mm_cmpeq_epi8(_mm_min_epu8(v, thirteen), v); };
    for (; i + 32 <= n; i += 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
        if (_mm_movemask_epi8(_mm_or_si128(candidates(a), candidates(b))) == 0) continue;
        const unsigned mask = exact(a) | (exact(b) << 16);
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
    for (; i + 16 <= n; i += 16) {
        const unsigned mask = exact(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
#else
    // Word at a time: a byte is a candidate when it is below 14 (NUL, LF, FF and CR all are);
    // candidates are then checked one by one.
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (((w - ones * 14) & ~w & highs) == 0) continue;
        for (std::size_t j = 0; j < 8; ++j)
            if (IsLineEnd(p[i + j])) return i + j;
    }
#endif
    for (; i < n; ++i)
        if (IsLineEnd(p[i])) return i;
    return n;
}

// The index of the first CR or LF in p[0..n), or n.
std::size_t FindCrLf(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8(CR), lf = _mm_set1_epi8(LF);
    auto hits = [&](const unsigned char* q) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
    };
    for (; i + 32 <= n; i += 32) {
        const unsigned mask = hits(p + i) | (hits(p + i + 16) << 16);
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
#endif
    for (; i < n; ++i)
        if (p[i] == CR || p[i] == LF) return i;
    return n;
}

[[noreturn]] void Raise(const char* operation, const std::string& name) {
    throw platform::InOutError::FromErrno(operation, name);
}

[[noreturn]] void RaiseCode(int code, const char* operation, const std::string& name) {
    errno = code;
    Raise(operation, name);
}

constexpr std::size_t kReadAheadBytes = std::size_t{32} * 1024;

// Refills the read-ahead from the file; false at the end of the data, which for a file
// opened for reading is also where it ended when it was opened.
bool ReadAhead(TBufFile& f) {
    if (f.readAhead.size() < kReadAheadBytes) f.readAhead.resize(kReadAheadBytes);
    std::size_t want = f.readAhead.size();
    if (f.unread >= 0 && static_cast<unsigned long long>(f.unread) < want)
        want = static_cast<std::size_t>(f.unread);
    if (want == 0) return false;
    for (;;) {
        const ssize_t n = ::read(f.fd, f.readAhead.data(), want);
        if (n < 0) {
            if (errno == EINTR) continue;
            Raise("read", f.name);
        }
        if (n == 0) return false;
        if (f.unread >= 0) f.unread -= n;
        f.aheadPos = 0;
        f.aheadLen = static_cast<std::size_t>(n);
        return true;
    }
}

// Fetches the next block: up to 1024 bytes, fewer only at the end of the data (a pipe or a
// device may hand out less per call, which must not look like the end).
void FetchBlock(TBufFile& f) {
    if (f.fd < 0) RaiseCode(EBADF, "read", f.name);
    int got = 0;
    while (got < BufSizeBytes) {
        if (f.aheadPos == f.aheadLen && !ReadAhead(f)) break;
        std::size_t take = static_cast<std::size_t>(BufSizeBytes - got);
        if (take > f.aheadLen - f.aheadPos) take = f.aheadLen - f.aheadPos;
        std::memcpy(f.buffer + got, f.readAhead.data() + f.aheadPos, take);
        f.aheadPos += take;
        got += static_cast<int>(take);
    }
    f.fillCount = got;
    f.fetched += got;
}

// The byte that the next FetchBlock would deliver first, without taking it, or -1 at the end
// of the data.
int PeekAhead(TBufFile& f) {
    if (f.aheadPos == f.aheadLen && !ReadAhead(f)) return -1;
    return f.readAhead[f.aheadPos];
}

// How long a writer waits for a pipe, a device or a program before it asks again whether the
// wait is to end.
constexpr int kWaitSliceMs = 10;

// One slice of waiting is over: false when the wait is to end.
bool KeepWaiting(TBufFile& f) {
    if (f.endWanted && f.endWanted()) f.ended = true;
    return !f.ended;
}

// Hands `n` bytes at `p` to the system, however many calls that takes. A pipe or device that
// takes nothing now (a printer program that does not read) is waited for in slices.
void WriteAll(TBufFile& f, const unsigned char* p, std::size_t n) {
    if (f.fd < 0) RaiseCode(EBADF, "write", f.name);
    while (n > 0) {
        const ssize_t w = ::write(f.fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) Raise("write", f.name);
            if (!KeepWaiting(f)) RaiseCode(ECANCELED, "write", f.name);
            pollfd out{f.fd, POLLOUT, 0};
            ::poll(&out, 1, kWaitSliceMs);
            continue;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
        f.fetched += w;
    }
}

// Writes out everything that has been handed on from the buffer so far.
void DrainWriteBehind(TBufFile& f) {
    if (f.writeBehind.empty()) return;
    WriteAll(f, f.writeBehind.data(), f.writeBehind.size());
    f.writeBehind.clear();
}

// A full buffer goes out. Like the reading side, the blocks are gathered into larger system
// calls: one call per 1024 bytes would cost several times what the copying does.
void WriteOut(TBufFile& f) {
    if (f.fd < 0) RaiseCode(EBADF, "write", f.name);
    if (!f.gather) {
        WriteAll(f, f.buffer, static_cast<std::size_t>(f.position));
        f.position = 0;
        return;
    }
    f.writeBehind.insert(f.writeBehind.end(), f.buffer, f.buffer + f.position);
    f.position = 0;
    if (f.writeBehind.size() >= WriteBehindBytes) DrainWriteBehind(f);
}

void StartWriting(TBufFile& f, const std::string& name, int fd) {
    f.fd = fd;
    f.aheadPos = f.aheadLen = 0;
    f.name = name;
    f.position = 0;
    f.fillCount = BufSizeBytes;
    f.fetched = 0;
    f.childPid = -1;
    f.writing = true;
    f.writeBehind.clear();
    f.ended = false;
    struct stat st;
    f.gather = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Ours alone (opened or made here), so the flag touches no one else: a pipe or device
    // that takes nothing then leaves the writer free to wait in slices.
    if (!f.gather) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

bool BufOpenRead(TBufFile& f, const std::string& fileName) {
    f.name = fileName;
    f.position = 0;
    f.fillCount = BufSizeBytes;
    f.fetched = 0;
    f.childPid = -1;
    f.writing = false;
    f.aheadPos = f.aheadLen = 0;
    f.unread = -1;
    g_lastLineEnd = 0;
    const int saved = errno;
    // Only regular files are read: a FIFO would hold the open (and every read) until some
    // writer comes, a device may never end. O_NONBLOCK keeps the open of a FIFO from waiting;
    // it is taken off again for the file.
    f.fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st;
    if (f.fd >= 0 && (fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
                      ::fcntl(f.fd, F_SETFL, ::fcntl(f.fd, F_GETFL) & ~O_NONBLOCK) != 0)) {
        ::close(f.fd);
        f.fd = -1;
    }
    // A size of 0 is also what the system's own files (/proc) show: those are read to
    // their end.
    if (f.fd >= 0 && st.st_size > 0) f.unread = static_cast<long long>(st.st_size);
    errno = saved;
    return f.fd >= 0;
}

void BufReadRest(TBufFile& f, std::string& bytes) {
    if (f.fd < 0) RaiseCode(EBADF, "read", f.name);
    // What the current block still holds (a block taken up to its end is fetched anew).
    if (!(f.position == 0 && f.fillCount == BufSizeBytes) && f.position < f.fillCount) {
        bytes.append(reinterpret_cast<const char*>(f.buffer + f.position),
                     static_cast<std::size_t>(f.fillCount - f.position));
    }
    if (f.aheadPos < f.aheadLen) {
        bytes.append(reinterpret_cast<const char*>(f.readAhead.data() + f.aheadPos),
                     f.aheadLen - f.aheadPos);
        f.fetched += static_cast<long long>(f.aheadLen - f.aheadPos);
        f.aheadPos = f.aheadLen;
    }
    constexpr std::size_t kChunk = 1 << 20;  // for a file that showed no size
    for (;;) {
        std::size_t want = kChunk;
        if (f.unread >= 0) want = static_cast<std::size_t>(f.unread);
        if (want == 0) break;
        const std::size_t old = bytes.size();
        bytes.resize(old + want);
        const ssize_t n = ::read(f.fd, bytes.data() + old, want);
        if (n < 0) {
            bytes.resize(old);
            if (errno == EINTR) continue;
            Raise("read", f.name);
        }
        bytes.resize(old + static_cast<std::size_t>(n));
        if (n == 0) break;
        if (f.unread >= 0) f.unread -= n;
        f.fetched += n;
    }
    f.position = 0;
    f.fillCount = 0;  // at the end
}

unsigned char BufReadChar(TBufFile& f) {
    if (f.position == 0 && f.fillCount == BufSizeBytes) FetchBlock(f);
    if (f.position >= f.fillCount) return 0;
    const unsigned char c = f.buffer[f.position++];
    if (f.position == f.fillCount && f.fillCount == BufSizeBytes) f.position = 0;
    return c;
}

void BufReadLine(TBufFile& f, std::string& line) {
    // The byte-wise reader, one run of bytes at a time: every step below corresponds to one
    // or more BufReadChar calls of the plain loop and leaves the record exactly as they would.
    // Position and fill count live in locals while the line is scanned.
    line.clear();
    bool skipLF = g_lastLineEnd == CR;
    unsigned char end = 0;
    int pos = f.position, fill = f.fillCount;
    for (;;) {
        if (fill < BufSizeBytes && pos == fill) break;  // BufEof
        if (pos == 0 && fill == BufSizeBytes) {
            FetchBlock(f);
            fill = f.fillCount;
        }
        if (pos >= fill) break;  // the data ended exactly at a block boundary
        const unsigned char* p = f.buffer + pos;
        std::size_t n = static_cast<std::size_t>(fill - pos);
        if (skipLF) {
            // The LF of a CR LF pair, and only that one: a further LF ends an empty line.
            skipLF = false;
            if (p[0] == LF) {
                ++pos;
                if (n == 1) {
                    if (fill != BufSizeBytes) break;  // the LF was the last byte: line ends
                    pos = 0;
                    continue;
                }
                ++p;
                --n;
            }
        }
        const std::size_t k = FindLineEnd(p, n);
        line.append(reinterpret_cast<const char*>(p), k);
        if (k < n) {
            end = p[k];
            pos += static_cast<int>(k) + 1;
            if (pos == fill && fill == BufSizeBytes) pos = 0;
            break;
        }
        pos = fill == BufSizeBytes ? 0 : fill;
    }
    f.position = pos;
    g_lastLineEnd = end;
}

std::string BufReadLine(TBufFile& f) {
    std::string line;
    BufReadLine(f, line);
    return line;
}

std::size_t BufReadRawLine(TBufFile& f, std::string& line) {
    line.clear();
    g_lastLineEnd = 0;
    int pos = f.position, fill = f.fillCount;
    for (;;) {
        if (fill < BufSizeBytes && pos == fill) break;  // BufEof
        if (pos == 0 && fill == BufSizeBytes) {
            FetchBlock(f);
            fill = f.fillCount;
        }
        if (pos >= fill) break;  // the data ended exactly at a block boundary
        const unsigned char* p = f.buffer + pos;
        const std::size_t n = static_cast<std::size_t>(fill - pos);
        const std::size_t k = FindCrLf(p, n);
        if (k == n) {
            line.append(reinterpret_cast<const char*>(p), n);
            pos = fill == BufSizeBytes ? 0 : fill;
            continue;
        }
        line.append(reinterpret_cast<const char*>(p), k + 1);
        pos += static_cast<int>(k) + 1;
        std::size_t end = 1;
        if (p[k] == CR) {
            if (k + 1 < n) {
                if (p[k + 1] == LF) {
                    ++pos;
                    end = 2;
                }
            } else if (fill == BufSizeBytes && PeekAhead(f) == LF) {
                // The CR is the block's last byte and its LF the next block's first: the LF
                // is taken from the data behind the block, which keeps the block boundaries.
                ++f.aheadPos;
                ++f.fetched;
                end = 2;
            }
            if (end == 2) line.push_back('\n');
        }
        if (pos == fill && fill == BufSizeBytes) pos = 0;
        f.position = pos;
        return end;
    }
    f.position = pos;
    return 0;
}

unsigned char BufLastLineEnd() {
    return g_lastLineEnd;
}

bool BufEof(const TBufFile& f) {
    return f.fillCount < BufSizeBytes && f.position == f.fillCount;
}

long long BufPos(const TBufFile& f) {
    if (f.fd < 0) RaiseCode(EBADF, "position of", f.name);
    return f.fetched;
}

long long BufSize(const TBufFile& f) {
    struct stat st;
    if (f.fd < 0) RaiseCode(EBADF, "size of", f.name);
    if (fstat(f.fd, &st) != 0) Raise("size of", f.name);
    return static_cast<long long>(st.st_size);
}

void BufClose(TBufFile& f) {
    if (f.fd < 0) RaiseCode(EBADF, "close", f.name);
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0 && errno != EINTR) Raise("close", f.name);
}

void BufCreate(TBufFile& f, const std::string& fileName) {
    const int fd =
        ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) Raise("create", fileName);
    StartWriting(f, fileName, fd);
}

void BufOpenDevice(TBufFile& f, const std::string& devicePath) {
    // No O_CREAT: a port names a device (or a file) that must be there already.
    const int fd = ::open(devicePath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) Raise("open", devicePath);
    StartWriting(f, devicePath, fd);
}

void BufOpenPipe(TBufFile& f, const std::vector<std::string>& argv) {
    const platform::PipedChild child = platform::StartWithPipe(argv);
    StartWriting(f, argv[0], child.stdinFd);
    f.childPid = child.pid;
}

void BufAttachWrite(TBufFile& f, int fd, const std::string& name) {
    if (fd < 0) RaiseCode(EBADF, "write", name);
    StartWriting(f, name, fd);
}

void BufWriteChar(TBufFile& f, unsigned char c) {
    if (f.position >= BufSizeBytes) WriteOut(f);
    f.buffer[f.position++] = c;
}

void BufWrite(TBufFile& f, const std::string& s) {
    BufWrite(f, s.data(), s.size());
}

void BufWrite(TBufFile& f, const char* data, std::size_t n) {
    // As BufWriteChar byte by byte: a full buffer goes out only when the next byte comes.
    const char* p = data;
    std::size_t left = n;
    while (left > 0) {
        if (f.position >= BufSizeBytes) WriteOut(f);
        const std::size_t room = static_cast<std::size_t>(BufSizeBytes - f.position);
        const std::size_t n = left < room ? left : room;
        std::memcpy(f.buffer + f.position, p, n);
        f.position += static_cast<int>(n);
        p += n;
        left -= n;
    }
}

void BufWriteLn(TBufFile& f, const std::string& s) {
    BufWrite(f, s);
    BufWriteChar(f, CR);
    BufWriteChar(f, LF);
}

void BufFlush(TBufFile& f) {
    if (f.position > 0 || !f.writeBehind.empty()) {
        if (f.fd < 0) RaiseCode(EBADF, "write", f.name);
        DrainWriteBehind(f);
        WriteAll(f, f.buffer, static_cast<std::size_t>(f.position));
        f.position = 0;
    }
}

void BufCloseWrite(TBufFile& f) {
    if (f.fd < 0) RaiseCode(EBADF, "close", f.name);
    // The file is closed and the program waited for even when the last write failed, so that
    // neither a descriptor nor a finished child is left behind; the first failure is raised.
    int code = 0;
    std::string what;
    try {
        BufFlush(f);
    } catch (const platform::InOutError& e) {
        code = e.code();
        what = e.what();
    }
    const int fd = f.fd;
    f.fd = -1;
    f.position = 0;
    f.writeBehind.clear();
    if (::close(fd) != 0 && errno != EINTR && code == 0) {
        code = errno;
        what = std::string("close ") + f.name + ": " + std::strerror(code);
    }
    if (f.childPid > 0) {
        const int pid = f.childPid;
        f.childPid = -1;
        try {
            const platform::ExitStatus status = BufWaitForProgram(f, pid);
            if (code == 0 && !status.Ok()) {
                code = EIO;
                what = f.name + " ended with " + platform::DescribeExit(status);
            }
        } catch (const platform::InOutError& e) {
            if (code == 0) {
                code = e.code();
                what = e.what();
            }
        }
    }
    if (code != 0) throw platform::InOutError(code, f.name, what);
}

platform::ExitStatus BufWaitForProgram(TBufFile& f, int pid) {
    return platform::WaitForChild(pid, f.name, kWaitSliceMs, [&f] { return KeepWaiting(f); });
}

TBufFile::~TBufFile() {
    if (fd < 0 && childPid <= 0) return;
    try {
        if (writing)
            BufCloseWrite(*this);
        else
            BufClose(*this);
    } catch (const platform::InOutError&) {
        // A destructor has no one to tell; BufCloseWrite is there for whoever wants to know.
    }
}

}  // namespace common
