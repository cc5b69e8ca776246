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

// The EPS file's bytes in a job: what follows its "n CollavoEps" line, n bytes.
std::string EmbeddedBytes(const std::string& job) {
    const std::size_t at = job.find(" CollavoEps\r\n");
    if (at == std::string::npos) return {};
    const std::size_t line = job.rfind('\n', at) + 1;
    const std::size_t n = std::stoul(job.substr(line, at - line));
    return job.substr(at + 13, n);
}

TEST(SheetJob, ExampleJobLineForLine) {
    // The whole job of the example sheet, against testdata/example-job.ps: the header, the
    // encoding and the procedures, the font looked up, the EPS block with its box origin, its
    // bounding box corner and its byte count, the text block.
    ScratchDir dir;
    const std::string epsBody =
        "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 10 20 100 100\r\n\r\nnewpath\n%ABC\n"
        "0 0 moveto\r100 100 lineto stroke\n%%EOF\n";
    Sheet sheet;
    sheet.Boxes.push_back(EpsBox(dir.Write("kurve.eps", epsBody), 2.0, 15.5));
    sheet.Boxes.push_back(TextBox("Abb. 1", 3.0, 13.0));
    const std::string job = Job(sheet, dir);
    EXPECT_EQ(job, ReadFile(Fixture("example-job.ps")));
    // The file's own bytes and line ends, its comment lines behind "% ".
    EXPECT_EQ(EmbeddedBytes(job),
              "% %!PS-Adobe-3.0 EPSF-3.0\r\n% %%BoundingBox: 10 20 100 100\r\n\r\nnewpath\n%ABC\n"
              "0 0 moveto\r100 100 lineto stroke\n% %%EOF\n");
}

TEST(SheetJob, BoundingBoxCornerGoesToTheBoxOrigin) {
    // The box origin as the Part writes it, then the file moved by its corner in points.
    ScratchDir dir;
    struct Case {
        std::string name, eps;
        const char* corner;  // nullptr: no such line
    };
    const Case cases[] = {
        {"corner.eps", "%!PS\n%%BoundingBox: 50 50 276 191\n", "-50 -50 translate"},
        {"negative.eps", "%!PS\n%%BoundingBox: -10 -20 90 80\n", "10 20 translate"},
        {"zero.eps", "%!PS\n%%BoundingBox: -0 0 90 80\n", "0 0 translate"},
        {"none.eps", "%!PS\n%%Title: no box\n", nullptr},
        {"atend.eps", "%!PS\n%%BoundingBox: (atend)\n%%Trailer\n%%BoundingBox: 7 8 9 9\n",
         "-7 -8 translate"},
        {"atend-none.eps", "%!PS\n%%BoundingBox: (atend)\n", nullptr},
        {"hires.eps", "%!PS\n%%HiResBoundingBox: 69.6 670.25 206 700.6\n",
         "-69.6 -670.25 translate"},
        {"late.eps", "%!PS\n" + std::string(99, '\n') + "%%BoundingBox: 50 50 60 60\n",
         nullptr},  // line 101 is not looked at
        // The PostScript section's box, not the "1 2 3 4" of the preview behind it.
        {"", ReadFile(Fixture("dos-binary-header.eps")), "-50 -50 translate"},
    };
    for (const Case& c : cases) {
        Sheet sheet;
        sheet.Boxes.push_back(
            EpsBox(dir.Write(c.name.empty() ? "dos.eps" : c.name, c.eps), 2.0, 15.5));
        const std::string job = Job(sheet, dir);
        const std::string origin = "\r\n 2.0 cm 15.5 cm translate\r\n";
        const std::string count = std::to_string(EmbeddedBytes(job).size()) + " CollavoEps\r\n";
        EXPECT_NE(job.find(origin + (c.corner ? std::string(c.corner) + "\r\n" : "") + count),
                  std::string::npos)
            << c.name << "\n"
            << job.substr(job.find("\r\nsave\r\n"), 200);
        // The file is copied from its start all the same.
        EXPECT_EQ(EmbeddedBytes(job).rfind("% %!PS", 0), 0u) << c.name;
    }
}

TEST(SheetJob, EmptyAndLandscapeSheets) {
    // An empty sheet is a whole job all the same; turned, the sheet's translate and rotate
    // stand behind the procedures, just before the boxes.
    ScratchDir dir;
    Sheet sheet;
    const std::string head =
        Lines({"%!PS-Adobe", "%%Creator: Collavo-Print-Utility", "%%BoundingBox: 0 0 595 839",
               "/psdict 120 dict def psdict begin", "/cm {28.35 mul} def"});
    const std::string upright = Job(sheet, dir);
    EXPECT_EQ(upright.rfind(head, 0), 0u);
    const std::string last = Lines({" false setglobal} bind def", "showpage end"});
    EXPECT_EQ(upright.substr(upright.size() - last.size()), last);
    sheet.Landscape = true;
    const std::string turned = Job(sheet, dir);
    EXPECT_EQ(turned.rfind(Lines({"%!PS-Adobe", "%%Creator: Collavo-Print-Utility",
                                  "%%BoundingBox: 0 0 839 595"}),
                           0),
              0u);
    const std::string lastTurned =
        Lines({" false setglobal} bind def", "21.0 cm 0 translate 90 rotate", "showpage end"});
    EXPECT_EQ(turned.substr(turned.size() - lastTurned.size()), lastTurned);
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
    // Each font is looked up once, before any box: the Latin ones in the job's Windows-1252
    // encoding, Symbol in its own.
    ScratchDir dir;
    Sheet sheet;
    sheet.Boxes.push_back(TextBox("f(x) = 1\\2", 0, 0, 0, 3));
    sheet.Boxes.push_back(
        TextBox("Gr\xC3\xB6\xC3\x9F"
                "e \xE2\x82\xAC \xCE\xB1",
                1, 1, 3, 2));
    sheet.Boxes.push_back(TextBox("noch einmal", 2, 2, 0, 3));
    const std::string job = Job(sheet, dir);
    const std::size_t firstBox = job.find("\r\nsave\r\n");
    const std::string reencode =
        "\r\n/Times-BoldItalic /Collavo-Times-BoldItalic CollavoReencode\r\n";
    EXPECT_LT(job.find(reencode), firstBox);
    EXPECT_EQ(job.find(reencode), job.rfind(reencode));
    EXPECT_LT(job.find("\r\n/Symbol CollavoKeep\r\n"), firstBox);
    EXPECT_NE(job.find("\r\n/Times-BoldItalic CollavoFont\r\n"), std::string::npos);
    EXPECT_NE(job.find("\r\n 0.0 cm  0.0 cm moveto\r\n(f\\(x\\) = 1\\\\2) show\r\n"),
              std::string::npos);
    EXPECT_NE(job.find("\r\n/Symbol CollavoFont\r\n"), std::string::npos);
    EXPECT_NE(job.find("\r\n(Gr\xF6\xDF"
                       "e \x80 ?) show\r\n"),
              std::string::npos);
    EXPECT_EQ(job.find("findfont\r\n"), std::string::npos);
    EXPECT_EQ(PsStringBody(std::string("a\rb\x04", 4)), "a\\015b\\004");
}

TEST(SheetJob, EpsBytesPassUnchanged) {
    ScratchDir dir;
    struct Case {
        std::string name, eps, copied;
    };
    const std::string nulFf("%!\nx\0y\fz%%no\n%!\n%\n%", 19);
    const Case cases[] = {
        // FF and NUL are data; only CR and LF start lines.
        {"nul.eps", nulFf, std::string("% %!\nx\0y\fz%%no\n% %!\n%\n%\r\n", 25)},
        {"noend.eps", "%!PS\nshowpage", "% %!PS\nshowpage\r\n"},
        {"cr.eps", "%!PS\r%%EOF\r", "% %!PS\r% %%EOF\r"},
    };
    for (const Case& c : cases) {
        Sheet sheet;
        sheet.Boxes.push_back(EpsBox(dir.Write(c.name, c.eps), 0, 0));
        const std::string job = Job(sheet, dir);
        // Exactly as many bytes as the job says, then the job's own lines again.
        const std::string bytes = EmbeddedBytes(job);
        const std::size_t from = job.find(" CollavoEps\r\n") + 13;
        const std::size_t to = job.find("restore\r\n", from + bytes.size());
        EXPECT_EQ(c.copied.rfind(bytes, 0), 0u) << c.name;
        EXPECT_EQ(job.substr(from, to - from), c.copied) << c.name;
    }
}

TEST(SheetJob, BinaryDataPassesUnchanged) {
    // ImageMagick's image data in "%%BeginData: n Binary Bytes" holds a line end followed by
    // "%%" and by "%!": skipped by its count, it passes byte for byte, while the comments
    // around it get their "% ".
    ScratchDir dir;
    const std::string seq("\x00\x0a\x25\x25\x80\x0d\x25\x21", 8);
    for (const char* name : {"imagemagick-eps2.eps", "imagemagick-eps3.eps"}) {
        const std::string file = ReadFile(Fixture(name));
        Sheet sheet;
        sheet.Boxes.push_back(EpsBox(Fixture(name), 0, 0));
        const std::string bytes = EmbeddedBytes(Job(sheet, dir));
        const std::size_t begin = file.find("%%BeginData:");
        const std::size_t data = file.find('\n', begin) + 1;
        const std::size_t end = file.find("\n%%EndData", data);
        ASSERT_NE(end, std::string::npos) << name;
        const std::string section = file.substr(data, end - data);
        EXPECT_NE(bytes.find("\n% %%BeginData:"), std::string::npos) << name;
        EXPECT_NE(bytes.find(section + "\n% %%EndData"), std::string::npos) << name;
        EXPECT_EQ(bytes.rfind("% %!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u) << name;
        if (std::string(name) == "imagemagick-eps2.eps") {
            EXPECT_NE(bytes.find(seq), std::string::npos);
        }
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
