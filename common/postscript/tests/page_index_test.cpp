/*
 * Builds small PostScript documents in memory, indexes them and compares the ranges, values and
 * verdicts with what the text should give. Ranges are mostly checked by cutting their bytes back
 * out of the document, so the expected values are readable text and not counted offsets. Two
 * tables of cases drive the parameterised tests: one for bytes that must not be read as comments,
 * one for the sentence that says why a document cannot be rendered page by page. The file reader
 * is then held to the in-memory index, which serves as its reference for a range of chunk sizes.
 */
#include "common/postscript/page_index.h"

#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <system_error>

namespace common::postscript {
namespace {

using namespace std::string_literals;

// Ranges are file offsets, so `doc` must be the whole file, for a DOS EPS too, and not just its
// PostScript section. An empty range inside the document gives an empty string.
std::string Text(const std::string& doc, ByteRange r) {
    return doc.substr(r.begin, r.size());
}

std::vector<std::string> Labels(const DocumentIndex& index) {
    std::vector<std::string> labels;
    for (const PageEntry& p : index.pages) labels.push_back(p.label);
    return labels;
}

// The values here are tied to the page constants below: "%%Pages: 3" must match their number, or
// the document is no longer page by page, and the "US Letter" media entry is the one the first
// page names.
const std::string kHeader =
    "%!PS-Adobe-3.0\n%%Creator: test\n%%Pages: 3\n%%PageOrder: Ascend\n"
    "%%BoundingBox: 0 0 595 842\n%%HiResBoundingBox: 0 0 595.28 841.89\n"
    "%%Orientation: Portrait\n%%DocumentMedia: A4 595 842 0 () ()\n%%+ (US Letter) 612 792 0 "
    "() ()\n%%EndComments\n";
const std::string kProlog = "%%BeginProlog\n/p {showpage} def\n%%EndProlog\n";
const std::string kSetup = "%%BeginSetup\n/Times-Roman findfont 12 scalefont setfont\n%%EndSetup\n";
const std::string kPage1 =
    "%%Page: i 1\n%%PageBoundingBox: 10 20 30 40\n%%PageMedia: (US Letter)\n72 72 moveto (a) show "
    "p\n";
const std::string kPage2 = "%%Page: (ii b) 2\n%%PageOrientation: Landscape\n(b) show p\n";
const std::string kPage3 = "%%Page: 3 3\n(c) show p\n";
const std::string kTrailer = "%%Trailer\n%%EOF\n";
// Joined without separators, so each part has to end with its own line end. The parts must stay
// defined above this line, since constants of one source file that are built at run time are
// initialised in the order they are written.
const std::string kDoc = kHeader + kProlog + kSetup + kPage1 + kPage2 + kPage3 + kTrailer;

TEST(IndexDocument, ReadsTheSectionsAndValuesOfAStructuredDocument) {
    const DocumentIndex index = IndexDocument(kDoc);
    EXPECT_EQ(Text(kDoc, index.header), kHeader);
    EXPECT_EQ(Text(kDoc, index.prolog), kProlog);
    EXPECT_EQ(Text(kDoc, index.setup), kSetup);
    // An assertion that stops the test, because the lines below index into the vector; the same
    // holds for the media entries further down.
    ASSERT_EQ(index.pages.size(), 3u);
    EXPECT_EQ(Text(kDoc, index.pages[0].range), kPage1);
    EXPECT_EQ(Text(kDoc, index.pages[1].range), kPage2);
    EXPECT_EQ(Text(kDoc, index.pages[2].range), kPage3);
    EXPECT_EQ(Text(kDoc, index.trailer), kTrailer);
    EXPECT_EQ(Text(kDoc, index.endComment), "%%EOF\n");
    // The second label is written "(ii b)" in the document: the parentheses go, the blank inside
    // them stays, and the 2 after them is still read as the ordinal.
    EXPECT_EQ(Labels(index), (std::vector<std::string>{"i", "ii b", "3"}));
    EXPECT_EQ(index.pages[1].ordinal, 2);
    EXPECT_TRUE(index.pages[0].boundingBox.valid);
    EXPECT_EQ(index.pages[0].boundingBox.ury, 40);
    EXPECT_EQ(index.pages[0].media, "US Letter");
    EXPECT_EQ(index.pages[1].orientation, Orientation::Landscape);
    EXPECT_FALSE(index.pages[1].boundingBox.valid);
    EXPECT_EQ(index.declaredPages, 3);
    EXPECT_EQ(index.order, PageOrder::Ascend);
    EXPECT_EQ(index.boundingBox.urx, 595);
    EXPECT_DOUBLE_EQ(index.hiResBoundingBox.ury, 841.89);
    EXPECT_EQ(index.orientation, Orientation::Portrait);
    ASSERT_EQ(index.media.size(), 2u);
    EXPECT_EQ(index.media[1].name, "US Letter");
    EXPECT_EQ(index.media[1].width, 612);
    EXPECT_EQ(index.postScript, (ByteRange{0, kDoc.size()}));
    EXPECT_FALSE(index.dosEps);
    EXPECT_FALSE(index.eps);
    EXPECT_TRUE(index.binarySections.empty());
    EXPECT_TRUE(index.pageByPage) << index.whyNot;
    EXPECT_EQ(index.whyNot, "");
}

// LF is covered by the test above, so only the other two ends are tried. The shared document holds
// no CR of its own, which is why replacing each LF gives exactly one kind of end throughout.
TEST(IndexDocument, EveryKindOfLineEndGivesTheSameStructure) {
    for (const char* end : {"\r\n", "\r"}) {
        std::string doc;
        for (char c : kDoc) {
            if (c == '\n') {
                doc += end;
            } else {
                doc += c;
            }
        }
        const DocumentIndex index = IndexDocument(doc);
        EXPECT_EQ(Labels(index), (std::vector<std::string>{"i", "ii b", "3"}));
        EXPECT_EQ(Text(doc, index.pages[2].range), "%%Page: 3 3"s + end + "(c) show p" + end);
        EXPECT_TRUE(index.pageByPage) << index.whyNot;
        EXPECT_EQ(index.media.size(), 2u);
    }
}

// Page 1 names its box twice: the "(atend)" line is passed over and the later "1 2 3 4" counts, so
// urx is 3. The document's own values are found after "%%Trailer" in the same way, and the 2 pages
// declared there agree with the 2 found, which keeps the document page by page.
TEST(IndexDocument, ValuesGivenAtTheEndComeFromTheTrailer) {
    const std::string doc =
        "%!PS-Adobe-3.0 EPSF-3.0\n%%Pages: (atend)\n%%BoundingBox: (atend)\n%%Orientation: "
        "(atend)\n%%EndComments\n%%Page: 1 1\n%%PageBoundingBox: (atend)\np\n%%PageTrailer\n"
        "%%PageBoundingBox: 1 2 3 4\n%%Page: 2 2\np\n%%Trailer\n%%Pages: 2\n%%BoundingBox: 5 6 "
        "7 8\n%%Orientation: Landscape\n%%EOF\n";
    const DocumentIndex index = IndexDocument(doc);
    EXPECT_TRUE(index.eps);
    EXPECT_EQ(index.declaredPages, 2);
    EXPECT_EQ(index.boundingBox.llx, 5);
    EXPECT_TRUE(index.boundingBox.valid);
    EXPECT_EQ(index.orientation, Orientation::Landscape);
    ASSERT_EQ(index.pages.size(), 2u);
    EXPECT_EQ(index.pages[0].boundingBox.urx, 3);
    EXPECT_TRUE(index.pageByPage) << index.whyNot;
}

// Bytes inside binary sections and embedded documents are never read as comments.
struct SkipCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::string doc;
    std::vector<std::string> labels;
    // In file order, without the begin and end lines of a section. A nested embedded document adds
    // no entry of its own; its lines are part of the outer one's text.
    std::vector<std::string> skipped;  // the texts of binarySections
};

class Skipping : public ::testing::TestWithParam<SkipCase> {};

TEST_P(Skipping, FindsThePagesOutsideTheSkippedBytes) {
    const SkipCase& c = GetParam();
    const DocumentIndex index = IndexDocument(c.doc);
    EXPECT_EQ(Labels(index), c.labels);
    std::vector<std::string> skipped;
    for (const ByteRange& r : index.binarySections) skipped.push_back(Text(c.doc, r));
    EXPECT_EQ(skipped, c.skipped);
    // The ranges cover the PostScript section without a gap.
    std::uint64_t at = index.header.begin;
    // `at` carries the end of one range to the begin of the next, so a gap or an overlap fails at
    // the range where it starts. Sections the document lacks must still be placed, as empty ranges
    // at the right offset.
    for (ByteRange r : {index.header, index.prolog, index.setup}) {
        EXPECT_EQ(r.begin, at);
        at = r.end;
    }
    for (const PageEntry& p : index.pages) {
        EXPECT_EQ(p.range.begin, at);
        at = p.range.end;
    }
    EXPECT_EQ(index.trailer.begin, at);
    // Holds because no case in the table is a DOS EPS, so the PostScript section is the whole
    // string. A document without a trailer needs an empty one at its very end to pass.
    EXPECT_EQ(index.trailer.end, c.doc.size());
}

// Counts must be worked out again when a text changes. In BinaryBytes, 14 is "x" with its LF (2)
// plus "%%Page: 9 9" with its LF (12); the blank line after that is ordinary page content. In
// EndDocumentInsideBinaryData, 15 is "%%EndDocument" with its LF (14) plus one more LF. In
// UnclosedEmbeddedDocumentEndsAtItsEof the only end line pairs with the inner document b, and the
// first "%%EOF" belongs to b as well, so the outer document ends at the second one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Skipping,
    ::testing::Values(
        SkipCase{"BinaryBytes",
                 "%!PS\n%%Page: 1 1\n%%BeginBinary: 14\nx\n%%Page: 9 9\n\n%%EndBinary\n"
                 "%%Page: 2 2\n",
                 {"1", "2"},
                 {"x\n%%Page: 9 9\n"}},
        // A count that ends inside a line takes the rest of that line, CR LF included.
        SkipCase{"CountEndsInsideALine",
                 "%!PS\n%%Page: 1 1\n%%BeginData: 3 Binary Bytes\r\nabcdef\r\n%%Page: 2 2\n",
                 {"1", "2"},
                 {"abcdef\r\n"}},
        SkipCase{"DataCountedInLines",
                 "%!PS\n%%Page: 1 1\n%%BeginData: 2 Hex Lines\n%%Page: 8 8\r%%Page: 9 9\r\n"
                 "%%EndData\n%%Page: 2 2\n",
                 {"1", "2"},
                 {"%%Page: 8 8\r%%Page: 9 9\r\n"}},
        SkipCase{"CountThatIsNoNumberSkipsNothing",
                 "%!PS\n%%Page: 1 1\n%%BeginData: many\n%%Page: 2 2\n",
                 {"1", "2"},
                 {}},
        SkipCase{"CountPastTheEndTakesTheRest",
                 "%!PS\n%%Page: 1 1\n%%BeginBinary: 999\n%%Page: 2 2\n",
                 {"1"},
                 {"%%Page: 2 2\n"}},
        SkipCase{"EmbeddedDocumentsNested",
                 "%!PS\n%%Page: 1 1\n%%BeginDocument: a.eps\n%%Page: x 1\n%%BeginDocument: b\n"
                 "%%EndDocument\n%%Trailer\n%%EOF\n%%EndDocument\n%%Page: 2 2\n%%Trailer\n",
                 {"1", "2"},
                 {"%%Page: x 1\n%%BeginDocument: b\n%%EndDocument\n%%Trailer\n%%EOF\n"}},
        // An embedded document whose end line is lost ends with its own %%EOF, so the pages
        // after it are still pages.
        SkipCase{"UnclosedEmbeddedDocumentEndsAtItsEof",
                 "%!PS\n%%Page: 1 1\n%%BeginDocument: a.eps\n%%Page: x 1\n%%BeginDocument: b\n"
                 "%%EOF\n%%EndDocument\n%%EOF\n%%Page: 2 2\n%%Page: 3 3\n",
                 {"1", "2", "3"},
                 {"%%Page: x 1\n%%BeginDocument: b\n%%EOF\n%%EndDocument\n%%EOF\n"}},
        SkipCase{"UnclosedEmbeddedDocumentWithoutEofIsNone",
                 "%!PS\n%%Page: 1 1\n%%BeginDocument: a.eps\n%%Page: 2 2\n%%Page: 3 3\n",
                 {"1", "2", "3"},
                 {}},
        // An end line inside binary data ends nothing.
        SkipCase{"EndDocumentInsideBinaryData",
                 "%!PS\n%%Page: 1 1\n%%BeginDocument: a\n%%BeginBinary: 15\n%%EndDocument\n\n"
                 "%%EndBinary\n%%EndDocument\n%%Page: 2 2\n",
                 {"1", "2"},
                 {"%%BeginBinary: 15\n%%EndDocument\n\n%%EndBinary\n"}},
        SkipCase{"StrayEndDocument", "%!PS\n%%EndDocument\n%%Page: 1 1\n", {"1"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IndexDocument, ReadsADosEpsThroughItsPostScriptSection) {
    const std::string ps =
        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 1 2 3 4\n%%EndComments\n%%Page: 1 1\nshowpage\n"
        "%%EOF\n";
    // The header comes to 30 bytes: these 4, six 32-bit numbers (24) and the two FF bytes. That is
    // why the PostScript offset written below is 30 and the preview's is 30 plus the size of `ps`.
    std::string file = "\xC5\xD0\xD3\xC6"s;
    // Writes the lowest byte first whatever the byte order of the machine: 30 becomes 1E 00 00 00.
    auto le32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const std::string preview(40, '\x89');
    le32(30);
    le32(static_cast<std::uint32_t>(ps.size()));
    le32(0);
    le32(0);
    le32(static_cast<std::uint32_t>(30 + ps.size()));
    le32(static_cast<std::uint32_t>(preview.size()));
    file += "\xFF\xFF"s;
    file += ps + preview;
    const DocumentIndex index = IndexDocument(file);
    EXPECT_TRUE(index.dosEps);
    EXPECT_TRUE(index.eps);
    EXPECT_EQ(index.postScript, (ByteRange{30, 30 + ps.size()}));
    EXPECT_EQ(index.boundingBox.urx, 3);
    ASSERT_EQ(index.pages.size(), 1u);
    // There is no "%%Trailer", so the trailer begins at "%%EOF" and the page stops just before it.
    EXPECT_EQ(Text(file, index.pages[0].range), "%%Page: 1 1\nshowpage\n");
    EXPECT_EQ(index.trailer.end, 30 + ps.size());
    EXPECT_TRUE(index.pageByPage) << index.whyNot;
    std::string cut;
    WritePageSelection(file, index, {0}, [&](std::string_view s) { cut += s; });
    // Choosing the only page gives back the PostScript section byte for byte; neither the binary
    // header nor the preview behind the section may reach the sink.
    EXPECT_EQ(cut, ps);

    // A header that points outside the file.
    std::string broken = file.substr(0, 30);
    // Changes the low byte of the PostScript offset from 30 to 127, past the end of a file cut to
    // its 30 header bytes. The first four bytes are untouched, so the file still counts as a DOS
    // EPS, only with an empty section.
    broken[4] = '\x7F';
    const DocumentIndex bad = IndexDocument(broken);
    EXPECT_TRUE(bad.dosEps);
    EXPECT_TRUE(bad.postScript.empty());
    EXPECT_FALSE(bad.pageByPage);
    EXPECT_EQ(bad.whyNot, "The DOS EPS header points to no PostScript in the file.");
}

struct JudgeCase {
    const char* name;
    std::string doc;
    // Compared as a whole sentence, so a change to the wording shown to the user has to be made
    // here too.
    std::string whyNot;  // empty: renders page by page
};

class PageByPage : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(PageByPage, SaysWhetherAndWhyNot) {
    const JudgeCase& c = GetParam();
    const DocumentIndex index = IndexDocument(c.doc);
    EXPECT_EQ(index.whyNot, c.whyNot);
    EXPECT_EQ(index.pageByPage, c.whyNot.empty());
}

// Renders page by page as it stands, with only a first line before it, so a case built on it fails
// for the one thing it adds.
const std::string kTwoPages = "%%Page: 1 1\np\n%%Page: 2 2\np\n";

// PagesOutOfOrder compares the ordinals (2, then 1), not the labels. Pages without an ordinal
// store 0 and must be left out of that comparison, or the second 0 would count as not rising. In
// EofInTheMiddle the first "%%EOF" is at fault, not the one at the end. A line holding only the
// byte 04 after the end comment passes as blank. In the last case the 12 data bytes are exactly
// one page line, so 2 pages are counted and not 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageByPage,
    ::testing::Values(
        JudgeCase{"Structured", kDoc, ""},
        JudgeCase{"NoPages", "%!PS\nshowpage\n", "The document has no page comments (%%Page:)."},
        JudgeCase{"WrongPageCount", "%!PS\n%%Pages: 3\n" + kTwoPages,
                  "The document says it has 3 pages (%%Pages:), but 2 page comments were found."},
        JudgeCase{"PagesOutOfOrder", "%!PS\n%%Page: 1 2\np\n%%Page: 2 1\np\n",
                  "The pages are out of order: page 2 has the ordinal 1 after 2 (%%Page:)."},
        JudgeCase{"OrdinalsLeftOutAreNoFault", "%!PS\n%%Page: a\np\n%%Page: b\np\n", ""},
        JudgeCase{"SpecialOrder", "%!PS\n%%PageOrder: Special\n" + kTwoPages,
                  "The document says its pages must be kept in sequence (%%PageOrder: Special)."},
        JudgeCase{"EofInTheMiddle", "%!PS\n%%Page: 1 1\np\n%%EOF\n%%Page: 2 2\np\n%%EOF\n",
                  "An end comment (%%EOF) comes before the end of the last page."},
        JudgeCase{"TrailerInTheMiddle",
                  "%!PS\n%%Page: 1 1\np\n%%Trailer\n%%Page: 2 2\np\n%%Trailer\n",
                  "A trailer comment (%%Trailer) comes before the last page."},
        JudgeCase{"DocumentGoesOnAfterItsEnd", "%!PS\n" + kTwoPages + "%%EOF\nshowpage\n",
                  "The document goes on after its end comment (%%EOF)."},
        JudgeCase{"BlankAndCommentsAfterTheEndAreNoFault",
                  "%!PS\n" + kTwoPages + "%%EOF\n\x04\n% done\n\n", ""},
        JudgeCase{"SetupAmongThePages",
                  "%!PS\n%%Page: 1 1\np\n%%BeginSetup\nx\n%%EndSetup\n%%Page: 2 2\np\n",
                  "The prolog or setup goes on among the pages (%%BeginSetup after the first "
                  "page)."},
        JudgeCase{"SetupNotEnded", "%!PS\n%%BeginSetup\nx\n" + kTwoPages,
                  "The setup (%%BeginSetup) does not end before the first page."},
        JudgeCase{"PrologNotEnded", "%!PS\n%%BeginProlog\nx\n" + kTwoPages,
                  "The prolog (%%BeginProlog) does not end before the first page."},
        JudgeCase{"PageCommentInBinaryDataCountsNot",
                  "%!PS\n%%Pages: 2\n%%Page: 1 1\n%%BeginData: 12\n%%Page: 9 9\n%%EndData\n"
                  "%%Page: 2 2\n",
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IndexDocument, BoxesAndMediaOfFourFiniteNumbers) {
    // A leading plus sign and an exponent are accepted, and tabs separate as blanks do. "842x"
    // shows that a number must be used up to its last character, and the inf and nan rows that a
    // value a C number parser would accept is still refused when it is not finite.
    const struct {
        const char* value;
        bool valid;
    } cases[] = {{"0 0 595 842", true},   {"-1.5 +2 3e2 4.25", true}, {"0 0 595", false},
                 {"0 0 595 842x", false}, {"0 0 inf 842", false},     {"0 0 nan 1", false},
                 {"0,0,595,842", false},  {"\t0\t0\t1\t1", true}};
    for (const auto& c : cases) {
        const std::string doc = "%!PS\n%%BoundingBox: "s + c.value + "\n";
        EXPECT_EQ(IndexDocument(doc).boundingBox.valid, c.valid) << c.value;
    }
    // The "%%+" line continues the media list. An entry whose sizes are no numbers is kept with
    // its name and a width of 0, so a page can still refer to it.
    const DocumentIndex index =
        IndexDocument("%!PS\n%%DocumentMedia: (My paper) 500 700.5 0 () ()\n%%+ Plain x y\n");
    ASSERT_EQ(index.media.size(), 2u);
    EXPECT_EQ(index.media[0].name, "My paper");
    EXPECT_EQ(index.media[0].height, 700.5);
    EXPECT_EQ(index.media[1].name, "Plain");
    EXPECT_EQ(index.media[1].width, 0);
}

// The same bytes are indexed twice: with the default options "%%page:" is an ordinary comment and
// no page is found; with ignoreCase both spellings begin a page and "%%eof" ends the document.
TEST(IndexDocument, KeywordsInAnyCaseOnlyWhenAsked) {
    const std::string doc = "%!PS\n%%page: 1 1\np\n%%PAGE: 2 2\np\n%%eof\n";
    EXPECT_TRUE(IndexDocument(doc).pages.empty());
    const DocumentIndex index = IndexDocument(doc, IndexOptions{.ignoreCase = true});
    EXPECT_EQ(Labels(index), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Text(doc, index.endComment), "%%eof\n");
}

TEST(WritePageSelection, WritesTheChosenPagesBetweenSetupAndTrailer) {
    const DocumentIndex index = IndexDocument(kDoc);
    std::string out;
    // The document has indices 0 to 2, so 7 and -1 are dropped without an error, and page 3 comes
    // before page 1 because the order asked for is kept.
    WritePageSelection(kDoc, index, {2, 0, 7, -1}, [&](std::string_view s) { out += s; });
    EXPECT_EQ(out, kHeader + kProlog + kSetup + kPage3 + kPage1 + kTrailer);

    // The last page of a file without a final line end gets one before what follows it.
    const std::string open = "%!PS\n%%Page: 1 1\na\n%%Page: 2 2\nb";
    // The sink appends, so the text of the first selection has to go before the second is written.
    out.clear();
    WritePageSelection(open, IndexDocument(open), {1, 0}, [&](std::string_view s) { out += s; });
    // Without the added line end, "b" and "%%Page: 1 1" would run together into one line and the
    // second page would lose its comment. Page 1 has its own line end and gets no other.
    EXPECT_EQ(out, "%!PS\n%%Page: 2 2\nb\n%%Page: 1 1\na\n");
}

TEST(ForEachLine, TellsWhichLinesLieInsideBinaryDataAndDocuments) {
    // The count of 4 is "%%x" with its LF. The three kinds of line end are mixed, and the last
    // line has none, to show that it is visited all the same.
    const std::string doc =
        "%!PS\r\n%%BeginData: 4 Binary Bytes\n%%x\n%%EndData\n%%BeginDocument: a\n%%EOF\r"
        "%%EndDocument\nend";
    std::string marked;
    ForEachLine(doc, [&](ByteRange line, bool inBinary) {
        // Each line is marked and joined with its own end, so this one string checks the order,
        // the exact bounds and the flag of all the lines together.
        marked += (inBinary ? "B:" : "-:") + Text(doc, line);
    });
    EXPECT_EQ(marked,
              "-:%!PS\r\n-:%%BeginData: 4 Binary Bytes\nB:%%x\n-:%%EndData\n-:%%BeginDocument: "
              "a\nB:%%EOF\r-:%%EndDocument\n-:end");
}

TEST(IndexFile, ReadsARegularFileAndRefusesAnythingElse) {
    platform::testing::ScratchDir dir;
    const DocumentIndex index = IndexFile(dir.Write("a.ps", kDoc));
    EXPECT_EQ(index.pages.size(), 3u);
    // The failure line is reached only when the call returns normally. Catching by hand lets the
    // errno be checked as well as the type of the exception.
    try {
        IndexFile(dir / "missing.ps");
        ADD_FAILURE();
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), ENOENT);
    }
    try {
        IndexFile(dir.path().string());
        ADD_FAILURE();
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), EISDIR);
    }
    try {
        IndexFile("/dev/null");  // a device: never read, whatever it would deliver
        ADD_FAILURE();
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), EINVAL);
    }
}

// Line ends, binary sections counted in bytes and lines, embedded documents and a DOS EPS
// header, read from the file in chunks of every small size: the index of the bytes.
TEST(IndexFile, InChunksAsOfTheBytes) {
    // Room for the 30 header bytes; the 12 copied in below fill its front and the rest stays zero.
    std::string dosEps(30, '\0');
    const std::string inside = "%!PS-Adobe-3.0 EPSF-3.0\r\n%%Pages: 1\r%%Page: 1 1\rx\r\n";
    // The length is written as a single byte with zeros after it, which works only while `inside`
    // is shorter than 256 bytes; it has 51 now.
    const unsigned char head[12] = {
        0xC5, 0xD0, 0xD3, 0xC6, 30, 0, 0, 0, static_cast<unsigned char>(inside.size()), 0, 0, 0};
    std::copy(std::begin(head), std::end(head), dosEps.begin());
    // This page comment lies behind the section the header points to, so a reader that runs on
    // past the section's end would find a page too many.
    dosEps += inside + "%%Page: 9 9\npreview";
    // The 25 data bytes are 10 + 2 + 10 + 3: two page lines, a bare CR LF and "zz" with its LF.
    // The "\r\r\n" is a lone CR followed by a CR LF, so a chunk that ends after either CR cannot
    // tell which it is without the next byte. The count of 1000 runs past the end of the file.
    const std::string cases[] = {
        kDoc,
        "%!PS\r\n%%Pages: 2\r\n%%EndComments\r%%Page: 1 1\r\na\r\r\n%%Page: 2 2\rb",
        "%!PS\n%%Page: 1 1\n%%BeginData: 25 Binary Bytes\n%%Page: x\n\r\n%%Page: y\nzz\n"
        "%%EndData\n%%BeginData: 2 ASCII Lines\n%%Page: 7\r\n%%Page: 8\r%%EndData\n"
        "%%BeginBinary: 1000\nrest\n",
        "%!PS\n%%BeginDocument: a\n%%Page: 1 1\n%%EOF\n%%EndDocument\n%%Page: 1 1\n%%EOF\r",
        dosEps,
        "",
        "\r",
    };
    platform::testing::ScratchDir dir;
    for (const std::string& doc : cases) {
        const std::string file = dir.Write("chunks.ps", doc);
        const DocumentIndex whole = IndexDocument(doc);
        // With a chunk of 1 each CR LF is split between two reads and the buffer must grow for any
        // longer line; the larger sizes move the chunk borders through the lines, sections and
        // header.
        for (std::size_t chunk = 1; chunk <= 40; ++chunk) {
            // The comparison covers all the fields of the index, `whyNot` and the skipped ranges
            // included. It shows that both readers agree, while the tests above show that the
            // result is right.
            EXPECT_TRUE(IndexFile(file, {.readChunk = chunk}) == whole)
                << "chunk " << chunk << " of: " << doc;
        }
    }
}

// CR LF counts as one end of two bytes; 0 is the answer for a last line the file leaves open.
TEST(LineEndLength, EachKindOfEnd) {
    EXPECT_EQ(LineEndLength("a\r\n"), 2u);
    EXPECT_EQ(LineEndLength("a\n"), 1u);
    EXPECT_EQ(LineEndLength("a\r"), 1u);
    EXPECT_EQ(LineEndLength("a"), 0u);
}

}  // namespace
}  // namespace common::postscript
