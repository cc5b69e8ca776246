// Sheet jobs run through Ghostscript: they are valid PostScript with real producers' EPS
// files, and the EPS content and the text land where the sheet puts them.
#include "collavo/eps_file.h"
#include "collavo/sheet_job.h"
#include "collavo/tests/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>

namespace collavo {
namespace {

using testing::Fixture;
using testing::Ran;
using testing::ReadFile;
using testing::RecordedMessages;
using testing::ScratchDir;
using testing::Shell;

std::string Gs(const std::string& args) {
    return std::string(GS_PROGRAM) + " -q -dSAFER -dBATCH -dNOPAUSE " + args;
}

std::string WriteJob(const Sheet& sheet, const ScratchDir& dir, const std::string& name) {
    const std::string file = dir.File(name);
    common::TBufFile out;
    common::BufCreate(out, file);
    RecordedMessages messages;
    EXPECT_TRUE(WriteSheetJob(sheet, out, file, messages));
    common::BufCloseWrite(out);
    return file;
}

TEPSBox Box(const std::string& name, std::uint8_t kind, double x, double y) {
    TEPSBox box = TEPSBox::Create({10, 10});
    box.Name = name;
    box.BBox = kind;
    box.XOrigin = x;
    box.YOrigin = y;
    return box;
}

// The marks' bounding box in points: llx lly urx ury.
std::array<double, 4> MarkedBox(const std::string& job) {
    const Ran run = Shell(Gs("-sDEVICE=bbox '" + job + "'"));
    std::array<double, 4> b{-1, -1, -1, -1};
    const std::size_t at = run.output.find("%%HiResBoundingBox:");
    EXPECT_NE(at, std::string::npos) << run.output;
    if (at != std::string::npos) {
        std::istringstream in(run.output.substr(at + 19));
        in >> b[0] >> b[1] >> b[2] >> b[3];
    }
    return b;
}

TEST(SheetJobGhostscript, RealEpsFilesAndTextRenderWithoutError) {
    ScratchDir dir;
    Sheet sheet;
    // pdftops leaves its dictionary and operands behind; gnuplot's file is a plain plot.
    sheet.Boxes.push_back(Box(Fixture("manual-page1.eps"), bkBoundingBox, 0, 0));
    sheet.Boxes.push_back(Box(Fixture("gnuplot-sine.eps"), bkBoundingBox, 2.0, 15.5));
    sheet.Boxes.push_back(Box(Fixture("dos-binary-header.eps"), bkBoundingBox, 8, 3));
    sheet.Boxes.push_back(Box(Fixture("binary-image.eps"), bkBoundingBox, 1, 1));
    sheet.Boxes.push_back(Box("Abb. 1 (f\\\xC3\xBC)", bkText, 3.0, 13.0));
    const std::string job = WriteJob(sheet, dir, "all.ps");
    const Ran run = Shell(Gs("-sDEVICE=nullpage '" + job + "'"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
    // Two pages would mean an EPS file's showpage got through.
    const Ran pages = Shell(Gs("-sDEVICE=bbox '" + job + "'"));
    EXPECT_EQ(pages.output.find("%%BoundingBox"), pages.output.rfind("%%BoundingBox"));
}

TEST(SheetJobGhostscript, LeftOperandsAndDictionariesDoNotBreakTheRestore) {
    ScratchDir dir;
    const std::string eps =
        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n"
        "1 2 (three) 10 dict begin 5 dict begin 0 0 moveto 10 10 lineto stroke\n%%EOF\n";
    Sheet sheet;
    sheet.Boxes.push_back(Box(dir.Write("leftovers.eps", eps), bkBoundingBox, 1, 1));
    sheet.Boxes.push_back(Box("danach", bkText, 3.0, 3.0));
    const Ran run = Shell(Gs("-sDEVICE=nullpage '" + WriteJob(sheet, dir, "left.ps") + "'"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
}

TEST(SheetJobGhostscript, EpsContentLandsAtTheBoxOrigin) {
    ScratchDir dir;
    Sheet sheet;
    sheet.Boxes.push_back(Box(Fixture("binary-image.eps"), bkBoundingBox, 3.0, 5.0));
    const auto b = MarkedBox(WriteJob(sheet, dir, "box.ps"));
    EXPECT_NEAR(b[0], 3.0 * 28.35, 0.6);
    EXPECT_NEAR(b[1], 5.0 * 28.35, 0.6);
    EXPECT_NEAR(b[2], 3.0 * 28.35 + 64, 0.6);
    EXPECT_NEAR(b[3], 5.0 * 28.35 + 64, 0.6);
}

TEST(SheetJobGhostscript, BoundingBoxCornerLandsAtTheBoxOrigin) {
    // gnuplot's bounding box starts at 50 50: what it draws must stand in the box as it stands
    // in the file relative to that corner, so the print matches the outline in the view.
    ScratchDir dir;
    const std::string eps = Fixture("gnuplot-sine.eps");
    const auto own = MarkedBox(eps);  // in the file's coordinates
    const double llx = 50, lly = 50, x = 3.0, y = 5.0;
    // Sheet rectangle of the marks, in points.
    const double sx0 = x * 28.35 + own[0] - llx, sy0 = y * 28.35 + own[1] - lly;
    const double sx1 = x * 28.35 + own[2] - llx, sy1 = y * 28.35 + own[3] - lly;
    // The job writes positions to a tenth of a centimetre, so taking off the corner may cost
    // up to half of that (1.42 pt); here 50 pt = 1.764 cm costs 1.03 pt.
    const double slack = 0.05 * 28.35 + 0.1;
    for (const bool landscape : {false, true}) {
        Sheet sheet;
        sheet.Landscape = landscape;
        sheet.Boxes.push_back(Box(eps, bkBoundingBox, x, y));
        const auto b = MarkedBox(WriteJob(sheet, dir, landscape ? "turned.ps" : "upright.ps"));
        // Turned, sheet (x, y) lies at paper (21 cm - y, x).
        const std::array<double, 4> want =
            landscape ? std::array<double, 4>{21.0 * 28.35 - sy1, sx0, 21.0 * 28.35 - sy0, sx1}
                      : std::array<double, 4>{sx0, sy0, sx1, sy1};
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], want[i], slack) << landscape << " " << i;
    }
}

TEST(SheetJobGhostscript, Eps2WriteFilesEmbed) {
    // Ghostscript's eps2write output carries code that reads its own file up to "%%EOF" and
    // clears the dictionary stack. Embedded, it renders, its box stands where it belongs and
    // the text behind two such boxes still prints.
    ScratchDir dir;
    const std::string eps = dir.File("e2w.eps");
    const Ran made = Shell(
        Gs("-sDEVICE=eps2write -sOutputFile='" + eps + "' '" + Fixture("gnuplot-sine.eps") + "'"));
    ASSERT_EQ(made.status, 0) << made.output;
    const auto own = MarkedBox(eps);
    Sheet sheet;
    sheet.Boxes.push_back(Box(eps, bkBoundingBox, 2.0, 3.0));
    sheet.Boxes.push_back(Box(eps, bkBoundingBox, 8.0, 12.0));
    sheet.Boxes.push_back(Box("HH", bkText, 3.0, 25.0));
    const std::string job = WriteJob(sheet, dir, "e2w.ps");
    const Ran run = Shell(Gs("-sDEVICE=nullpage '" + job + "'"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
    const auto b = MarkedBox(job);
    // Lower left: the first box, its marks as far from its corner as in the file (the corner
    // is the file's bounding box, read from the job's copy). Top: the text's cap height.
    std::string head = ReadFile(eps).substr(0, 400);
    std::string rest = head.substr(head.find("%%BoundingBox:") + 14);
    const int llx = ReadBBoxValue(rest, 0), lly = ReadBBoxValue(rest, 0);
    const double slack = 0.05 * 28.35 + 0.1;
    EXPECT_NEAR(b[0], 2.0 * 28.35 + own[0] - llx, slack);
    EXPECT_NEAR(b[1], 3.0 * 28.35 + own[1] - lly, slack);
    EXPECT_NEAR(b[3], 25.0 * 28.35 + 0.718 * 18, 0.6);
}

TEST(SheetJobGhostscript, LandscapeTurnsTheSheetOnThePaper) {
    ScratchDir dir;
    Sheet sheet;
    sheet.Landscape = true;
    sheet.Boxes.push_back(Box(Fixture("binary-image.eps"), bkBoundingBox, 1.0, 2.0));
    const auto b = MarkedBox(WriteJob(sheet, dir, "turned.ps"));
    // Sheet (x, y) lies at paper (21 cm - y, x).
    EXPECT_NEAR(b[0], (21.0 - 2.0) * 28.35 - 64, 0.6);
    EXPECT_NEAR(b[1], 1.0 * 28.35, 0.6);
    EXPECT_NEAR(b[2], (21.0 - 2.0) * 28.35, 0.6);
    EXPECT_NEAR(b[3], 1.0 * 28.35 + 64, 0.6);
}

TEST(SheetJobGhostscript, TextStandsOnItsBaseline) {
    ScratchDir dir;
    Sheet sheet;
    sheet.Boxes.push_back(Box("HH", bkText, 3.0, 13.0));
    const auto b = MarkedBox(WriteJob(sheet, dir, "text.ps"));
    EXPECT_NEAR(b[1], 13.0 * 28.35, 0.6);       // "H" sits on the baseline
    EXPECT_NEAR(b[0], 3.0 * 28.35 + 1.4, 1.0);  // its left side bearing
    EXPECT_NEAR(b[3] - b[1], 0.718 * 18, 0.6);  // Helvetica's cap height at 18 pt
}

TEST(SheetJobGhostscript, BinaryImageRendersAsTheFileItself) {
    // Every byte of the image data must arrive: the job's page equals the file's own.
    ScratchDir dir;
    Sheet sheet;
    sheet.Boxes.push_back(Box(Fixture("binary-image.eps"), bkBoundingBox, 0, 0));
    const std::string job = WriteJob(sheet, dir, "image.ps");
    const std::string page = " -sDEVICE=pgmraw -r72 -g100x100 ";
    const Ran a = Shell(Gs(page + "-sOutputFile='" + dir.File("job.pgm") + "' '" + job + "'"));
    const Ran b = Shell(Gs(page + "-sOutputFile='" + dir.File("eps.pgm") + "' '" +
                           Fixture("binary-image.eps") + "' -c showpage"));
    ASSERT_EQ(a.status, 0) << a.output;
    ASSERT_EQ(b.status, 0) << b.output;
    const std::string jobPage = ReadFile(dir.File("job.pgm"));
    EXPECT_GT(jobPage.size(), 10000u);
    // Ghostscript may give the lone EPS file a page of its own before the showpage asked for.
    EXPECT_TRUE(ReadFile(dir.File("eps.pgm")).compare(0, jobPage.size(), jobPage) == 0);
}

}  // namespace
}  // namespace collavo
