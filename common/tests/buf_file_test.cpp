#include "common/core/buf_file.h"

#include "platform/io_error.h"
#include "platform/testing/scratch_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace common {
namespace {

using platform::testing::ScratchDir;

struct Line {
    std::string text;
    int end;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Line& l) {
    os << "{\"";
    for (unsigned char c : l.text) {
        if (c >= 32 && c < 127)
            os << c;
        else
            os << "\\x" << std::hex << int(c) << std::dec;
    }
    return os << "\", " << l.end << "}";
}

// Reads the file the way every caller does: lines until BufEof.
std::vector<Line> ReadLines(const std::string& file) {
    TBufFile f;
    EXPECT_TRUE(BufOpenRead(f, file));
    std::vector<Line> lines;
    do {
        std::string text = BufReadLine(f);
        lines.push_back({text, BufLastLineEnd()});
    } while (!BufEof(f) && lines.size() < 100000);
    BufClose(f);
    return lines;
}

// The line reader spelled out byte by byte, as the programs have always read: the reference
// the run-at-a-time reader must agree with on every input.
std::vector<Line> ReadLinesBytewise(const std::string& file) {
    TBufFile f;
    EXPECT_TRUE(BufOpenRead(f, file));
    std::vector<Line> lines;
    unsigned char last = 0;
    do {
        std::string text;
        unsigned char end = 0;
        for (;;) {
            if (BufEof(f)) break;
            unsigned char c = BufReadChar(f);
            if (c == 10 && last == 13) c = BufReadChar(f);
            last = 0;
            if (c == 0 || c == 10 || c == 12 || c == 13) {
                end = c;
                break;
            }
            text += static_cast<char>(c);
        }
        last = end;
        lines.push_back({text, end});
    } while (!BufEof(f));
    BufClose(f);
    return lines;
}

struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<Line> lines;
};

std::string Rep(char c, int n) {
    return std::string(static_cast<std::size_t>(n), c);
}

class LineReader : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineReader, SplitsAsDocumented) {
    ScratchDir dir;
    const LineCase& c = GetParam();
    EXPECT_EQ(ReadLines(dir.Write("in", c.bytes)), c.lines);
    EXPECT_EQ(ReadLinesBytewise(dir.File("in")), c.lines);
}

using namespace std::string_literals;
INSTANTIATE_TEST_SUITE_P(
    Cases, LineReader,
    ::testing::Values(
        LineCase{"CrLfTwiceGivesTrailingEmptyLine", "A\r\nB\r\n", {{"A", 13}, {"B", 13}, {"", 0}}},
        LineCase{"LoneLfAtEnd", "A\n", {{"A", 10}}}, LineCase{"LoneCrAtEnd", "A\r", {{"A", 13}}},
        LineCase{"NoFinalLineEnd", "A\nB", {{"A", 10}, {"B", 0}}},
        LineCase{"CrCr", "A\r\rB", {{"A", 13}, {"", 13}, {"B", 0}}},
        LineCase{"LfCr", "A\n\rB", {{"A", 10}, {"", 13}, {"B", 0}}},
        // Only the LF of the pair is skipped: the second LF ends an empty line.
        LineCase{"CrLfLfKeepsTheEmptyLine", "A\r\n\nB", {{"A", 13}, {"", 10}, {"B", 0}}},
        LineCase{"CrLfLfCrLf", "A\r\n\n\r\nB", {{"A", 13}, {"", 10}, {"", 13}, {"B", 0}}},
        LineCase{"CrLfCrLf", "A\r\n\r\nB", {{"A", 13}, {"", 13}, {"B", 0}}},
        LineCase{"FormFeed", "A\fB", {{"A", 12}, {"B", 0}}},
        LineCase{"ZeroByteEndsLine", "A\0B"s, {{"A", 0}, {"B", 0}}},
        LineCase{"EmptyFile", "", {{"", 0}}}, LineCase{"OnlyLfs", "\n\n", {{"", 10}, {"", 10}}},
        LineCase{"TabsAndHighBytesPass", "\tx\xE4\xFF\x7F\n", {{"\tx\xE4\xFF\x7F", 10}}},
        LineCase{
            "Exactly1024EndingInLineEnd", Rep('x', 1023) + "\n", {{Rep('x', 1023), 10}, {"", 0}}},
        LineCase{"Exactly1024WithoutLineEnd", Rep('x', 1024), {{Rep('x', 1024), 0}}},
        LineCase{"CrAt1024LfAt1025", Rep('a', 1023) + "\r\nb", {{Rep('a', 1023), 13}, {"b", 0}}},
        LineCase{"CrAt2048LfAt2049", Rep('a', 2047) + "\r\nb", {{Rep('a', 2047), 13}, {"b", 0}}},
        LineCase{"CrLfEndingExactly1024", Rep('a', 1022) + "\r\n", {{Rep('a', 1022), 13}, {"", 0}}},
        LineCase{"LfRunAcrossBlockAfterCr",
                 Rep('a', 1020) + "\r" + Rep('\n', 10) + "b",
                 {{Rep('a', 1020), 13},
                  {"", 10},
                  {"", 10},
                  {"", 10},
                  {"", 10},
                  {"", 10},
                  {"", 10},
                  {"", 10},
                  {"", 10},
                  {"", 10},
                  {"b", 0}}},
        LineCase{"CrAt1024LfLfAt1025",
                 Rep('a', 1023) + "\r\n\nb",
                 {{Rep('a', 1023), 13}, {"", 10}, {"b", 0}}},
        LineCase{"LongLineOverBlocks", Rep('z', 5000) + "\nq", {{Rep('z', 5000), 10}, {"q", 0}}},
        LineCase{"FormFeedAt1024",
                 Rep('p', 1023) + "\f" + Rep('q', 1024) + "\r",
                 {{Rep('p', 1023), 12}, {Rep('q', 1024), 13}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Random files of the four line ends and one letter, around the block sizes, against the
// byte-wise reader; also checks that lines and ends rebuild the input up to the skipped LFs.
TEST(LineReaderModel, AgreesWithBytewiseReaderOnRandomFiles) {
    ScratchDir dir;
    std::mt19937 rng(20240611);
    const char alphabet[] = {'a', '\r', '\n', '\f', '\0', 'b'};
    const int lengths[] = {0, 1, 2, 1023, 1024, 1025, 2047, 2048, 2049, 3000};
    for (int round = 0; round < 40; ++round)
        for (int len : lengths) {
            std::string bytes;
            for (int i = 0; i < len; ++i) bytes += alphabet[rng() % 6];
            const std::string file = dir.Write("r", bytes);
            const auto lines = ReadLines(file);
            ASSERT_EQ(lines, ReadLinesBytewise(file)) << "length " << len << " round " << round;
            // Lines and their ends give the input back, less the one LF that directly follows
            // each CR; the last line's 0 is the end of the data.
            std::string rebuilt, expected;
            for (std::size_t i = 0; i < lines.size(); ++i)
                rebuilt += lines[i].text + (lines[i].end || i + 1 < lines.size()
                                                ? std::string(1, char(lines[i].end))
                                                : std::string());
            bool afterCr = false;
            for (char ch : bytes) {
                const bool skipped = ch == '\n' && afterCr;
                afterCr = ch == '\r';
                if (!skipped) expected += ch;
            }
            // A NUL as the very last byte and the end of the data look alike.
            if (rebuilt + '\0' == expected) rebuilt += '\0';
            ASSERT_EQ(rebuilt, expected);
        }
}

// The raw lines of a file, read until BufEof; each with the length of its end.
std::vector<Line> ReadRawLines(const std::string& file) {
    TBufFile f;
    EXPECT_TRUE(BufOpenRead(f, file));
    std::vector<Line> lines;
    std::string text;
    while (!BufEof(f) && lines.size() < 100000) {
        const std::size_t end = BufReadRawLine(f, text);
        lines.push_back({text, static_cast<int>(end)});
    }
    BufClose(f);
    return lines;
}

class RawLineReader : public ::testing::TestWithParam<LineCase> {};

TEST_P(RawLineReader, KeepsEveryByte) {
    ScratchDir dir;
    EXPECT_EQ(ReadRawLines(dir.Write("in", GetParam().bytes)), GetParam().lines);
}

// Data that ends at a block boundary gives one more, empty read before BufEof, as with the
// line reader.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawLineReader,
    ::testing::Values(
        LineCase{"EachLineKeepsItsEnd",
                 "A\r\nB\nC\rD",
                 {{"A\r\n", 2}, {"B\n", 1}, {"C\r", 1}, {"D", 0}}},
        LineCase{"FormFeedAndNulAreData", "A\f\0B\n\0"s, {{"A\f\0B\n"s, 1}, {"\0"s, 0}}},
        LineCase{"CrCrAndLfCrAreTwoEnds", "\r\r\n\r\n", {{"\r", 1}, {"\r\n", 2}, {"\r\n", 2}}},
        LineCase{"EmptyFile", "", {{"", 0}}},
        LineCase{
            "CrAt1024LfAt1025", Rep('a', 1023) + "\r\nb", {{Rep('a', 1023) + "\r\n", 2}, {"b", 0}}},
        LineCase{
            "CrAt1024OtherAt1025", Rep('a', 1023) + "\rb", {{Rep('a', 1023) + "\r", 1}, {"b", 0}}},
        // At 32 KiB the data read ahead ends too: the LF has to be fetched from the file.
        LineCase{"CrLfAcrossTheReadAhead",
                 Rep('a', 32767) + "\r\nb",
                 {{Rep('a', 32767) + "\r\n", 2}, {"b", 0}}},
        LineCase{"CrAtTheEndOfTheReadAhead",
                 Rep('a', 32767) + "\rb",
                 {{Rep('a', 32767) + "\r", 1}, {"b", 0}}},
        LineCase{"CrAsTheLastOf1024", Rep('a', 1023) + "\r", {{Rep('a', 1023) + "\r", 1}, {"", 0}}},
        LineCase{"LfAsTheLastOf1024", Rep('a', 1023) + "\n", {{Rep('a', 1023) + "\n", 1}, {"", 0}}},
        LineCase{
            "LongLineOverBlocks", Rep('z', 5000) + "\nq", {{Rep('z', 5000) + "\n", 1}, {"q", 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Random files around the block sizes: the lines put together are the input, and each line
// holds exactly one line end, at its end (only the last may have none).
TEST(RawLineReaderModel, LinesAreTheInputCutAfterEachLineEnd) {
    ScratchDir dir;
    std::mt19937 rng(20261222);
    const char alphabet[] = {'a', '\r', '\n', '\f', '\0', 'b'};
    for (int round = 0; round < 40; ++round)
        for (int len : {0, 1, 2, 1023, 1024, 1025, 2047, 2048, 2049, 3000}) {
            std::string bytes;
            for (int i = 0; i < len; ++i) bytes += alphabet[rng() % 6];
            const auto lines = ReadRawLines(dir.Write("r", bytes));
            std::string rebuilt;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const std::string& t = lines[i].text;
                const std::size_t end = static_cast<std::size_t>(lines[i].end);
                rebuilt += t;
                ASSERT_LE(end, t.size());
                const std::string body = t.substr(0, t.size() - end);
                const std::string tail = t.substr(t.size() - end);
                ASSERT_EQ(body.find_first_of("\r\n"), std::string::npos) << "round " << round;
                ASSERT_TRUE(tail == "\n" || tail == "\r\n" || tail == "\r" ||
                            (tail.empty() && i + 1 == lines.size()));
                // A lone CR is followed by anything but LF.
                if (tail == "\r" && i + 1 < lines.size()) {
                    ASSERT_NE(lines[i + 1].text[0], '\n');
                }
            }
            ASSERT_EQ(rebuilt, bytes) << "length " << len << " round " << round;
        }
}

TEST(LineReaderState, ReadingPastTheEndNeverFails) {
    ScratchDir dir;
    TBufFile f;
    ASSERT_TRUE(BufOpenRead(f, dir.Write("in", "A\n")));
    EXPECT_FALSE(BufEof(f));  // even before the first read
    EXPECT_EQ(BufReadLine(f), "A");
    EXPECT_TRUE(BufEof(f));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(BufReadLine(f), "");
        EXPECT_EQ(BufLastLineEnd(), 0);
        EXPECT_EQ(BufReadChar(f), 0);
    }
    BufClose(f);
}

TEST(LineReaderState, OpenResetsLastLineEndAndPositionsCountBlocks) {
    ScratchDir dir;
    TBufFile f;
    ASSERT_TRUE(BufOpenRead(f, dir.Write("a", "x\r")));
    BufReadLine(f);
    EXPECT_EQ(BufLastLineEnd(), 13);
    // A new file starting with LF must not lose it to the CR of the previous file.
    ASSERT_TRUE(BufOpenRead(f, dir.Write("b", Rep('y', 1500) + "\n" + Rep('z', 1500))));
    EXPECT_EQ(BufLastLineEnd(), 0);
    EXPECT_EQ(BufPos(f), 0);
    EXPECT_EQ(BufSize(f), 3001);
    EXPECT_EQ(BufReadLine(f), Rep('y', 1500));
    EXPECT_EQ(BufPos(f), 2048);
    EXPECT_EQ(BufReadLine(f), Rep('z', 1500));
    EXPECT_EQ(BufPos(f), 3001);
    EXPECT_TRUE(BufEof(f));
    BufClose(f);
}

TEST(LineReaderState, ReadCharWalksBlocks) {
    ScratchDir dir;
    TBufFile f;
    ASSERT_TRUE(BufOpenRead(f, dir.Write("a", Rep('a', 1024) + "b")));
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(BufReadChar(f), 'a');
    EXPECT_FALSE(BufEof(f));
    EXPECT_EQ(BufReadChar(f), 'b');
    EXPECT_TRUE(BufEof(f));
    EXPECT_EQ(BufReadChar(f), 0);
    BufClose(f);
}

TEST(BufOpenRead, ReportsFailureWithoutRaising) {
    ScratchDir dir;
    TBufFile f;
    errno = 0;
    EXPECT_FALSE(BufOpenRead(f, dir.File("missing")));
    EXPECT_EQ(errno, 0);
    EXPECT_FALSE(BufOpenRead(f, dir.path().string()));  // a directory is no file
    // A file that may not be written can still be read.
    const std::string ro = dir.Write("ro", "r\n");
    chmod(ro.c_str(), 0444);
    ASSERT_TRUE(BufOpenRead(f, ro));
    EXPECT_EQ(BufReadLine(f), "r");
    BufClose(f);
}

// A document that keeps growing while it is read (a log, a producer that never stops) is
// read as it was when opened: the reading ends, and what came later is not part of it.
TEST(BufOpenRead, ReadsTheFileAsLongAsItWasWhenOpened) {
    ScratchDir dir;
    const std::string file = dir.Write("grows.ps", Rep('a', 40000) + "\nlast\n");
    for (const bool raw : {false, true}) {
        TBufFile f;
        ASSERT_TRUE(BufOpenRead(f, file));
        {
            const int more = ::open(file.c_str(), O_WRONLY | O_APPEND);
            ASSERT_GE(more, 0);
            const std::string tail = Rep('b', 100000) + "\n";
            ASSERT_EQ(::write(more, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
            ::close(more);
        }
        std::string line, all;
        while (!BufEof(f)) {
            if (raw) {
                BufReadRawLine(f, line);
            } else {
                BufReadLine(f, line);
                line += '\n';
            }
            all += line;
        }
        EXPECT_EQ(all, Rep('a', 40000) + "\nlast\n") << raw;
        EXPECT_EQ(BufPos(f), 40006);
        BufClose(f);
        ASSERT_EQ(::truncate(file.c_str(), 40006), 0);
    }
}

// The rest in one go: after some lines (the first block read and the blocks read ahead
// partly taken), from the start, and of an empty file; never beyond the size at opening.
TEST(BufReadRest, TakesWhatTheLinesLeaveUpToTheSizeWhenOpened) {
    ScratchDir dir;
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\r\n";
    const std::string file = dir.Write("doc.ps", text);
    for (const int linesFirst : {0, 1, 30, 5000}) {
        TBufFile f;
        ASSERT_TRUE(BufOpenRead(f, file));
        std::string line, all;
        for (int i = 0; i < linesFirst; ++i) {
            BufReadRawLine(f, line);
            all += line;
        }
        {
            const int more = ::open(file.c_str(), O_WRONLY | O_APPEND);
            ASSERT_GE(more, 0);
            ASSERT_EQ(::write(more, "grown\n", 6), 6);
            ::close(more);
        }
        BufReadRest(f, all);
        EXPECT_TRUE(all == text) << linesFirst;
        EXPECT_TRUE(BufEof(f));
        EXPECT_EQ(BufPos(f), static_cast<long long>(text.size()));
        BufClose(f);
        ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(text.size())), 0);
    }
    TBufFile empty;
    ASSERT_TRUE(BufOpenRead(empty, dir.Write("empty.ps", "")));
    std::string none;
    BufReadRest(empty, none);
    EXPECT_EQ(none, "");
    EXPECT_TRUE(BufEof(empty));
    BufClose(empty);
}

TEST(BufWriter, WritesThroughTheBufferOnlyWhenFullOrFlushed) {
    ScratchDir dir;
    const std::string file = dir.File("out.ps");
    TBufFile f;
    BufCreate(f, file);
    BufWrite(f, Rep('w', 1024));
    BufWriteChar(f, 'v');
    // Full blocks are gathered before they go out; a flush writes everything at once.
    EXPECT_EQ(ScratchDir::Read(file).size(), 0u);
    BufWriteLn(f, "%!PS");
    BufFlush(f);
    EXPECT_EQ(ScratchDir::Read(file), Rep('w', 1024) + "v%!PS\r\n");
    const std::size_t written = ScratchDir::Read(file).size();
    BufWrite(f, Rep('g', static_cast<int>(WriteBehindBytes)));
    EXPECT_EQ(ScratchDir::Read(file).size(), written);  // the last block is still waiting
    BufWriteChar(f, 'h');
    EXPECT_EQ(ScratchDir::Read(file).size(), written + WriteBehindBytes);
    BufWrite(f, "end");
    BufCloseWrite(f);
    EXPECT_EQ(ScratchDir::Read(file),
              Rep('w', 1024) + "v%!PS\r\n" + Rep('g', static_cast<int>(WriteBehindBytes)) + "hend");
    EXPECT_EQ(f.fd, -1);

    // BufCreate truncates an existing file.
    BufCreate(f, file);
    BufCloseWrite(f);
    EXPECT_EQ(ScratchDir::Read(file), "");
}

TEST(BufWriter, FailuresCarryErrnoAndFileName) {
    ScratchDir dir;
    TBufFile f;
    const std::string bad = dir.File("no/such/dir/out.ps");
    try {
        BufCreate(f, bad);
        FAIL() << "no error";
    } catch (const platform::InOutError& e) {
        EXPECT_EQ(e.code(), ENOENT);
        EXPECT_EQ(e.file(), bad);
    }
    TBufFile r;
    EXPECT_THROW(BufClose(r), platform::InOutError);  // never opened
}

TEST(BufOpenDevice, OpensOnlyWhatExists) {
    ScratchDir dir;
    TBufFile f;
    const std::string missing = dir.File("lp0");
    try {
        BufOpenDevice(f, missing);
        FAIL() << "no error";
    } catch (const platform::InOutError& e) {
        EXPECT_EQ(e.code(), ENOENT);
    }
    EXPECT_FALSE(std::filesystem::exists(missing));

    const std::string port = dir.Write("port", "old contents, longer than the job");
    BufOpenDevice(f, port);
    BufWriteLn(f, "job");
    BufCloseWrite(f);
    EXPECT_EQ(ScratchDir::Read(port), "job\r\n");

    BufOpenDevice(f, "/dev/null");
    BufWrite(f, Rep('n', 5000));
    BufCloseWrite(f);
}

TEST(BufOpenPipe, FeedsTheProgramsStandardInput) {
    ScratchDir dir;
    const std::string out = dir.File("piped");
    TBufFile f;
    BufOpenPipe(f, {"cp", "/dev/stdin", out});
    BufWrite(f, Rep('p', 3000));
    BufWriteLn(f, "; rm -rf $HOME");  // bytes for the program, never for a shell
    BufCloseWrite(f);
    EXPECT_EQ(ScratchDir::Read(out), Rep('p', 3000) + "; rm -rf $HOME\r\n");
}

TEST(BufOpenPipe, ReportsProgramsThatFailOrCannotStart) {
    TBufFile f;
    // Nothing is written: a write could meet the ended program first and fail with EPIPE.
    BufOpenPipe(f, {"false"});
    try {
        BufCloseWrite(f);
        FAIL() << "no error";
    } catch (const platform::InOutError& e) {
        EXPECT_EQ(e.file(), "false");
        EXPECT_NE(std::string(e.what()).find("exit status 1"), std::string::npos);
    }
    try {
        BufOpenPipe(f, {"no-such-program-of-the-suite"});
        FAIL() << "no error";
    } catch (const platform::InOutError& e) {
        EXPECT_EQ(e.code(), ENOENT);
    }
    BufOpenPipe(f, {"sh", "-c", "kill -TERM $$"});
    EXPECT_THROW(BufCloseWrite(f), platform::InOutError);
}

TEST(BufOpenPipe, WritingToAnEndedProgramRaisesEpipe) {
    TBufFile f;
    BufOpenPipe(f, {"true"});
    int code = 0;
    try {
        for (int i = 0; i < 100000; ++i) {
            BufWrite(f, Rep('d', 1024));
            BufFlush(f);
        }
    } catch (const platform::InOutError& e) {
        code = e.code();
    }
    EXPECT_EQ(code, EPIPE);
    // Closing still closes and reaps, and reports the lost data.
    EXPECT_THROW(BufCloseWrite(f), platform::InOutError);
    EXPECT_EQ(f.fd, -1);
    EXPECT_EQ(f.childPid, -1);
}

}  // namespace
}  // namespace common

namespace common {
namespace {

TEST(TBufFile, ClosesItselfWhenItGoesOutOfScope) {
    ScratchDir dir;
    const std::string file = dir.File("file"), piped = dir.File("piped");
    {
        TBufFile f;
        BufCreate(f, file);
        BufWrite(f, Rep('f', 3000));
    }
    EXPECT_EQ(ScratchDir::Read(file), Rep('f', 3000));
    {
        TBufFile f;
        BufOpenPipe(f, {"cp", "/dev/stdin", piped});
        BufWrite(f, "to the program");
    }
    // The program was waited for: its output is complete once the scope has ended.
    EXPECT_EQ(ScratchDir::Read(piped), "to the program");
    {
        TBufFile f;
        BufOpenPipe(f, {"false"});  // a failure at the end is not raised from a destructor
    }
    int fd = -1;
    {
        TBufFile reading;
        ASSERT_TRUE(BufOpenRead(reading, file));
        fd = reading.fd;
    }
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);  // the descriptor was closed
}

TEST(BufOpenRead, OnlyRegularFilesOpenAndAFifoDoesNotWait) {
    ScratchDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Should the open wait for a writer, this one comes after 10 s, so the test fails
    // instead of hanging.
    std::mutex m;
    std::condition_variable cv;
    bool returned = false;
    std::thread rescuer([&] {
        std::unique_lock<std::mutex> lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return returned; })) {
            const int fd = ::open(fifo.c_str(), O_RDWR);
            if (fd >= 0) ::close(fd);
        }
    });
    TBufFile f;
    const bool opened = BufOpenRead(f, fifo);
    {
        std::lock_guard<std::mutex> lock(m);
        returned = true;
    }
    cv.notify_one();
    rescuer.join();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(BufOpenRead(f, "/dev/null"));
    EXPECT_FALSE(BufOpenRead(f, dir.path().string()));
    std::filesystem::create_symlink(dir.Write("plain", "x"), dir.File("link"));
    EXPECT_TRUE(BufOpenRead(f, dir.File("link")));
}

}  // namespace
}  // namespace common
