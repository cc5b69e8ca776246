// The sheet job: its lines, the number format, text strings, the EPS bytes passed on, the
// failure paths.
#include "collavo/sheet_job.h"
#include "collavo/tests/test_support.h"
#include "platform/io_error.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace collavo {
namespace {

using testing::Fixture;
using testing::ReadFile;
using testing::RecordedMessages;
using testing::ScratchDir;

TEPSBox EpsBox(const std::string& file, double x, double y) {
    TEPSBox box = TEPSBox::Create({10, 10});
    box.Name = file;
    box.BBox = bkBoundingBox;
    box.XOrigin = x;
    box.YOrigin = y;
    return box;
}

TEPSBox TextBox(const std::string& text, double x, double y, std::uint16_t type = 1,
                std::uint16_t style = 0) {
    TEPSBox box = TEPSBox::Create({10, 10});
    box.Name = text;
    box.BBox = bkText;
    box.XOrigin = x;
    box.YOrigin = y;
    box.Font.FontType = type;
    box.Font.FontStyle = style;
    return box;
}

// Writes the job of `sheet` into a file of `dir` and returns its bytes.
std::string Job(const Sheet& sheet, const ScratchDir& dir) {
    const std::string file = dir.File("job.ps");
    common::TBufFile out;
    common::BufCreate(out, file);
    RecordedMessages messages;
    EXPECT_TRUE(WriteSheetJob(sheet, out, file, messages));
    EXPECT_TRUE(messages.errors.empty());
    common::BufCloseWrite(out);
    return ReadFile(file);
}

std::string Lines(std::initializer_list<std::string> lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

TEST(SheetJob, ExampleJobLineForLine) {
    ScratchDir dir;
    const std::string epsBody =
        "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 100 100\r\n\r\nnewpath\n%ABC\n"
        "0 0 moveto\r100 100 lineto stroke\n%%EOF\n";
    Sheet sheet;
    sheet.Boxes.push_back(EpsBox(dir.Write("kurve.eps", epsBody), 2.0, 15.5));
    sheet.Boxes.push_back(TextBox("Abb. 1", 3.0, 13.0));
    const std::string expected =
        Lines({"%!PS-Adobe", "%%Creator: Collavo-Print-Utility", "%%BoundingBox: 0 0 595 839",
               "/psdict 120 dict def psdict begin", "/cm {28.35 mul} def", "", "save",
               "/copypage {} bind def /showpage {} bind def /erasepage {} bind def",
               " 2.0 cm 15.5 cm translate",
               "/Collavo_ops count 1 sub def /Collavo_dicts countdictstack def"}) +
        // The file's own bytes and line ends, its comment lines behind "% ".
        "% %!PS-Adobe-3.0 EPSF-3.0\r\n% %%BoundingBox: 0 0 100 100\r\n\r\nnewpath\n%ABC\n"
        "0 0 moveto\r100 100 lineto stroke\n% %%EOF\n" +
        Lines({"count Collavo_ops sub {pop} repeat countdictstack Collavo_dicts sub {end} repeat",
               "restore", "", "save", "/Helvetica findfont", "18 scalefont setfont",
               " 3.0 cm 13.0 cm moveto", "(Abb. 1) show", "restore", "showpage end"});
    EXPECT_EQ(Job(sheet, dir), expected);
}

TEST(SheetJob, BoundingBoxCornerGoesToTheBoxOrigin) {
    ScratchDir dir;
    struct Case {
        std::string name, eps;
        double x, y;
        const char* translate;
    };
    const Case cases[] = {
        // 2.0 - 50 / 28.35 = 0.236, 15.5 - 50 / 28.35 = 13.736
        {"corner.eps", "%!PS\n%%BoundingBox: 50 50 276 191\n", 2.0, 15.5,
         " 0.2 cm 13.7 cm translate"},
        {"negative.eps", "%!PS\n%%BoundingBox: -10 -20 90 80\n", 0, 0, " 0.4 cm  0.7 cm translate"},
        {"none.eps", "%!PS\n%%Title: no box\n", 2.0, 15.5, " 2.0 cm 15.5 cm translate"},
        {"atend.eps", "%!PS\n%%BoundingBox: (atend)\n", 2.0, 15.5, " 2.0 cm 15.5 cm translate"},
        {"late.eps", "%!PS\n" + std::string(99, '\n') + "%%BoundingBox: 50 50 60 60\n", 2.0, 15.5,
         " 2.0 cm 15.5 cm translate"},  // line 101 is not looked at
        // The PostScript section's box, not the "1 2 3 4" of the preview behind it.
        {"", ReadFile(Fixture("dos-binary-header.eps")), 2.0, 15.5, " 0.2 cm 13.7 cm translate"},
    };
    for (const Case& c : cases) {
        Sheet sheet;
        sheet.Boxes.push_back(
            EpsBox(dir.Write(c.name.empty() ? "dos.eps" : c.name, c.eps), c.x, c.y));
        const std::string job = Job(sheet, dir);
        EXPECT_NE(job.find("\r\n" + std::string(c.translate) + "\r\n"), std::string::npos)
            << c.name << "\n"
            << job;
        // The file is copied from its start all the same.
        EXPECT_NE(job.find("translate\r\n/Collavo_ops count 1 sub def /Collavo_dicts "
                           "countdictstack def\r\n% %!PS"),
                  std::string::npos)
            << c.name;
    }
}

TEST(SheetJob, EmptyAndLandscapeSheets) {
    ScratchDir dir;
    Sheet sheet;
    EXPECT_EQ(Job(sheet, dir),
              Lines({"%!PS-Adobe", "%%Creator: Collavo-Print-Utility", "%%BoundingBox: 0 0 595 839",
                     "/psdict 120 dict def psdict begin", "/cm {28.35 mul} def", "showpage end"}));
    sheet.Landscape = true;
    EXPECT_EQ(Job(sheet, dir),
              Lines({"%!PS-Adobe", "%%Creator: Collavo-Print-Utility", "%%BoundingBox: 0 0 839 595",
                     "/psdict 120 dict def psdict begin", "/cm {28.35 mul} def",
                     "21.0 cm 0 translate 90 rotate", "showpage end"}));
}

TEST(SheetJob, PositionsInFourCharactersWithAPoint) {
    struct Case {
        double cm;
        const char* text;
    };
    const Case cases[] = {{0, " 0.0"},     {2.0, " 2.0"},   {15.55, "15.6"},    {123.4, "123.4"},
                          {-0.04, " 0.0"}, {-1.25, "-1.2"}, {1e7, "10000000.0"}};
    for (const Case& c : cases) EXPECT_EQ(PsCm(c.cm), c.text) << c.cm;
}

TEST(SheetJob, TextBlocksEscapeAndUseWindows1252) {
    ScratchDir dir;
    Sheet sheet;
    sheet.Boxes.push_back(TextBox("f(x) = 1\\2", 0, 0, 0, 3));
    sheet.Boxes.push_back(
        TextBox("Gr\xC3\xB6\xC3\x9F"
                "e \xE2\x82\xAC \xCE\xB1",
                1, 1, 3, 2));
    const std::string job = Job(sheet, dir);
    EXPECT_NE(job.find("\r\n/Times-BoldItalic findfont\r\n"), std::string::npos);
    EXPECT_NE(job.find("\r\n 0.0 cm  0.0 cm moveto\r\n(f\\(x\\) = 1\\\\2) show\r\n"),
              std::string::npos);
    EXPECT_NE(job.find("\r\n/Symbol findfont\r\n"), std::string::npos);
    EXPECT_NE(job.find("\r\n(Gr\xF6\xDF"
                       "e \x80 ?) show\r\n"),
              std::string::npos);
    EXPECT_EQ(PsStringBody(std::string("a\rb\x04", 4)), "a\\015b\\004");
}

TEST(SheetJob, EpsBytesPassUnchanged) {
    ScratchDir dir;
    struct Case {
        std::string name, eps, copied;
    };
    const std::string nulFf("x\0y\fz%%no\n%!\n%\n%", 16);
    const Case cases[] = {
        // FF and NUL are data; only CR and LF start lines.
        {"nul.eps", nulFf, std::string("x\0y\fz%%no\n% %!\n%\n%\r\n", 20)},
        {"noend.eps", "%!PS\nshowpage", "% %!PS\nshowpage\r\n"},
        {"cr.eps", "%!PS\r%%EOF\r", "% %!PS\r% %%EOF\r"},
        {"empty.eps", "", ""},
    };
    for (const Case& c : cases) {
        Sheet sheet;
        sheet.Boxes.push_back(EpsBox(dir.Write(c.name, c.eps), 0, 0));
        const std::string job = Job(sheet, dir);
        const std::string head = "/Collavo_dicts countdictstack def\r\n";
        const std::size_t from = job.find(head) + head.size();
        const std::size_t to = job.find("count Collavo_ops sub");
        EXPECT_EQ(job.substr(from, to - from), c.copied) << c.name;
    }
}

TEST(SheetJob, CommentMarksAcrossReadBlocks) {
    // A "%%" line whose two characters lie on both sides of a 64 KiB read block.
    ScratchDir dir;
    std::string eps = "%!PS\n" + std::string(65536 - 6, 'a') + "\n%%EOF\n";
    Sheet sheet;
    sheet.Boxes.push_back(EpsBox(dir.Write("big.eps", eps), 0, 0));
    const std::string job = Job(sheet, dir);
    EXPECT_NE(job.find(std::string(10, 'a') + "\n% %%EOF\n"), std::string::npos);
}

TEST(SheetJob, DosEpsGivesOnlyItsPostScriptSection) {
    ScratchDir dir;
    Sheet sheet;
    sheet.Boxes.push_back(EpsBox(Fixture("dos-binary-header.eps"), 0, 0));
    const std::string job = Job(sheet, dir);
    EXPECT_EQ(job.find("\xC5\xD0\xD3\xC6"), std::string::npos);
    EXPECT_EQ(job.find("%%BoundingBox: 1 2 3 4"), std::string::npos);  // in the preview
    EXPECT_NE(job.find("% %%BoundingBox: 50 50 276 191"), std::string::npos);
}

TEST(SheetJob, EpsGoneWhileWritingEndsTheJob) {
    ScratchDir dir;
    Sheet sheet;
    sheet.Boxes.push_back(TextBox("vorher", 1, 1));
    sheet.Boxes.push_back(EpsBox(dir.File("gone.eps"), 0, 0));
    sheet.Boxes.push_back(TextBox("nachher", 1, 1));
    const std::string file = dir.File("job.ps");
    common::TBufFile out;
    common::BufCreate(out, file);
    RecordedMessages messages;
    EXPECT_THROW(WriteSheetJob(sheet, out, file, messages), platform::InOutError);
    common::BufCloseWrite(out);
    const std::string job = ReadFile(file);
    EXPECT_NE(job.find("(vorher) show"), std::string::npos);
    EXPECT_EQ(job.find("nachher"), std::string::npos);
    EXPECT_EQ(job.find("showpage end"), std::string::npos);
}

TEST(SheetJob, FirstLineThatCannotBeWrittenIsReported) {
    common::TBufFile out;
    common::BufOpenDevice(out, "/dev/full");
    RecordedMessages messages;
    Sheet sheet;
    sheet.Boxes.push_back(TextBox("x", 1, 1));
    EXPECT_FALSE(WriteSheetJob(sheet, out, "LPT2", messages));
    EXPECT_EQ(messages.errors, std::vector<std::string>{"Fehler beim Schreiben nach LPT2"});
    EXPECT_NO_THROW(common::BufCloseWrite(out));  // nothing is left to go out
}

}  // namespace
}  // namespace collavo
