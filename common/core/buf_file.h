// TBufFile: a file read or written through a 1024-byte buffer, byte by byte or line by line.
// The line reader of the text programs ends lines at CR, LF, form feed and NUL, skips the LF
// of a CR LF pair (one LF: CR LF LF is a line end and an empty line) and remembers which
// byte ended the line; the raw line reader keeps every
// byte, line ends included. Failed system calls raise platform::InOutError.
// A TBufFile closes itself when it goes out of scope: what is still buffered for writing is
// written, a program writing into is waited for, and failures there are not reported (call
// BufCloseWrite to hear of them).
#pragma once

#include "platform/process.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace common {

inline constexpr int BufSizeBytes = 1024;
// Full blocks of a regular file being written are gathered up to this size before they go
// out. Ports, pipes and devices get one block per write instead: a slow printer then holds
// the writer for one block at a time.
inline constexpr std::size_t WriteBehindBytes = std::size_t{64} * 1024;

struct TBufFile {
    TBufFile() = default;
    ~TBufFile();
    TBufFile(const TBufFile&) = delete;
    TBufFile& operator=(const TBufFile&) = delete;

    int fd = -1;
    std::string name;  // the file or device, for error messages
    int position = 0;  // reading: next byte; writing: bytes waiting
    int fillCount = BufSizeBytes;
    long long fetched = 0;               // bytes fetched from the file so far (BufPos)
    int childPid = -1;                   // writing into a program's standard input (BufOpenPipe)
    bool writing = false;                // opened by BufCreate, BufOpenDevice or BufOpenPipe
    unsigned char buffer[BufSizeBytes];  // the current block
    // Reading: what the system delivered beyond the current block. Blocks still come 1024
    // bytes at a time, but from larger reads, which saves most system calls.
    std::vector<unsigned char> readAhead;
    std::size_t aheadPos = 0, aheadLen = 0;
    // Reading: what the file may still deliver, the size it had when opened less what was
    // taken; negative: no limit (a file that showed no size, as those of /proc do).
    long long unread = -1;
    // Writing: full blocks handed on from the buffer that have not gone out yet. BufFlush and
    // BufCloseWrite write them out before what the buffer holds.
    std::vector<unsigned char> writeBehind;
    bool gather = true;  // writing: blocks gathered (a regular file) or written one by one
    // Asked every few milliseconds while a pipe or device takes nothing or a program is
    // waited for; true ends the wait: the write raises ECANCELED, a program waited for is
    // killed. `ended` tells afterwards that this happened.
    std::function<bool()> endWanted;
    bool ended = false;
};

// Reading. BufOpenRead never raises; it returns whether the file could be opened. Only a
// regular file (or a link to one) opens: a directory, FIFO, socket or device does not. The
// file is read as long as it was when opened, so one that keeps growing still ends.
bool BufOpenRead(TBufFile& f, const std::string& fileName);
unsigned char BufReadChar(TBufFile& f);
std::string BufReadLine(TBufFile& f);
// As BufReadLine, into `line` (its capacity is kept); for hot loops.
void BufReadLine(TBufFile& f, std::string& line);
unsigned char BufLastLineEnd();
// Byte-exact reading, for documents that are passed on unchanged: the next line into `line`
// together with its own end, which is LF, CR LF or a CR not followed by LF; at the end of
// the data a line may have none. FF and NUL are data here. Returns the length of the end
// (0, 1 or 2). The line ends of BufReadLine are not involved: LastLineEnd becomes 0.
std::size_t BufReadRawLine(TBufFile& f, std::string& line);
// The rest of the data (as much as the file held when opened) appended to `bytes` in large
// reads, past the 1024-byte buffer; afterwards BufEof is true. For whole documents.
void BufReadRest(TBufFile& f, std::string& bytes);
bool BufEof(const TBufFile& f);
long long BufPos(const TBufFile& f);
long long BufSize(const TBufFile& f);
void BufClose(TBufFile& f);

// Writing. Every routine raises platform::InOutError on failure; a failed write leaves
// the buffer as it was. A pipe or device is written without blocking: while it takes
// nothing, the writer waits in short slices and asks `endWanted` between them.
void BufCreate(TBufFile& f, const std::string& fileName);        // create or truncate
void BufOpenDevice(TBufFile& f, const std::string& devicePath);  // existing file or device only
// Starts `argv` (platform::StartWithPipe: found in PATH, no shell) and writes into its
// standard input; BufCloseWrite waits for it (in slices, as a write waits) and raises when
// it failed, naming its exit status or signal. The program must have called
// platform::IgnoreBrokenPipes().
void BufOpenPipe(TBufFile& f, const std::vector<std::string>& argv);
// Takes over `fd`, opened for writing by the caller (who made the checks an output needs),
// as BufCreate would have opened it. Raises platform::InOutError when fd is not valid.
void BufAttachWrite(TBufFile& f, int fd, const std::string& name);
void BufWriteChar(TBufFile& f, unsigned char c);
void BufWrite(TBufFile& f, const std::string& s);
void BufWrite(TBufFile& f, const char* data, std::size_t n);
void BufWriteLn(TBufFile& f, const std::string& s);  // s, then CR LF
void BufFlush(TBufFile& f);
void BufCloseWrite(TBufFile& f);
// Waits for the program `pid` that `f` wrote into as BufCloseWrite does: in slices, with
// `endWanted` asked between them, killing it when it says so.
platform::ExitStatus BufWaitForProgram(TBufFile& f, int pid);

}  // namespace common
