// EPS scanning: the bounding-box values, the header scan and its messages, the PostScript
// part of DOS EPS files, and files that are no regular files.
#include "collavo/eps_file.h"
#include "collavo/tests/test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace collavo {
namespace {

using testing::Fixture;
using testing::RecordedMessages;
using testing::ScratchDir;
using testing::SmallEps;

// The reads share one string, and each call removes the token it looked at even when that token is
// not an integer. In " 0 0 595.3 842" the third read falls back to 100, yet the fourth still finds
// 842. Blanks separate values, commas and tabs do not: " 10\t20 30 40" yields the default 0 for
// the token "10\t20", then 30 and 40, and the last read meets an empty string and returns 200. A
// number too large for an int also gives the default.
TEST(ReadBBoxValue, CutsOneIntegerAtATime) {
    struct Case {
        std::string text;
        std::vector<int> values;  // four reads with defaults 0, 0, 100, 200
    };
    const Case cases[] = {
        {" 0 0 283 142", {0, 0, 283, 142}},     {"  10   20 30 40", {10, 20, 30, 40}},
        {" 10,20,30,40", {0, 0, 100, 200}},     {" (atend)", {0, 0, 100, 200}},
        {" 0 0 595.3 842", {0, 0, 100, 842}},   {" -10 -20 90 80", {-10, -20, 90, 80}},
        {" 10\t20 30 40", {0, 30, 40, 200}},    {"", {0, 0, 100, 200}},
        {" 1 2 99999999999 4", {1, 2, 100, 4}},
    };
    for (const Case& c : cases) {
        // A copy, because each read shortens the string it is given while the case is const and
        // still labels a failure below.
        std::string text = c.text;
        std::vector<int> got;
        for (const int def : {0, 0, 100, 200}) got.push_back(ReadBBoxValue(text, def));
        EXPECT_EQ(got, c.values) << c.text;
    }
}

struct HeaderCase {
    std::string name;
    std::string contents;
    bool result;
    std::uint8_t kind;
    // Expected results in centimetres, written as points / 28.35. The size is the upper right
    // corner minus the lower left, so 72 72 540 720 gives 468 by 648 points.
    SizeCm origin, size;
    int message;  // 0 none, 1 no PostScript, 2 no bounding box
};

// A file without PostScript makes the call return false. A PostScript file without a usable box
// still returns true, but reports message 2 and leaves size and origin as the caller set them. The
// key is matched with its exact case, so "%%Boundingbox" counts as no box.
TEST(ReadEpsHeader, ReadsTheBoundingBoxOrSaysWhyNot) {
    std::string lines100;
    for (int i = 2; i <= 100; ++i) lines100 += "% line\n";
    const HeaderCase cases[] = {
        {"line5.eps",
         "%!PS-Adobe-3.0 EPSF-3.0\n%a\n%b\n%c\n%%BoundingBox: 0 0 283 142\n",
         true,
         bkBoundingBox,
         {0, 0},
         {283 / 28.35, 142 / 28.35},
         0},
        {"letter.eps",
         SmallEps("%%BoundingBox: 72 72 540 720"),
         true,
         bkBoundingBox,
         {72 / 28.35, 72 / 28.35},
         {468 / 28.35, 648 / 28.35},
         0},
        {"negative.eps",
         SmallEps("%%BoundingBox: -10 -20 90 80"),
         true,
         bkBoundingBox,
         {-10 / 28.35, -20 / 28.35},
         {100 / 28.35, 100 / 28.35},
         0},
        // "(atend)": the box in the trailer; without one there is none.
        {"atend.eps",
         SmallEps("%%BoundingBox: (atend)") + "%%Trailer\n%%BoundingBox: 10 20 30 60\n%%EOF\n",
         true,
         bkBoundingBox,
         {10 / 28.35, 20 / 28.35},
         {20 / 28.35, 40 / 28.35},
         0},
        {"atend-none.eps",
         SmallEps("%%BoundingBox: (atend)"),
         true,
         bkStandard,
         {7, 7},
         {10, 10},
         2},
        // Only the high-resolution box: it serves, fractions and all.
        {"hires.eps",
         SmallEps("%%HiResBoundingBox: 1.5 2.5 30.25 40"),
         true,
         bkBoundingBox,
         {1.5 / 28.35, 2.5 / 28.35},
         {28.75 / 28.35, 37.5 / 28.35},
         0},
        // The integer box is the one declared first; the high-resolution one only stands in.
        {"both.eps",
         SmallEps("%%BoundingBox: 1 2 31 41\n%%HiResBoundingBox: 1.5 2.5 30.25 40"),
         true,
         bkBoundingBox,
         {1 / 28.35, 2 / 28.35},
         {30 / 28.35, 39 / 28.35},
         0},
        {"line100.eps",
         "%!PS\n" + lines100.substr(7) + "%%BoundingBox: 1 2 3 4\n",
         true,
         bkBoundingBox,
         {1 / 28.35, 2 / 28.35},
         {2 / 28.35, 2 / 28.35},
         0},
        {"line101.eps",
         "%!PS\n" + lines100 + "%%BoundingBox: 1 2 3 4\n",
         true,
         bkStandard,
         {7, 7},
         {10, 10},
         2},
        {"lower.eps", SmallEps("%%Boundingbox: 1 2 3 4"), true, bkStandard, {7, 7}, {10, 10}, 2},
        {"crlf.eps",
         "%!PS\r\n\r\n%%BoundingBox: 5 5 10 10\r\n",
         true,
         bkBoundingBox,
         {5 / 28.35, 5 / 28.35},
         {5 / 28.35, 5 / 28.35},
         0},
        {"empty.eps", "", false, bkStandard, {7, 7}, {10, 10}, 1},
        {"text.eps", "hello\n%%BoundingBox: 1 2 3 4\n", false, bkStandard, {7, 7}, {10, 10}, 1},
    };
    ScratchDir dir;
    for (const HeaderCase& c : cases) {
        const std::string file = dir.Write(c.name, c.contents);
        RecordedMessages messages;
        std::uint8_t kind = bkStandard;
        // Start values that differ from each other and from the boxes in the table, so the cases
        // expecting {7, 7} and {10, 10} show that nothing was written.
        SizeCm size{10, 10}, origin{7, 7};
        // Size comes before origin in this call, the reverse of HeaderCase. Both are SizeCm, so
        // swapping them would compile.
        EXPECT_EQ(ReadEpsHeader(file, kind, size, origin, messages), c.result) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_NEAR(origin.x, c.origin.x, 1e-9) << c.name;
        EXPECT_NEAR(origin.y, c.origin.y, 1e-9) << c.name;
        EXPECT_NEAR(size.x, c.size.x, 1e-9) << c.name;
        EXPECT_NEAR(size.y, c.size.y, 1e-9) << c.name;
        if (c.message == 0) {
            EXPECT_TRUE(messages.errors.empty()) << c.name;
        } else {
            // ASSERT rather than EXPECT, since errors[0] below needs an element; a failure here
            // ends the test and skips the remaining cases.
            ASSERT_EQ(messages.errors.size(), 1u) << c.name;
            EXPECT_EQ(messages.errors[0],
                      c.message == 1 ? NoPostScriptMessage(file) : NoBoundingBoxMessage(file));
        }
    }
}

// "595.3" is no integer, so that read returns its default, which is derived from the size passed
// in. With the lower left corner at 0 0, the fallback corner is also the resulting width. The
// height comes from the file as usual.
TEST(ReadEpsHeader, FallbackSizeFillsTheMissingCorner) {
    ScratchDir dir;
    const std::string file = dir.Write("a.eps", SmallEps("%%BoundingBox: 0 0 595.3 842"));
    RecordedMessages messages;
    std::uint8_t kind = bkStandard;
    SizeCm size{10, 10}, origin;
    ASSERT_TRUE(ReadEpsHeader(file, kind, size, origin, messages));
    EXPECT_NEAR(size.x, 284 / 28.35, 1e-9);  // 10 cm = 283.5 pt, to the even 284
    EXPECT_NEAR(size.y, 842 / 28.35, 1e-9);
}

TEST(ReadEpsHeader, MissingDirectoryAndFifoAreNotFound) {
    ScratchDir dir;
    const std::string fifo = dir.File("pipe.eps");
    // Without the FIFO in place the name would merely be missing, the same case as gone.eps.
    // Nothing ever writes to it, so a plain blocking open for reading would hang the test instead
    // of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {dir.File("gone.eps"), dir.path().string(), fifo}) {
        RecordedMessages messages;
        std::uint8_t kind = bkStandard;
        SizeCm size{10, 10}, origin;
        EXPECT_FALSE(ReadEpsHeader(name, kind, size, origin, messages)) << name;
        ASSERT_EQ(messages.errors.size(), 1u);
        EXPECT_EQ(messages.errors[0], EpsNotFoundMessage(name));
    }
}

// The file is never created, so the scan reports it as not found. EpsNotFoundMessage gets the full
// path and does the shortening itself: the directory must not appear whole, while the tail of the
// name must survive. How much is cut in between is left open.
TEST(ReadEpsHeader, LongNamesAreShortenedInMessages) {
    ScratchDir dir;
    const std::string file = dir.File("a-rather-long-file-name.eps");
    RecordedMessages messages;
    std::uint8_t kind = 0;
    SizeCm size, origin;
    ReadEpsHeader(file, kind, size, origin, messages);
    ASSERT_EQ(messages.errors.size(), 1u);
    const std::string& text = messages.errors[0];
    EXPECT_EQ(text, EpsNotFoundMessage(file));
    // rfind with position 0 can match at the very start only, so this is a prefix test.
    EXPECT_EQ(text.rfind("Datei ", 0), 0u);
    EXPECT_EQ(text.find(dir.path().string()), std::string::npos) << text;
    EXPECT_NE(text.find("file-name.eps nicht gefunden!"), std::string::npos) << text;
}

TEST(ReadEpsHeader, RealProducers) {
    struct Case {
        const char* fixture;
        SizeCm origin, size;
    };
    const Case cases[] = {
        {"manual-page1.eps", {0, 0}, {612 / 28.35, 792 / 28.35}},
        {"gnuplot-sine.eps", {50 / 28.35, 50 / 28.35}, {226 / 28.35, 141 / 28.35}},
        // The header of the PostScript section, not the bytes of the preview behind it.
        {"dos-binary-header.eps", {50 / 28.35, 50 / 28.35}, {226 / 28.35, 141 / 28.35}},
    };
    for (const Case& c : cases) {
        RecordedMessages messages;
        std::uint8_t kind = bkStandard;
        SizeCm size{10, 10}, origin;
        ASSERT_TRUE(ReadEpsHeader(Fixture(c.fixture), kind, size, origin, messages)) << c.fixture;
        EXPECT_TRUE(messages.errors.empty());
        EXPECT_EQ(kind, bkBoundingBox);
        EXPECT_NEAR(origin.x, c.origin.x, 1e-9) << c.fixture;
        EXPECT_NEAR(origin.y, c.origin.y, 1e-9) << c.fixture;
        EXPECT_NEAR(size.x, c.size.x, 1e-9) << c.fixture;
        EXPECT_NEAR(size.y, c.size.y, 1e-9) << c.fixture;
    }
}

// The fixture wraps the same bytes as gnuplot-sine.eps. Offset 30 is the length of the binary
// header, so the PostScript follows it directly, and Read must stop at the end of the section, not
// at the end of the file.
TEST(EpsFile, DosBinaryHeaderGivesOnlyThePostScriptSection) {
    EpsFile eps;
    ASSERT_TRUE(eps.Open(Fixture("dos-binary-header.eps")));
    EXPECT_TRUE(eps.DosBinary());
    const std::string plain = testing::ReadFile(Fixture("gnuplot-sine.eps"));
    EXPECT_EQ(eps.PostScriptOffset(), 30);
    std::string got;
    unsigned char block[1000];
    // Read returns the number of bytes delivered and 0 at the end. Appending exactly n bytes keeps
    // short blocks correct, including the last one.
    for (std::size_t n; (n = eps.Read(block, sizeof block)) > 0;)
        got.append(reinterpret_cast<const char*>(block), n);
    EXPECT_EQ(got, plain);
}

TEST(EpsFile, DosHeaderPointingPastTheEndGivesAnEmptySection) {
    ScratchDir dir;
    std::string head = "\xC5\xD0\xD3\xC6";
    // After the four signature bytes come a little-endian offset of 65535 and a length of 16, then
    // zeros up to 30 bytes. The lengths are spelled out because the data contains NUL bytes. With
    // "%!PS" appended the file has just 35 bytes, so the section starts beyond its end.
    head += std::string("\xFF\xFF\x00\x00\x10\x00\x00\x00", 8) + std::string(18, '\0');
    const std::string file = dir.Write("bad.eps", head + "%!PS\n");
    EpsFile eps;
    ASSERT_TRUE(eps.Open(file));
    EXPECT_EQ(eps.PostScriptLength(), 0);
    RecordedMessages messages;
    std::uint8_t kind = 0;
    SizeCm size, origin;
    // The "%!PS" at byte 30 lies outside the declared section and does not count, although opening
    // the file succeeded.
    EXPECT_FALSE(ReadEpsHeader(file, kind, size, origin, messages));
    EXPECT_EQ(messages.errors, std::vector<std::string>{NoPostScriptMessage(file)});
}

TEST(EpsFile, LinesEndAtCrLfFormFeedAndNul) {
    ScratchDir dir;
    // The explicit length 17 keeps the text behind the embedded NUL, where a plain C string would
    // end.
    const std::string file = dir.Write("l.eps", std::string("A\r\nB\rC\nD\fE\0F\r\n\n\nG", 17));
    EpsFile eps;
    ASSERT_TRUE(eps.Open(file));
    std::vector<std::string> lines;
    std::string line;
    // Seven lines and one read past the end, which must set the string to empty instead of leaving
    // "G" in it. The run of line ends after "F" yields no empty lines, so an empty result does not
    // stand for a blank line.
    for (int i = 0; i < 8; ++i) {
        eps.ReadLine(line);
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", ""}));
}

}  // namespace
}  // namespace collavo

namespace collavo {
namespace {

// Pins the exact texts shown to the user; the other tests compare against these same functions and
// would not notice a changed wording. A name this short, without a directory, passes through
// unshortened.
TEST(EpsMessages, Wording) {
    EXPECT_EQ(EpsNotFoundMessage("k.eps"), "Datei k.eps nicht gefunden!");
    EXPECT_EQ(NoPostScriptMessage("k.eps"), "Kein Postscript in k.eps");
    EXPECT_EQ(NoBoundingBoxMessage("k.eps"), "Keine Bounding Box in k.eps\nVerwende Standardgröße");
}

}  // namespace
}  // namespace collavo
