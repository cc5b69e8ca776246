/*
 * Checks print jobs byte by byte against expectations built from constants for the job's own lines
 * and literal text for the document's. The parameterised cases write an input to a temporary
 * directory, run WriteJob into a buffered output and compare the file on disk. Layout 0 puts the
 * document between kHead and kEnd; layout 1 also places up to two document pages on a sheet, each
 * between save and restore. The later tests cover number formatting, missing input, progress and
 * failing output. Wherever the output is read back it is closed first, since closing writes out
 * what is still buffered.
 */
#include "dorrith/print_job.h"

#include "common/core/win_sub.h"
#include "platform/io_error.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace dorrith::test {
namespace {

using Lines = std::vector<std::string>;

// Events of one job, recorded.
struct Events : JobEvents {
    void SetProgress(int percent) override { progress.push_back(percent); }
    void ShowError(const std::string& message, int x, int y) override {
        // Text and position go into one string, so that a single comparison checks both.
        errors.push_back(message + " @" + std::to_string(x) + "," + std::to_string(y));
    }
    std::vector<int> progress;
    Lines errors;
};

// PaperJobParams(21.0, 29.6) leaves a usable area of 20.0 by 28.6 cm; at 28.35 points per cm that
// is 567 by 810.81, rounded to 811. The longer side comes first in the box. The last line holds
// for duplex 0 only.
const Lines kHead = {
    "%!PS-Adobe",
    "%%Creator: Dorrith-Print-Utility",
    "%%BoundingBox: 0 0 811 567",
    "/psdict 120 dict def psdict begin",
    "/cm {28.35 mul} def",
    "[{<</Duplex false>> setpagedevice} stopped cleartomark",
};
// The order matters: bind ties newpage to the real showpage before showpage is emptied, so the
// document's showpage no longer ejects the sheet while the job's newpage still does. setpagedevice
// is disabled only after the head has used it, and its pop removes the dictionary it is given. The
// last line leaves the dictionary stack's depth under the save object, where kEndDicts expects it.
const Lines kTwoUpDefs = {
    "/newpage {showpage} bind def",
    "/copypage {} bind def /showpage {} bind def /erasepage {} bind def",
    "/setpagedevice {pop} bind def",
    "countdictstack save",
};
// The origin moves right by the usable width plus 0.5 cm and the axes turn by 90 degrees, so x
// runs up the paper. The save comes after that and before the half's own translate and scale, so a
// restore returns to the turned sheet, ready for the second half. The scale is 20.0 / 28.6 =
// 0.6993.
const Lines kSheet = {"%%Page: 1 1", "20.5 28.35 mul 0 translate 90 rotate", "save",
                      "0 0 translate", "0.6993 0.6993 scale"};
// Half of the usable 28.6 cm is 14.3, measured along the turned x axis. The page comment and the
// rotation belong to the sheet and are not repeated.
const Lines kSecondHalf = {"save", "14.3 28.35 mul 0 translate", "0.6993 0.6993 scale"};
// The last page's save keeps the depth of the dictionary stack, as the job's own does.
Lines Last(Lines lines) {
    // Only a line that is exactly "save" changes. The page opened this way is closed by
    // kRestoreNewpage, which needs the depth; the pages before it get a plain restore.
    for (std::string& l : lines) {
        if (l == "save") l = "countdictstack save";
    }
    return lines;
}
// Here "end" takes off the psdict begun in kHead, so it has to follow the two-up copy's final
// kRestore.
const Lines kEnd = {"end", "%%EOF"};
// Before each restore of the two-up copy: what the document left on the operand stack goes,
// and the dictionaries it began since the save are ended.
const std::string kDrop = "{count 0 eq {exit} if dup type /savetype eq {exit} if pop} loop";
// Runs with the save object on top and the saved depth below it. With a depth of 4 saved and 6
// dictionaries open, end runs twice, then 4 le 4 leaves the loop, and pop uncovers the save object
// for restore.
const std::string kEndDicts = "exch {countdictstack 1 index le {exit} if end} loop pop";
const Lines kRestore = {kDrop, kEndDicts, "restore"};
// The sheet is ejected after the restore, outside the page's own save.
const Lines kRestoreNewpage = {kDrop, kEndDicts, "restore", "newpage"};

// n counts sheets, not document pages: pages 3 and 4 share SheetHead(2).
Lines SheetHead(int n) {
    Lines l = kSheet;
    l[0] = "%%Page: " + std::to_string(n) + " " + std::to_string(n);
    return l;
}

// Lines of the job's own, each ended by CR LF.
std::string J(const Lines& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

using namespace std::string_literals;

// The name becomes part of the test's name and must be unique in its suite. Input and expected
// bytes are std::string because some cases hold zero bytes; such a literal needs the s suffix, or
// it would end at its first zero.
struct JobCase {
    const char* name;
    std::string input;  // the input file's bytes
    int layout;
    std::string expected;  // the job's bytes: J(...) for the job's lines, the document's as read
};

class WriteJobCases : public ::testing::TestWithParam<JobCase> {};

TEST_P(WriteJobCases, WritesTheExpectedBytes) {
    const JobCase& c = GetParam();
    TempDir dir;
    WriteFile(dir / "in.ps", c.input);
    common::TBufFile out;
    common::BufCreate(out, dir / "out.ps");
    JobParams params = PaperJobParams(21.0, 29.6);
    params.layout = c.layout;
    params.outputName = dir / "out.ps";
    Events events;
    EXPECT_EQ(WriteJob(dir / "in.ps", out, params, events), JobResult::Written);
    common::BufCloseWrite(out);
    EXPECT_EQ(ReadFile(dir / "out.ps"), c.expected);
    EXPECT_TRUE(events.errors.empty());
}

// With layout 0 the closing %%EOF of the document is dropped, as kEnd brings the job's own. It
// counts only at the start of a line: in BinaryDataPassesUnchanged a form feed stands before it,
// so it is copied as data, and the final zero byte after it is an unended line that gets CR LF. An
// empty file has no last line and gets no such end.
INSTANTIATE_TEST_SUITE_P(
    Straight, WriteJobCases,
    ::testing::Values(
        // The input's own header follows the job's head; every line keeps its own end, and
        // the last line, which has none, is ended before the job's "end".
        JobCase{"EachLineKeepsItsEnd", "%!PS-Adobe-3.0\nA\rB\r\nC", 0,
                J(kHead) + "%!PS-Adobe-3.0\nA\rB\r\nC\r\n" + J(kEnd)},
        JobCase{"BinaryDataPassesUnchanged", "%!PS\nbin \0\f\xFF\r\r\n\n\f%%EOF\n\0"s, 0,
                J(kHead) + "%!PS\nbin \0\f\xFF\r\r\n\n\f%%EOF\n\0\r\n"s + J(kEnd)},
        JobCase{"StopsAtEofAndDropsWhatFollows", "%!PS\nA\n%%EOF\n\x04garbage\n", 0,
                J(kHead) + "%!PS\nA\n" + J(kEnd)},
        JobCase{"EofInAnyCaseAfterAnyLineEnd", "A\r%%eOf\nB\n", 0, J(kHead) + "A\r" + J(kEnd)},
        JobCase{"EofOfAnEmbeddedDocumentIsNoEnd",
                "A\n%%BeginDocument: pic.eps\n%%Trailer\n%%EOF\n%%EndDocument\nB\n%%EOF\nC\n", 0,
                J(kHead) + "A\n%%BeginDocument: pic.eps\n%%Trailer\n%%EOF\n%%EndDocument\nB\n" +
                    J(kEnd)},
        JobCase{"PageCommentsPassUnchanged", "%%Page: 1 1\nx\n", 0,
                J(kHead) + "%%Page: 1 1\nx\n" + J(kEnd)},
        JobCase{"EmptyFile", "", 0, J(kHead) + J(kEnd)}),
    [](const auto& info) { return std::string(info.param.name); });

// Odd pages open a sheet and even pages take its second half, so page 3 of ThreePagesAndATrailer
// opens sheet 2 and is ejected alone. Without a page comment one newpage is still written, since
// the document's showpage does nothing. Lengths inside the inputs must match their data: "%%Page:
// 9 9" with its line feed is the 12 bytes BeginBinary announces, and the DOS EPS header gives the
// section's start as 0x1E, which is 12 header bytes plus 18 zeros, and its length as 0x1A, the 26
// bytes up to and including %%EOF and its line feed.
INSTANTIATE_TEST_SUITE_P(
    TwoUp, WriteJobCases,
    ::testing::Values(
        JobCase{"ThreePagesAndATrailer",
                "%!PS-Adobe-3.0\nprolog\n%%Page: 1 1\np1\n%%Page: 2 2\np2\n%%Page: 3 3\np3\n"
                "%%Trailer\nt1\n%%EOF\nafter\n",
                1,
                J(kHead) + J(kTwoUpDefs) + "%!PS-Adobe-3.0\nprolog\n" + J(SheetHead(1)) + "p1\n" +
                    J({"restore"}) + J(kSecondHalf) + "p2\n" + J({"restore", "newpage"}) +
                    J(Last(SheetHead(2))) + "p3\n" + J(kRestoreNewpage) + "%%Trailer\nt1\n" +
                    J(kRestore) + J(kEnd)},
        JobCase{
            "NoPageCommentIsAllProlog", "%!PS\nA\n%%EOF\n", 1,
            J(kHead) + J(kTwoUpDefs) + "%!PS\nA\n%%EOF\n" + J({"newpage"}) + J(kRestore) + J(kEnd)},
        JobCase{"SmallLetterPageCommentsAndEof",
                "pro\n%%page: 1 1\np1\n%%PaGe: 2 2\np2\n%%eof\nafter\n", 1,
                J(kHead) + J(kTwoUpDefs) + "pro\n" + J(SheetHead(1)) + "p1\n" + J({"restore"}) +
                    J(Last(kSecondHalf)) + "p2\n" + J(kRestoreNewpage) + J(kRestore) + J(kEnd)},
        // Four pages, no trailer, no %%EOF, every kind of line end: the data's end closes the
        // second sheet, and the last line, without an end, gets one before the job's lines.
        JobCase{"EvenPagesEndingWithTheData",
                "pro\r%%Page: 1 1\r\np1\r%%Page: 2 2\np2\n%%Page: 3 3\np3\0\f\n%%Page: 4 4\np4"s, 1,
                J(kHead) + J(kTwoUpDefs) + "pro\r" + J(SheetHead(1)) + "p1\r" + J({"restore"}) +
                    J(kSecondHalf) + "p2\n" + J({"restore", "newpage"}) + J(SheetHead(2)) +
                    "p3\0\f\n"s + J({"restore"}) + J(Last(kSecondHalf)) + "p4\r\n" +
                    J(kRestoreNewpage) + J(kRestore) + J(kEnd)},
        // Pages inside an embedded document belong to the page that embeds it.
        JobCase{"EmbeddedDocumentStaysOnItsPage",
                "pro\n%%Page: 1 1\n%%BeginDocument: x.ps\n%%Page: 1 1\n%%Trailer\n%%EOF\n"
                "%%EndDocument\n%%Trailer\nt\n",
                1,
                J(kHead) + J(kTwoUpDefs) + "pro\n" + J(Last(SheetHead(1))) +
                    "%%BeginDocument: x.ps\n%%Page: 1 1\n%%Trailer\n%%EOF\n%%EndDocument\n" +
                    J(kRestoreNewpage) + "%%Trailer\nt\n" + J(kRestore) + J(kEnd)},
        // An embedded document that lost its end line ends with its own %%EOF: the pages
        // after it are still pages of their own (they all went onto one sheet before).
        JobCase{"UnclosedEmbeddedDocumentEndsAtItsEof",
                "pro\n%%Page: 1 1\n%%BeginDocument: x.eps\n%%Page: 1 1\n%%EOF\n%%Page: 2 2\n"
                "p2\n%%Page: 3 3\np3\n%%Trailer\nt\n%%EOF\n",
                1,
                J(kHead) + J(kTwoUpDefs) + "pro\n" + J(SheetHead(1)) +
                    "%%BeginDocument: x.eps\n%%Page: 1 1\n%%EOF\n" + J({"restore"}) +
                    J(kSecondHalf) + "p2\n" + J({"restore", "newpage"}) + J(Last(SheetHead(2))) +
                    "p3\n" + J(kRestoreNewpage) + "%%Trailer\nt\n" + J(kRestore) + J(kEnd)},
        // A page comment inside binary data is data; the data's bytes pass unchanged.
        JobCase{"PageCommentInsideBinaryData",
                "pro\n%%Page: 1 1\n%%BeginBinary: 12\n%%Page: 9 9\n%%EndBinary\n%%Page: 2 2\n"
                "p2\n",
                1,
                J(kHead) + J(kTwoUpDefs) + "pro\n" + J(SheetHead(1)) +
                    "%%BeginBinary: 12\n%%Page: 9 9\n%%EndBinary\n" + J({"restore"}) +
                    J(Last(kSecondHalf)) + "p2\n" + J(kRestoreNewpage) + J(kRestore) + J(kEnd)},
        // A DOS EPS file is copied from its PostScript section only.
        JobCase{"DosEpsHeaderIsNotCopied",
                "\xC5\xD0\xD3\xC6\x1E\0\0\0\x1A\0\0\0"s + std::string(18, '\0') +
                    "%!PS\n%%Page: 1 1\np1\n%%EOF\n" + "\x89PNG",
                1,
                J(kHead) + J(kTwoUpDefs) + "%!PS\n" + J(Last(SheetHead(1))) + "p1\n" +
                    J(kRestoreNewpage) + J(kRestore) + J(kEnd)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteJob, DuplexLineAndPaperNumbersUseAPointWhateverTheLocale) {
    TempDir dir;
    WriteFile(dir / "in.ps", "pro\n%%Page: 1 1\np1\n%%Page: 2 2\np2\n");
    common::SetDecimalChar(',');
    common::TBufFile out;
    common::BufCreate(out, dir / "out.ps");
    JobParams params = PaperJobParams(21.0, 29.6);
    params.layout = 1;
    params.duplex = 1;
    Events events;
    WriteJob(dir / "in.ps", out, params, events);
    common::BufCloseWrite(out);
    // The decimal character is shared state, so it is set back before the first assertion that can
    // leave the test early.
    common::SetDecimalChar('.');
    const Lines lines = JobLines(ReadFile(dir / "out.ps"));
    // The indices below count 6 head lines, 4 two-up lines and one prolog line, which puts the
    // sheet's page comment at 11 and the second half's translate at 19.
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines[2], "%%BoundingBox: 0 0 811 567");
    EXPECT_EQ(lines[5], "[{<</Duplex true /Tumble false>> setpagedevice} stopped cleartomark");
    EXPECT_EQ(lines[11], "%%Page: 1 1");
    EXPECT_EQ(lines[12], "20.5 28.35 mul 0 translate 90 rotate");
    EXPECT_EQ(lines[15], "0.6993 0.6993 scale");
    EXPECT_EQ(lines[19], "14.3 28.35 mul 0 translate");
}

TEST(WriteJob, OtherPaperSizes) {
    // Letter: 21.59 x 27.94 cm; A3 29.7 x 42.0 cm.
    JobParams letter = PaperJobParams(21.59, 27.94);
    // Usable sizes are the paper's less 1 cm: 20.59 + 0.5 gives 21.1, 26.94 / 2 gives 13.5, and
    // 20.59 / 26.94 gives the scale 0.7643.
    EXPECT_EQ(PsReal(letter.usableWidth + 0.5, 4, 1), "21.1");
    EXPECT_EQ(PsReal(letter.usableHeight / 2, 4, 1), "13.5");
    EXPECT_EQ(PsReal(letter.scale, 6, 4), "0.7643");
    JobParams a3 = PaperJobParams(29.7, 42.0);
    EXPECT_EQ(common::RoundHalfEven(a3.usableHeight * kPointsPerCm), 1162);
    EXPECT_EQ(common::RoundHalfEven(a3.usableWidth * kPointsPerCm), 814);
}

TEST(PsReal, FieldWidthAndDecimals) {
    EXPECT_EQ(PsReal(20.5, 4, 1), "20.5");
    EXPECT_EQ(PsReal(9.5, 4, 1), " 9.5");
    EXPECT_EQ(PsReal(0.6993, 6, 4), "0.6993");
    EXPECT_EQ(PsReal(20.0 / 28.6, 6, 4), "0.6993");
    // The width is a minimum: shorter numbers are padded on the left, and a longer one is not cut.
    EXPECT_EQ(PsReal(123.456, 2, 1), "123.5");
    EXPECT_EQ(PsReal(-1.25, 6, 2), " -1.25");
}

// The job stays well formed without input: the two-up copy still closes its outer save with
// kRestore, but writes no newpage, so no blank sheet is ejected.
TEST(WriteJob, MissingInputGivesAJobWithoutPagesAndAMessageAtTheWindow) {
    TempDir dir;
    for (int layout : {0, 1}) {
        common::TBufFile out;
        common::BufCreate(out, dir / "out.ps");
        JobParams params = PaperJobParams(21.0, 29.6);
        params.layout = layout;
        params.messageX = 150;
        params.messageY = 250;
        Events events;
        EXPECT_EQ(WriteJob(dir / "straße.ps", out, params, events), JobResult::InputMissing);
        common::BufCloseWrite(out);
        const std::string upperDir = UpperCaseFileName(dir.path().string());
        EXPECT_EQ(events.errors, Lines{upperDir + "/STRASSE.PS nicht gefunden! @150,250"});
        const std::string expected =
            layout == 0 ? J(kHead) + J(kEnd) : J(kHead) + J(kTwoUpDefs) + J(kRestore) + J(kEnd);
        EXPECT_EQ(ReadFile(dir / "out.ps"), expected);
    }
}

TEST(WriteJob, ProgressRisesPerBlockToAHundred) {
    TempDir dir;
    std::string input;
    for (int i = 0; i < 500; ++i) input += "line " + std::to_string(i) + " of the document\n";
    WriteFile(dir / "in.ps", input);
    WriteFile(dir / "empty.ps", "");
    for (const char* name : {"in.ps", "empty.ps"}) {
        for (int layout : {0, 1}) {
            common::TBufFile out;
            common::BufCreate(out, dir / "out.ps");
            JobParams params;
            params.layout = layout;
            Events events;
            EXPECT_EQ(WriteJob(dir / name, out, params, events), JobResult::Written);
            common::BufCloseWrite(out);
            ASSERT_FALSE(events.progress.empty());
            // An empty file has no block to report, yet its progress must also end at 100.
            EXPECT_EQ(events.progress.back(), 100) << name;
            for (std::size_t i = 1; i < events.progress.size(); ++i) {
                EXPECT_LT(events.progress[i - 1], events.progress[i]);
            }
            if (std::string(name) == "in.ps") {
                // 12 KB in 1024-byte blocks: one value per block, not one per line.
                EXPECT_EQ(events.progress.size(), (input.size() + 1023) / 1024);
            }
        }
    }
}

TEST(WriteJob, UnusableOutputFailsAtTheFirstFlushWithNothingRead) {
    TempDir dir;
    WriteFile(dir / "in.ps", "%!PS\n");
    common::TBufFile out;
    // This device can be opened but refuses writes for lack of space, so the job fails when its
    // head is flushed, before an input block is reported.
    common::BufOpenDevice(out, "/dev/full");
    JobParams params;
    params.outputName = "LPT2";
    // Set to show that it is not used here: a write error is reported at -1,-1, unlike a missing
    // input.
    params.messageX = 10;
    Events events;
    EXPECT_EQ(WriteJob(dir / "in.ps", out, params, events), JobResult::WriteFailed);
    EXPECT_EQ(events.errors, Lines{"Fehler beim Schreiben nach LPT2 @-1,-1"});
    EXPECT_TRUE(events.progress.empty());
    // The head that could not be written is still waiting; closing fails too but closes.
    EXPECT_THROW(common::BufCloseWrite(out), platform::InOutError);
    EXPECT_EQ(out.fd, -1);
}

TEST(WriteJob, WriteErrorWhileCopyingEndsTheJobInBothLayouts) {
    TempDir dir;
    std::string input = "%!PS\n";
    // The loop makes about 470 KB, far more than dd takes and a pipe normally buffers, so the job
    // cannot finish before its reader is gone.
    for (int i = 0; i < 4000; ++i) {
        input += "%%Page: " + std::to_string(i) + " " + std::to_string(i) + "\n";
        input += std::string(100, 'x') + "\n";
    }
    WriteFile(dir / "in.ps", input);
    for (int layout : {0, 1}) {
        common::TBufFile out;
        // Takes the head and then goes away: every later write fails.
        common::BufOpenPipe(out, {"dd", "bs=1000", "count=2", "of=/dev/null", "status=none"});
        JobParams params;
        params.layout = layout;
        params.outputName = "LPT1";
        Events events;
        EXPECT_EQ(WriteJob(dir / "in.ps", out, params, events), JobResult::WriteFailed);
        EXPECT_EQ(events.errors, Lines{"Fehler beim Schreiben nach LPT1 @-1,-1"});
        EXPECT_FALSE(events.progress.empty());
        EXPECT_LT(events.progress.back(), 100);
        // Data still in the buffer can no longer be written, so closing may throw; the test
        // accepts either outcome.
        try {
            common::BufCloseWrite(out);
        } catch (const platform::InOutError&) {
        }
    }
}

TEST(Messages, NamesInCapitals) {
    EXPECT_EQ(NotFoundMessage("brief.ps"), "BRIEF.PS nicht gefunden!");
    EXPECT_EQ(NotFoundMessage(" a.ps"), " A.PS nicht gefunden!");
    EXPECT_EQ(WriteErrorMessage("/tmp/x.ps"), "Fehler beim Schreiben nach /tmp/x.ps");
    EXPECT_EQ(UpperCaseFileName("straße/größe ÿ.ps"), "STRASSE/GRÖSSE Ÿ.PS");
    // The division sign lies among the small letters of Latin-1 but is no letter, so it must stay
    // as it is.
    EXPECT_EQ(UpperCaseFileName("äöü÷"), "ÄÖÜ÷");
    // Bytes that are no UTF-8 are a DOS name: the DOS capitals.
    EXPECT_EQ(UpperCaseFileName("gr\x94\xe1"
                                "e"),
              "GR\x99SSE");
}

}  // namespace
}  // namespace dorrith::test
