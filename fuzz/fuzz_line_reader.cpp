// The buffered file on any bytes. Reading: the input becomes a file (in memory), is read line
// by line and byte by byte, and the two readings must agree; lines with their ends must give
// the input back, less the one LF skipped after each CR. The first input byte chooses after which
// lines a single BufReadChar is mixed in, as a caller reading a header byte-wise would. The
// raw lines must be the input cut after each line end. Writing: the input, read as a list of
// writes and flushes, must reach the file exactly, and a flush must leave nothing waiting.
#include "common/core/buf_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Step {
    std::string text;
    int end;     // line end, or -1 for a byte read with BufReadChar
    int charAt;  // that byte
};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

std::vector<Step> Read(const std::string& file, unsigned mixMask, bool bytewise) {
    common::TBufFile f;
    if (!common::BufOpenRead(f, file)) Fail("cannot open the input");
    std::vector<Step> steps;
    unsigned char last = 0;
    for (unsigned n = 0; !common::BufEof(f); ++n) {
        if (mixMask & (1u << (n % 8))) {
            const unsigned char c = common::BufReadChar(f);
            steps.push_back({"", -1, c});
            if (common::BufEof(f)) break;
        }
        Step s{"", 0, 0};
        if (!bytewise) {
            s.text = common::BufReadLine(f);
            s.end = common::BufLastLineEnd();
        } else {
            unsigned char end = 0;
            for (;;) {
                if (common::BufEof(f)) break;
                unsigned char c = common::BufReadChar(f);
                if (c == 10 && last == 13) c = common::BufReadChar(f);
                last = 0;
                if (c == 0 || c == 10 || c == 12 || c == 13) {
                    end = c;
                    break;
                }
                s.text += static_cast<char>(c);
            }
            last = end;
            s.end = end;
        }
        steps.push_back(s);
    }
    // Past the end nothing fails and nothing more comes.
    if (!common::BufReadLine(f).empty() || common::BufLastLineEnd() != 0) Fail("past the end");
    if (common::BufReadChar(f) != 0) Fail("char past the end");
    common::BufClose(f);
    return steps;
}

void CheckRawLines(const std::string& file, const std::string& input) {
    common::TBufFile f;
    if (!common::BufOpenRead(f, file)) Fail("cannot open the input");
    std::string all, line;
    while (!common::BufEof(f)) {
        const std::size_t end = common::BufReadRawLine(f, line);
        if (end > line.size()) Fail("raw line shorter than its end");
        const std::string body = line.substr(0, line.size() - end);
        const std::string tail = line.substr(line.size() - end);
        if (body.find_first_of("\r\n") != std::string::npos) Fail("line end inside a raw line");
        if (tail != "" && tail != "\n" && tail != "\r" && tail != "\r\n") Fail("raw line end");
        if (tail == "\r" && all.size() + line.size() < input.size() &&
            input[all.size() + line.size()] == '\n')
            Fail("CR LF cut in two");
        if (tail.empty() && !common::BufEof(f)) Fail("raw line without end before the end");
        all += line;
    }
    common::BufClose(f);
    if (all != input) Fail("raw lines do not give the input back");
}

std::string ReadAll(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    for (off_t at = 0; (n = pread(fd, buf, sizeof buf, at)) > 0; at += n) s.append(buf, n);
    return s;
}

// Writes, chosen by the input bytes, into a file; what reaches the file is checked after
// every flush and at the end.
void CheckWriting(const std::uint8_t* data, std::size_t size) {
    static const std::string file = [] {
        std::string templ = (std::filesystem::temp_directory_path() / "fuzz-write-XXXXXX").string();
        const int fd = mkstemp(templ.data());
        if (fd < 0) Fail("mkstemp");
        ::close(fd);
        return templ;
    }();
    common::TBufFile f;
    common::BufCreate(f, file);
    const int check = ::open(file.c_str(), O_RDONLY);
    std::string expected;
    for (std::size_t i = 0; i < size;) {
        const std::uint8_t op = data[i++];
        const std::size_t len = std::min<std::size_t>(size - i, (op >> 2) * 40);
        const std::string bytes(reinterpret_cast<const char*>(data + i), len);
        switch (op & 3) {
            case 0:
                common::BufWriteChar(f, static_cast<unsigned char>(op));
                expected += static_cast<char>(op);
                break;
            case 1:
                common::BufWrite(f, bytes);
                expected += bytes;
                i += len;
                break;
            case 2:
                common::BufWriteLn(f, bytes);
                expected += bytes + "\r\n";
                i += len;
                break;
            case 3: {
                const std::string before = ReadAll(check);
                if (expected.compare(0, before.size(), before) != 0 ||
                    before.size() > expected.size())
                    Fail("the file is not a beginning of what was written");
                common::BufFlush(f);
                if (ReadAll(check) != expected) Fail("a flush left bytes waiting");
                break;
            }
        }
    }
    common::BufCloseWrite(f);
    if (ReadAll(check) != expected) Fail("the file differs from what was written");
    ::close(check);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("line-reader-input", 0);
    static const std::string file = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0) Fail("memfd_create");
    const unsigned mixMask = size > 0 ? data[0] : 0;
    if (size > 0) ++data, --size;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        Fail("writing the input");

    const std::vector<Step> fast = Read(file, mixMask, false);
    const std::vector<Step> slow = Read(file, mixMask, true);
    if (fast.size() != slow.size()) Fail("number of lines");
    for (std::size_t i = 0; i < fast.size(); ++i)
        if (fast[i].text != slow[i].text || fast[i].end != slow[i].end ||
            fast[i].charAt != slow[i].charAt)
            Fail("line differs from the byte-wise reading");

    if (mixMask == 0) {
        const std::string input(reinterpret_cast<const char*>(data), size);
        std::string rebuilt, expected;
        for (std::size_t i = 0; i < fast.size(); ++i) {
            rebuilt += fast[i].text;
            if (fast[i].end != 0 || i + 1 < fast.size()) rebuilt += static_cast<char>(fast[i].end);
        }
        bool afterCr = false;
        for (const char ch : input) {
            const bool skipped = ch == '\n' && afterCr;
            afterCr = ch == '\r';
            if (!skipped) expected += ch;
        }
        if (rebuilt + '\0' == expected) rebuilt += '\0';  // a final NUL looks like the end
        if (rebuilt != expected) Fail("lines do not rebuild the input");
    }
    CheckRawLines(file, std::string(reinterpret_cast<const char*>(data), size));
    CheckWriting(data, size);
    return 0;
}
