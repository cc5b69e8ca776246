// The jobs as a printer sees them: Ghostscript runs each job and counts the sheets it puts
// out, and a straight copy must render exactly as the document itself does.
#include "dorrith/print_job.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace dorrith::test {
namespace {

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') {
            q += "'\\''";
        } else {
            q += c;
        }
    }
    return q + "'";
}

// Runs gs over `file` and returns what it prints on stderr and stdout, and its exit status.
int RunGs(const std::string& args, const std::string& file, std::string& output) {
    // A4, the paper the jobs are made for, whatever this installation's default is.
    const std::string cmd = std::string(GS_PROGRAM) +
                            " -q -dNOPAUSE -dBATCH -dSAFER -sPAPERSIZE=a4 " + args + " " +
                            Quote(file) + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    output.clear();
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The number of pages gs puts out (one bounding box per page), -1 when it reports an error.
int PageCount(const std::string& file) {
    std::string out;
    if (RunGs("-sDEVICE=bbox", file, out) != 0) {
        ADD_FAILURE() << "gs failed on " << file << ":\n" << out;
        return -1;
    }
    if (out.find("Error") != std::string::npos) {
        ADD_FAILURE() << "gs reports an error in " << file << ":\n" << out;
        return -1;
    }
    int pages = 0;
    for (std::size_t at = out.find("%%BoundingBox:"); at != std::string::npos;
         at = out.find("%%BoundingBox:", at + 1)) {
        ++pages;
    }
    return pages;
}

// The pages of `file` rendered at a low resolution, one PNG each.
std::vector<std::string> Render(const std::string& file, const TempDir& dir,
                                const std::string& stem) {
    std::string out;
    EXPECT_EQ(RunGs("-sDEVICE=png16m -r36 -o " + Quote(dir / (stem + "-%d.png")), file, out), 0)
        << out;
    std::vector<std::string> pages;
    for (int i = 1; fs::exists(dir / (stem + "-" + std::to_string(i) + ".png")); ++i) {
        pages.push_back(ReadFile(dir / (stem + "-" + std::to_string(i) + ".png")));
    }
    return pages;
}

std::string MakeJob(const std::string& input, const TempDir& dir, int layout, int duplex) {
    const std::string job =
        dir / ("job-" + std::to_string(layout) + std::to_string(duplex) + ".ps");
    common::TBufFile out;
    common::BufCreate(out, job);
    JobParams params = PaperJobParams(21.0, 29.6);
    params.layout = layout;
    params.duplex = duplex;
    NullEvents events;
    EXPECT_EQ(WriteJob(input, out, params, events), JobResult::Written);
    common::BufCloseWrite(out);
    EXPECT_EQ(events.errors, "");
    return job;
}

class ThreePageDocument : public ::testing::TestWithParam<const char*> {};

TEST_P(ThreePageDocument, StraightGivesThreePagesTwoUpTwoSheets) {
    const std::string doc = Fixture(GetParam());
    ASSERT_EQ(PageCount(doc), 3);
    TempDir dir;
    for (int duplex : {0, 1}) {
        EXPECT_EQ(PageCount(MakeJob(doc, dir, 0, duplex)), 3) << "straight, duplex " << duplex;
        EXPECT_EQ(PageCount(MakeJob(doc, dir, 1, duplex)), 2) << "two-up, duplex " << duplex;
    }
}

TEST_P(ThreePageDocument, StraightCopyRendersExactlyAsTheDocument) {
    const std::string doc = Fixture(GetParam());
    TempDir dir;
    const std::vector<std::string> original = Render(doc, dir, "doc");
    const std::vector<std::string> copy = Render(MakeJob(doc, dir, 0, 0), dir, "job");
    ASSERT_EQ(original.size(), 3u);
    ASSERT_EQ(copy.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
        EXPECT_TRUE(copy[i] == original[i]) << "page " << i + 1 << " differs";
    }
}

TEST_P(ThreePageDocument, TwoUpSheetsCarryPagesInBothHalves) {
    const std::string doc = Fixture(GetParam());
    TempDir dir;
    const std::vector<std::string> sheets = Render(MakeJob(doc, dir, 1, 0), dir, "sheet");
    ASSERT_EQ(sheets.size(), 2u);
    // The first sheet holds two pages, the second one: all differ, none is blank.
    const std::string blank = Render(Fixture("blank.ps"), dir, "blank").at(0);
    EXPECT_NE(sheets[0], sheets[1]);
    EXPECT_NE(sheets[0], blank);
    EXPECT_NE(sheets[1], blank);
}

// The document between the job's head and its tail, byte for byte: everything before its
// closing "%%EOF" line, which the fixtures all end with.
TEST_P(ThreePageDocument, StraightCopyHoldsTheDocumentByteForByte) {
    const std::string doc = ReadFile(Fixture(GetParam()));
    const std::size_t eof = doc.rfind("%%EOF");
    ASSERT_NE(eof, std::string::npos);
    ASSERT_EQ(doc.substr(eof), "%%EOF\n");
    TempDir dir;
    const std::string job = ReadFile(MakeJob(Fixture(GetParam()), dir, 0, 0));
    const std::string head = "stopped cleartomark\r\n";
    const std::string tail = "end\r\n%%EOF\r\n";
    ASSERT_NE(job.find(head), std::string::npos);
    const std::size_t start = job.find(head) + head.size();
    ASSERT_GE(job.size(), start + tail.size());
    EXPECT_TRUE(job.substr(start, job.size() - start - tail.size()) == doc.substr(0, eof));
    EXPECT_EQ(job.substr(job.size() - tail.size()), tail);
}

// harbour-pdf2ps.ps reads its streams by length and chart-page.ps embeds binary data: a
// changed line end or a dropped FF or NUL breaks them.
INSTANTIATE_TEST_SUITE_P(Producers, ThreePageDocument,
                         ::testing::Values("harbour.ps", "tides.ps", "logbook.ps", "harbour-pdf.ps",
                                           "harbour-pdf2ps.ps", "chart-page.ps"),
                         [](const auto& info) {
                             std::string n = info.param;
                             n = n.substr(0, n.find('.'));
                             for (char& c : n) {
                                 if (c == '-') c = '_';
                             }
                             return n;
                         });

// Jobs of `inputs`, one after the other in one output stream, as one run writes them.
std::string MakeStream(const std::vector<std::string>& inputs, const TempDir& dir, int layout) {
    const std::string stream = dir / ("stream-" + std::to_string(layout) + ".ps");
    common::TBufFile out;
    common::BufCreate(out, stream);
    JobParams params = PaperJobParams(21.0, 29.6);
    params.layout = layout;
    NullEvents events;
    for (const std::string& input : inputs) {
        EXPECT_EQ(WriteJob(input, out, params, events), JobResult::Written);
    }
    common::BufCloseWrite(out);
    EXPECT_EQ(events.errors, "");
    return stream;
}

// A page that fills its whole area, so that every page shows on its sheet.
const std::string kFill =
    "newpath 0 0 moveto 595 0 lineto 595 842 lineto 0 842 lineto closepath fill showpage\n";

// Documents that break their structure must cost neither their own later pages nor the jobs
// after them: each is printed with a well-formed three-page document after it.
struct MalformedCase {
    const char* name;
    std::string doc;
    int sheets;  // of the malformed document's two-up job
    int pages;   // of its straight job, which ends at the first %%EOF
};

class MalformedDocument : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedDocument, KeepsItsPagesAndTheJobsAfterIt) {
    const MalformedCase& c = GetParam();
    TempDir dir;
    WriteFile(dir / "bad.ps", c.doc);
    WriteFile(dir / "good.ps", "%!PS-Adobe-3.0\n%%Pages: 3\n%%EndComments\n%%Page: 1 1\n" + kFill +
                                   "%%Page: 2 2\n" + kFill + "%%Page: 3 3\n" + kFill +
                                   "%%Trailer\n%%EOF\n");
    EXPECT_EQ(PageCount(MakeStream({dir / "bad.ps", dir / "good.ps"}, dir, 1)), c.sheets + 2);
    EXPECT_EQ(PageCount(MakeStream({dir / "bad.ps", dir / "good.ps"}, dir, 0)), c.pages + 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedDocument,
    ::testing::Values(
        // An included EPS file that lost its %%EndDocument line: its own %%EOF ends it, and
        // the three pages after it are pages again instead of going onto one sheet.
        MalformedCase{"UnbalancedBeginDocument",
                      "%!PS-Adobe-3.0\n%%Pages: 4\n%%EndComments\n%%Page: 1 1\nsave\n"
                      "%%BeginDocument: logo.eps\n%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 "
                      "10 10\n0 0 10 10 rectfill\n%%EOF\nrestore\n" +
                          kFill + "%%Page: 2 2\n" + kFill + "%%Page: 3 3\n" + kFill +
                          "%%Page: 4 4\n" + kFill + "%%Trailer\n%%EOF\n",
                      2, 4},
        // The document's dictionary, begun in its setup, is ended in its trailer; a %%EOF
        // after the second page cuts that off, and the job's restore failed on it.
        MalformedCase{"EofInTheMiddle",
                      "%!PS-Adobe-3.0\n%%Pages: 3\n%%EndComments\n%%BeginSetup\n/docdict 20 "
                      "dict def docdict begin\n%%EndSetup\n%%Page: 1 1\n" +
                          kFill + "%%Page: 2 2\n" + kFill + "%%EOF\n%%Page: 3 3\n" + kFill +
                          "%%Trailer\nend\n%%EOF\n",
                      1, 2},
        // A page of its own that a %%EOF cuts off inside its dictionary.
        MalformedCase{"EofInsideAPageDictionary",
                      "%!PS-Adobe-3.0\n%%EndComments\n%%Page: 1 1\n" + kFill +
                          "%%Page: 2 2\n5 dict begin /x 1 def\n" + kFill + "%%EOF\nend\n",
                      1, 2},
        // A page comment inside binary data splits no page.
        MalformedCase{"PageCommentInBinaryData",
                      "%!PS-Adobe-3.0\n%%EndComments\n%%Page: 1 1\n%%BeginData: 25 ASCII "
                      "Bytes\ncurrentfile pop\n%%Page: 9 9\n%%EndData\n" +
                          kFill + "%%Page: 2 2\n" + kFill + "%%EOF\n",
                      1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TwoUpPlacement, PagesLandInTheirHalvesOfTheSheet) {
    // Each input page fills its whole area black; on the sheet the first page's half must
    // be dark and, on the last sheet of an odd count, the other half white.
    TempDir dir;
    WriteFile(dir / "black.ps",
              "%!PS-Adobe-3.0\n%%Pages: 3\n%%EndComments\n"
              "/fillpage { newpath 0 0 moveto 595 0 lineto 595 842 lineto 0 842 lineto "
              "closepath fill } def\n"
              "%%Page: 1 1\nfillpage showpage\n%%Page: 2 2\nfillpage showpage\n"
              "%%Page: 3 3\nfillpage showpage\n%%Trailer\n%%EOF\n");
    const std::string job = MakeJob(dir / "black.ps", dir, 1, 0);
    std::string out;
    // The ink per half: bbox of the last sheet covers one half only.
    ASSERT_EQ(RunGs("-sDEVICE=bbox", job, out), 0) << out;
    std::vector<std::string> boxes;
    for (std::size_t at = out.find("%%BoundingBox:"); at != std::string::npos;
         at = out.find("%%BoundingBox:", at + 1)) {
        boxes.push_back(out.substr(at, out.find('\n', at) - at));
    }
    ASSERT_EQ(boxes.size(), 2u);
    int x0, y0, x1, y1;
    ASSERT_EQ(std::sscanf(boxes[0].c_str(), "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1), 4);
    // Sheet 1: both pages, the rotated sheet's whole usable area (about 567 x 811 points).
    EXPECT_GT(y1 - y0, 700);
    ASSERT_EQ(std::sscanf(boxes[1].c_str(), "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1), 4);
    // Sheet 2: one page, one half of it.
    EXPECT_LT(y1 - y0, 450);
    EXPECT_GT(y1 - y0, 350);
}

}  // namespace
}  // namespace dorrith::test
