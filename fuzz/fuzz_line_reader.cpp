// The line reader on any bytes: the input becomes a file (in memory), is read line by line
// and byte by byte, and the two readings must agree; lines with their ends must give the
// input back, less the LFs skipped after a CR. The first input byte chooses after which
// lines a single BufReadChar is mixed in, as a caller reading a header byte-wise would.
#include "common/core/buf_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
                while (c == 10 && last == 13) c = common::BufReadChar(f);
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
            if (ch == '\n' && afterCr) continue;
            afterCr = ch == '\r';
            expected += ch;
        }
        if (rebuilt + '\0' == expected) rebuilt += '\0';  // a final NUL looks like the end
        if (rebuilt != expected) Fail("lines do not rebuild the input");
    }
    return 0;
}
