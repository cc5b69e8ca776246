// Sheet jobs run through Ghostscript: they are valid PostScript with real producers' EPS
// files, and the EPS content and the text land where the sheet puts them.
#include "collavo/eps_file.h"
#include "collavo/sheet.h"
#include "collavo/sheet_file.h"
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
using testing::SmallEps;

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
    // A page large enough for every figure, wherever its file puts it.
    const Ran run =
        Shell(Gs("-dDEVICEWIDTHPOINTS=1500 -dDEVICEHEIGHTPOINTS=1500 -dFIXEDMEDIA "
                 "-sDEVICE=bbox '" +
                 job + "'"));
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

// The box an EPS file gets on the sheet, as inserting it reads it: its origin is the corner
// of the file's bounding box.
TEPSBox Inserted(const std::string& file) {
    Sheet sheet;
    RecordedMessages messages;
    EXPECT_EQ(InsertEpsFile(sheet, file, messages), 0) << file;
    EXPECT_TRUE(messages.errors.empty()) << file;
    return sheet.Boxes.at(0);
}

// The text of a job as Ghostscript prints it.
std::string PrintedText(const std::string& job, const ScratchDir& dir) {
    const std::string pdf = dir.File("text.pdf");
    const Ran made = Shell(Gs("-sDEVICE=pdfwrite -sOutputFile='" + pdf + "' '" + job + "'"));
    EXPECT_EQ(made.status, 0) << made.output;
    return Shell("pdftotext -q '" + pdf + "' -").output;
}

TEST(SheetJobGhostscript, EveryProducersFigureStandsInItsBox) {
    // Each figure is printed as far from its box's corner as it stands from its bounding
    // box's corner in its own file: within half a point, upright and turned, so that the
    // print matches the outline in the view.
    const char* const files[] = {
        "gnuplot-sine.eps",      // gnuplot's PostScript terminal, box at 50 50
        "gnuplot-cairo.eps",     // gnuplot's cairo terminal
        "manual-page1.eps",      // pdftops -eps
        "groff-ps2eps.eps",      // groff through ps2eps, high up on the page
        "groff-eps2write.eps",   // groff through gs eps2write
        "imagemagick-eps2.eps",  // binary image data in %%BeginData
        "imagemagick-eps3.eps",
        "dos-tiff-preview.eps",  // a DOS EPS file with a TIFF preview
        "dos-binary-header.eps",
        "cr-only.eps",     // CR line ends only
        "atend.eps",       // %%BoundingBox: (atend), the box in the trailer
        "hires-only.eps",  // only %%HiResBoundingBox
    };
    ScratchDir dir;
    const double x = 3.0, y = 5.0;
    for (const char* name : files) {
        const std::string eps = Fixture(name);
        TEPSBox box = Inserted(eps);
        EXPECT_EQ(box.BBox, bkBoundingBox) << name;
        const auto own = MarkedBox(eps);  // in the file's coordinates
        const double llx = box.XOrigin * 28.35, lly = box.YOrigin * 28.35;
        box.XOrigin = x;
        box.YOrigin = y;
        const double sx0 = x * 28.35 + own[0] - llx, sy0 = y * 28.35 + own[1] - lly;
        const double sx1 = x * 28.35 + own[2] - llx, sy1 = y * 28.35 + own[3] - lly;
        for (const bool landscape : {false, true}) {
            Sheet sheet;
            sheet.Landscape = landscape;
            sheet.PaperWidth = 50;  // turned, a whole page of a figure still fits on it
            sheet.Boxes.push_back(box);
            const std::string job = WriteJob(sheet, dir, landscape ? "turned.ps" : "upright.ps");
            const Ran run = Shell(Gs("-sDEVICE=nullpage '" + job + "'"));
            EXPECT_EQ(run.status, 0) << name << run.output;
            EXPECT_EQ(run.output.find("Error"), std::string::npos) << name << run.output;
            EXPECT_EQ(run.output.find("Collavo:"), std::string::npos) << name << run.output;
            const auto b = MarkedBox(job);
            // Turned, sheet (x, y) lies at paper (50 cm - y, x).
            const std::array<double, 4> want =
                landscape ? std::array<double, 4>{50.0 * 28.35 - sy1, sx0, 50.0 * 28.35 - sy0, sx1}
                          : std::array<double, 4>{sx0, sy0, sx1, sy1};
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(b[i], want[i], 0.5) << name << (landscape ? " turned " : " ") << i;
        }
    }
}

TEST(SheetJobGhostscript, TextItemsPrintEveryCharacter) {
    // German text and the typographic characters of Windows-1252 print in every standard
    // font, also in a Times-Bold behind an eps2write figure that defines its own "Times-Bold"
    // subset of a few letters in global VM.
    ScratchDir dir;
    const std::string text =
        "Gr\xC3\xBC\xC3\x9F"
        "e aus K\xC3\xB6ln \xE2\x80\x93 Ma\xC3\x9F 25 \xE2\x82\xAC "
        "\xE2\x80\x9Ez\xE2\x80\x9C \xE2\x80\x9Cx\xE2\x80\x9D";
    Sheet sheet;
    sheet.Boxes.push_back(Box(Fixture("groff-eps2write.eps"), bkBoundingBox, 1.0, 27.0));
    double y = 25;
    for (std::uint16_t type = 0; type < 3; ++type) {
        for (std::uint16_t style = 0; style < 4; ++style) {
            TEPSBox t = Box(text, bkText, 1.0, y);
            t.Font.FontType = type;
            t.Font.FontStyle = style;
            t.Font.FontSize = 12;
            sheet.Boxes.push_back(t);
            y -= 1.5;
        }
    }
    const std::string printed = PrintedText(WriteJob(sheet, dir, "text.ps"), dir);
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = printed.find(text, at)) != std::string::npos; at += text.size())
        ++lines;
    EXPECT_EQ(lines, 12u) << printed;
    EXPECT_NE(printed.find("Teil 2"), std::string::npos) << printed;  // the figure's own text
}

TEST(SheetJobGhostscript, AnEpsFileCannotHarmTheSheet) {
    // Each of these files, between two text items, prints what it can; the text before it
    // and after it prints too, on one page, and the job ends without error.
    struct Case {
        const char* name;
        const char* body;
    };
    const Case cases[] = {
        {"setpagedevice", "<< /PageSize [200 200] >> setpagedevice 0 0 moveto 9 9 lineto stroke"},
        {"extra end", "end end end end 0 0 moveto 9 9 lineto stroke"},
        {"quit", "0 0 moveto 9 9 lineto stroke quit"},
        {"error", "0 0 moveto 9 9 lineto stroke undefinedname"},
        {"pops the save", "pop pop pop pop"},
        {"showpage", "showpage copypage erasepage 0 0 moveto 9 9 lineto stroke showpage"},
        {"exitserver", "serverdict begin 0 exitserver"},
        {"clears the stacks", "clear cleardictstack 5 dict begin 1 2 3"},
        {"closes its file", "currentfile closefile (danach) show"},
        {"reads past its end", "currentfile 10000 string readstring pop pop"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        const std::string eps = dir.Write(
            "bad.eps", std::string("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n") + c.body +
                           "\n%%EOF\n");
        Sheet sheet;
        sheet.Boxes.push_back(Box("vorher", bkText, 2.0, 20.0));
        sheet.Boxes.push_back(Box(eps, bkBoundingBox, 2.0, 15.0));
        sheet.Boxes.push_back(Box("nachher", bkText, 2.0, 10.0));
        const std::string job = WriteJob(sheet, dir, "bad.ps");
        const Ran run = Shell(Gs("-sDEVICE=bbox '" + job + "'"));
        EXPECT_EQ(run.status, 0) << c.name << run.output;
        EXPECT_EQ(run.output.find("Error:"), std::string::npos) << c.name << run.output;
        // One page.
        EXPECT_EQ(run.output.find("%%BoundingBox"), run.output.rfind("%%BoundingBox")) << c.name;
        const std::string printed = PrintedText(job, dir);
        EXPECT_NE(printed.find("vorher"), std::string::npos) << c.name << printed;
        EXPECT_NE(printed.find("nachher"), std::string::npos) << c.name << printed;
    }
}

TEST(SheetJobGhostscript, NothingReadFromAFileMakesAJobFail) {
    // Sheets and EPS files with values no page can hold: the job still runs through.
    ScratchDir dir;
    const std::string eps = dir.Write("klein.eps", SmallEps("%%BoundingBox: 0 0 10 10"));
    const std::string wideEps =
        dir.Write("weit.eps", SmallEps("%%HiResBoundingBox: -1e300 -5 1e300 1e308"));
    const std::string frame = "[Frame01]\nName=" + eps + "\nBBox=1\n";
    const std::string text = "[Frame01]\nName=Text (1) \\ \x01\nBBox=2\n";
    const std::string cases[] = {
        frame + "XOrigin=1e300\nYOrigin=-1e300\n",
        text + "XOrigin=1e61\nYOrigin=1e61\n",
        text + "FontSize=0\n",
        text + "FontSize=65535\nFontType=7\nFontStyle=9\n",
        "[Global]\nPaperWidth=1e300\nPaperHeight=-5\nLandscape=1\n" + frame,
        "[Global]\nPaperWidth=0\nPaperHeight=1e-300\n" + text,
        "[Frame01]\nName=" + wideEps + "\nBBox=1\nXSize=1e300\nYSize=-1e300\n",
    };
    for (const std::string& c : cases) {
        const std::string file = dir.Write("wild.kvd", "[Global]\nCount=1\n" + c);
        Sheet sheet;
        testing::FixedMeasure measure;
        LoadSheet(sheet, file, measure);
        ASSERT_EQ(sheet.Boxes.size(), 1u) << c;
        const std::string job = WriteJob(sheet, dir, "wild.ps");
        const Ran run = Shell(Gs("-sDEVICE=bbox '" + job + "'"));
        EXPECT_EQ(run.status, 0) << c << run.output;
        EXPECT_EQ(run.output.find("Error"), std::string::npos) << c << run.output;
        EXPECT_EQ(run.output.find("Collavo:"), std::string::npos) << c << run.output;
    }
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
