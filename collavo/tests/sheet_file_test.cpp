// The sheet file: its layout, loading with defaults and odd values, saving as one replace.
#include "collavo/sheet_file.h"
#include "collavo/tests/test_support.h"
#include "platform/io_error.h"
#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace collavo {
namespace {

using testing::FixedMeasure;
using testing::ReadFile;
using testing::ScratchDir;

// Exercises the sheet file both ways: sheets built in memory go through SaveSheet and are compared
// as raw text or as a second sheet from LoadSheet, while hand-written files feed the loader values
// that a save would not produce. Smaller checks cover number parsing, section names and the
// messages of SheetFileProblem. ExampleSheet is the shared start, with the EPS box first and the
// text box second, so tests rely on those indexes, and it is marked modified so that a save has a
// flag to clear. LoadSheet needs a measure because the size of a text box is worked out anew;
// FixedMeasure also records its calls.
Sheet ExampleSheet() {
    Sheet sheet;
    TEPSBox eps = TEPSBox::Create(sheet.StdBoxSize);
    eps.Name = "/home/anna/Bilder/kurve.eps";
    eps.BBox = bkBoundingBox;
    eps.XOrigin = 2.0;
    eps.YOrigin = 15.5;
    eps.XSize = 16.5;
    eps.YSize = 11.3;
    TEPSBox text = TEPSBox::Create(sheet.StdBoxSize);
    text.Name = "Abb. 1";
    text.BBox = bkText;
    text.XOrigin = 3.0;
    text.YOrigin = 13.0;
    text.XSize = 2.1;
    text.YSize = 0.6;
    sheet.Boxes = {eps, text};
    sheet.Modified = true;
    return sheet;
}

// Pins the exact bytes: key order, one decimal, a blank line between sections but none at the end,
// and font keys for the text box alone. The page of 21.0 by 29.6 and the font values are defaults,
// since ExampleSheet sets neither, so changing a default breaks this test too.
TEST(SheetFile, SavesTheExampleLayout) {
    ScratchDir dir;
    Sheet sheet = ExampleSheet();
    const std::string file = dir.File("blatt.kvd");
    SaveSheet(sheet, file, '.');
    // SaveSheet changes the sheet it is given: a successful save clears the flag and remembers the
    // path.
    EXPECT_FALSE(sheet.Modified);
    EXPECT_EQ(sheet.SheetFile, file);
    EXPECT_EQ(ReadFile(file),
              "[Global]\nCount=2\nLandscape=0\nPaperHeight=29.6\nPaperWidth=21.0\n\n"
              "[Frame01]\nName=/home/anna/Bilder/kurve.eps\nBBox=1\nXOrigin=2.0\nYOrigin=15.5\n"
              "XSize=16.5\nYSize=11.3\n\n"
              "[Frame02]\nName=Abb. 1\nBBox=2\nXOrigin=3.0\nYOrigin=13.0\nXSize=2.1\nYSize=0.6\n"
              "FontType=1\nFontSize=18\nFontStyle=0\nFontColor=0\n");
}

TEST(SheetFile, RoundTripMeasuresTextAgain) {
    ScratchDir dir;
    Sheet saved = ExampleSheet();
    saved.Landscape = true;
    saved.PaperWidth = 14.8;
    saved.PaperHeight = 21.0;
    // The order is type, size, an extra field, style, colour. The saved layout has no key for the
    // third field, so it stays 0 here to let the fonts compare equal after loading.
    saved.Boxes[1].Font = {0, 24, 0, 3, 0x00FF00};
    const std::string file = dir.File("b.kvd");
    SaveSheet(saved, file, '.');

    Sheet loaded;
    // Set beforehand so that a load which cleared the flag would be noticed.
    loaded.Modified = true;
    FixedMeasure measure;
    LoadSheet(loaded, file, measure);
    EXPECT_TRUE(loaded.Modified);  // loading leaves it
    EXPECT_TRUE(loaded.Landscape);
    EXPECT_DOUBLE_EQ(loaded.PaperWidth, 14.8);
    ASSERT_EQ(loaded.Boxes.size(), 2u);
    EXPECT_EQ(loaded.Boxes[0], saved.Boxes[0]);
    const TEPSBox& text = loaded.Boxes[1];
    EXPECT_EQ(text.Font, saved.Boxes[1].Font);
    // One call for two boxes: the EPS box keeps its stored size and is not measured.
    ASSERT_EQ(measure.calls.size(), 1u);
    EXPECT_EQ(measure.calls[0].screenName, "Times New Roman");
    EXPECT_EQ(text.XSize, 3.0);  // measured, not the stored 2.1
    // The height follows from the font size in points: 24 / 72 inch * 2.54 is about 0.847 cm, so
    // the stored 0.6 is dropped as well.
    EXPECT_NEAR(text.YSize, 24 / 72.0 * 2.54, 1e-12);
}

TEST(SheetFile, EitherDecimalSeparatorIsRead) {
    ScratchDir dir;
    Sheet sheet = ExampleSheet();
    const std::string file = dir.File("komma.kvd");
    SaveSheet(sheet, file, ',');
    EXPECT_NE(ReadFile(file).find("\nXOrigin=2,0\nYOrigin=15,5\n"), std::string::npos);
    Sheet loaded;
    FixedMeasure measure;
    // LoadSheet is not told which separator the file was saved with, so the parser has to take
    // both.
    LoadSheet(loaded, file, measure);
    EXPECT_EQ(loaded.Boxes[0], sheet.Boxes[0]);
    EXPECT_DOUBLE_EQ(loaded.PaperHeight, 29.6);

    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // At most one separator may occur, and the whole text must be a number: "2.5cm" fails instead
    // of giving 2.5. The words nan and inf are refused too, although C's strtod would accept them.
    const Case cases[] = {{"2.5", true, 2.5},   {"2,5", true, 2.5},
                          {"-0,5", true, -0.5}, {"1.23457E+6", true, 1234570},
                          {"+3", true, 3},      {"1,2,3", false, 0},
                          {"1,2.3", false, 0},  {"", false, 0},
                          {"2.5cm", false, 0},  {"nan", false, 0},
                          {"inf", false, 0}};
    for (const Case& c : cases) {
        // The value is compared for accepted texts alone; what a refused text leaves in x is not
        // pinned.
        double x = -99;
        EXPECT_EQ(ParseSheetNumber(c.text, x), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(x, c.value) << c.text;
        }
    }
    // Large values keep six significant digits, so 1234567 comes back as 1234570, the exponent
    // case in the table above.
    EXPECT_EQ(SheetNumber(1234567.0, '.'), "1.23457E+6");
}

TEST(SheetFile, LoadingTakesDefaultsSkipsNamelessFramesAndTamesOddValues) {
    ScratchDir dir;
    // Each frame tests a different fallback. Frame01 has nothing but a name, Frame02 an empty one,
    // Frame03 font values out of range, Frame04 an unknown BBox and a size that is no number.
    // Frame05 is absent though Count covers it, and Frame06 lies beyond Count.
    const std::string file = dir.Write(
        "odd.kvd",
        "[Global]\nCount=5\nPaperWidth=zwanzig\n"
        "[Frame01]\nName=a.eps\n"
        "[Frame02]\nName=\nBBox=1\n"
        "[Frame03]\nName=Text\nBBox=2\nFontType=7\nFontSize=-3\nFontStyle=9\nFontColor=0xFF\n"
        "[Frame04]\nName=b.eps\nBBox=9\nXOrigin=1.5\nYSize=x\n"
        "[Frame06]\nName=beyond the count.eps\n");
    Sheet sheet;
    sheet.StdBoxSize = {6, 4};
    sheet.DefaultFont = {2, 12, 0, 1, 0};
    // Seven stale boxes: loading must replace the list, not append to it or overwrite just its
    // start.
    sheet.Boxes.resize(7);
    FixedMeasure measure;
    LoadSheet(sheet, file, measure);
    EXPECT_DOUBLE_EQ(sheet.PaperWidth, 21.0);
    EXPECT_DOUBLE_EQ(sheet.PaperHeight, 29.6);
    EXPECT_FALSE(sheet.Landscape);
    // Frames 02 and 05 are skipped without leaving gaps, so Boxes[1] comes from Frame03 and
    // Boxes[2] from Frame04.
    ASSERT_EQ(sheet.Boxes.size(), 3u);
    EXPECT_EQ(sheet.Boxes[0].Name, "a.eps");
    EXPECT_EQ(sheet.Boxes[0].BBox, bkStandard);
    EXPECT_EQ(sheet.Boxes[0].XSize, 6);
    EXPECT_EQ(sheet.Boxes[0].YSize, 4);
    // Type 7, size -3 and style 9 each fall back to DefaultFont's 2, 12 and 1. The colour is valid
    // in hexadecimal notation and is kept, so fallback works field by field, not for the font as a
    // whole.
    EXPECT_EQ(sheet.Boxes[1].Font, (TPSFontRec{2, 12, 0, 1, 0xFF}));
    EXPECT_EQ(sheet.Boxes[2].BBox, bkStandard);
    EXPECT_EQ(sheet.Boxes[2].XOrigin, 1.5);
    EXPECT_EQ(sheet.Boxes[2].YSize, 4);
}

TEST(SheetFile, MissingOrUnreadableFileGivesAnEmptySheet) {
    ScratchDir dir;
    // The second name is a directory, which exists but cannot be read as a file. In both cases
    // LoadSheet returns normally and resets the sheet, so the old boxes and the width of 10 must
    // not survive.
    for (const std::string& name : {dir.File("none.kvd"), dir.path().string()}) {
        Sheet sheet = ExampleSheet();
        sheet.PaperWidth = 10;
        FixedMeasure measure;
        LoadSheet(sheet, name, measure);
        EXPECT_TRUE(sheet.Boxes.empty());
        EXPECT_DOUBLE_EQ(sheet.PaperWidth, 21.0);
    }
}

// Count comes from the file and can be any integer. Reserving room for it, or looking up every
// number up to it, would mean two billion steps for a single box; the 99 missing frames before
// Frame100 must not end the search either.
TEST(SheetFile, HugeCountReadsOnlyTheFramesThere) {
    ScratchDir dir;
    const std::string file =
        dir.Write("count.kvd", "[Global]\nCount=2147483647\n[Frame100]\nName=x.eps\n");
    Sheet sheet;
    FixedMeasure measure;
    LoadSheet(sheet, file, measure);
    ASSERT_EQ(sheet.Boxes.size(), 1u);
}

TEST(SheetFile, ShorterSheetLeavesOldFramesThatAreNotRead) {
    ScratchDir dir;
    const std::string file = dir.File("s.kvd");
    Sheet five;
    for (int i = 0; i < 5; ++i) {
        TEPSBox box = TEPSBox::Create({1, 1});
        box.Name = "old" + std::to_string(i) + ".eps";
        five.Boxes.push_back(box);
    }
    SaveSheet(five, file, '.');
    Sheet three = ExampleSheet();
    // Three boxes replace Frame01 to Frame03, so old0 to old2 vanish while old3 and old4 stay in
    // the file. The new Count=3 is what keeps them from being loaded.
    three.Boxes.push_back(three.Boxes[0]);
    SaveSheet(three, file, '.');
    const std::string text = ReadFile(file);
    EXPECT_NE(text.find("[Frame04]\nName=old3.eps"), std::string::npos);
    EXPECT_NE(text.find("[Frame05]"), std::string::npos);
    EXPECT_EQ(text.find("old0"), std::string::npos);
    Sheet loaded;
    FixedMeasure measure;
    LoadSheet(loaded, file, measure);
    EXPECT_EQ(loaded.Boxes.size(), 3u);
}

// Saving a sheet without boxes writes nothing: Count=1 stays and is not turned into 0. The flag is
// cleared all the same, as after a real save.
TEST(SheetFile, EmptySheetLeavesTheFile) {
    ScratchDir dir;
    const std::string file = dir.Write("keep.kvd", "[Global]\nCount=1\n");
    Sheet sheet;
    sheet.Modified = true;
    SaveSheet(sheet, file, '.');
    EXPECT_FALSE(sheet.Modified);
    EXPECT_EQ(ReadFile(file), "[Global]\nCount=1\n");
}

// Frame numbers start at 1 and are padded to two digits, growing to three from 100 on. Boxes[99]
// therefore belongs to Frame100.
TEST(SheetFile, HundredthBoxInFrame100) {
    EXPECT_EQ(FrameSection(1), "Frame01");
    EXPECT_EQ(FrameSection(99), "Frame99");
    EXPECT_EQ(FrameSection(100), "Frame100");
    ScratchDir dir;
    Sheet sheet;
    for (int i = 0; i < 100; ++i) {
        TEPSBox box = TEPSBox::Create({1, 1});
        box.Name = "b" + std::to_string(i + 1);
        sheet.Boxes.push_back(box);
    }
    const std::string file = dir.File("h.kvd");
    SaveSheet(sheet, file, '.');
    EXPECT_NE(ReadFile(file).find("[Frame100]\nName=b100\n"), std::string::npos);
    Sheet loaded;
    FixedMeasure measure;
    LoadSheet(loaded, file, measure);
    ASSERT_EQ(loaded.Boxes.size(), 100u);
    EXPECT_EQ(loaded.Boxes[99].Name, "b100");
}

TEST(SheetFile, RefusedWriteIntoADirectoryKeepsTheSheetModified) {
    ScratchDir dir;
    Sheet sheet = ExampleSheet();
    // The target is a directory, so the write fails. The flag may be cleared only after the file
    // is written, or the user's changes would pass for saved.
    EXPECT_THROW(SaveSheet(sheet, dir.path().string(), '.'), platform::InOutError);
    EXPECT_TRUE(sheet.Modified);
}

}  // namespace
}  // namespace collavo

namespace collavo {
namespace {

using testing::FixedMeasure;
using testing::ReadFile;
using testing::ScratchDir;

// How the settings-file object writes a sheet value by value (the way the sheet was saved
// before it was written in one go): the file must come out with the same lines in the same
// order (blank lines between sections may differ).
void SaveValueByValue(const Sheet& sheet, const std::string& fileName) {
    platform::ProfileFile ini(fileName, platform::ProfileLinks::Follow, kMaxSheetFileSize);
    platform::ProfileUpdate update(ini);
    auto number = [&](const std::string& section, const char* key, double x) {
        ini.WriteString(section, key, SheetNumber(x, '.'));
    };
    // Global is written key by key without being erased, so a foreign key such as Own=1 in the
    // test below can stay.
    ini.WriteInteger("Global", "Count", static_cast<int>(sheet.Boxes.size()));
    ini.WriteInteger("Global", "Landscape", sheet.Landscape ? 1 : 0);
    number("Global", "PaperHeight", sheet.PaperHeight);
    number("Global", "PaperWidth", sheet.PaperWidth);
    int i = 0;
    for (const TEPSBox& box : sheet.Boxes) {
        const std::string section = FrameSection(++i);
        // Erased first so that keys from an earlier box do not linger, such as Extra=x or the font
        // keys of a text box that is now an EPS box.
        ini.EraseSection(section);
        ini.WriteString(section, "Name", box.Name);
        ini.WriteInteger(section, "BBox", box.BBox);
        number(section, "XOrigin", box.XOrigin);
        number(section, "YOrigin", box.YOrigin);
        number(section, "XSize", box.XSize);
        number(section, "YSize", box.YSize);
        if (box.IsText()) {
            ini.WriteInteger(section, "FontType", box.Font.FontType);
            ini.WriteInteger(section, "FontSize", box.Font.FontSize);
            ini.WriteInteger(section, "FontStyle", box.Font.FontStyle);
            ini.WriteInteger(section, "FontColor", static_cast<int>(box.Font.FontColor));
        }
    }
    update.Commit();
}

TEST(SheetFile, SavedInOneGoAsValueByValue) {
    // Into a new file, over a longer sheet with keys and sections of its own and CR LF line
    // ends, into a file without "Global" whose frames stand first, into one with blank lines.
    const std::string existing[] = {
        "",
        "; kommentar\r\n[Global]\r\nCount=5\r\nOwn=1\r\n\r\n[Frame01]\r\nName=alt\r\nExtra=x\r\n"
        "[frame02]\r\nName=alt2\r\n[Frame03]\r\nName=drei\r\n[Other]\r\nKey=v\r\n"
        "[Frame02]\r\nName=again\r\n",
        "[Frame01]\nName=a\n[Frame1]\nName=not the same\n",
        "[Global]\n\n\nPaperWidth=10.0\n\n[Frame05]\nName=e\n\n",
    };
    Sheet sheet = ExampleSheet();
    sheet.Boxes.push_back(sheet.Boxes[0]);
    // A line break inside a name would split its Name line if written raw, so both ways of saving
    // must treat it alike.
    sheet.Boxes[2].Name = "zeilen\nende.eps";
    ScratchDir dir;
    int n = 0;
    for (const std::string& before : existing) {
        const std::string a = dir.File("a" + std::to_string(n) + ".kvd");
        const std::string b = dir.File("b" + std::to_string(n) + ".kvd");
        ++n;
        // An empty entry stands for no file at all, so both ways have to create it.
        if (!before.empty()) {
            dir.Write(a.substr(a.rfind('/') + 1), before);
            dir.Write(b.substr(b.rfind('/') + 1), before);
        }
        // A fresh copy for each round, because SaveSheet alters the sheet it saves.
        Sheet s = sheet;
        SaveSheet(s, a, '.');
        SaveValueByValue(sheet, b);
        auto lines = [](std::string text) {
            std::string out;
            // Searches again from the start after each removal, so longer runs shrink as well:
            // three CR LF in a row take two passes to become one.
            for (std::size_t at; (at = text.find("\r\n\r\n")) != std::string::npos;)
                text.erase(at, 2);
            for (std::size_t at; (at = text.find("\n\n")) != std::string::npos;) text.erase(at, 1);
            return text;
        };
        EXPECT_EQ(lines(ReadFile(a)), lines(ReadFile(b))) << before;
    }
}

TEST(SheetFile, HundredThousandBoxesRoundTrip) {
    // Far beyond a settings file's size (about 12 MB): saved and loaded whole.
    ScratchDir dir;
    Sheet sheet;
    for (int i = 0; i < 100000; ++i) {
        TEPSBox box = TEPSBox::Create({10, 10});
        box.Name = "/bilder/kurve" + std::to_string(i) + ".eps";
        // Steps of 0.1 fit the file's one decimal, so the values survive exactly: box 99999 stands
        // at 19.9 and 23.9, and the comparison at the end can demand equality.
        box.XOrigin = i % 200 / 10.0;
        box.YOrigin = i % 290 / 10.0;
        sheet.Boxes.push_back(box);
    }
    const std::string file = dir.File("gross.kvd");
    SaveSheet(sheet, file, '.');
    // Proves that the sheet has passed the general settings-file limit and depends on its own,
    // larger one.
    EXPECT_GT(std::filesystem::file_size(file), platform::ProfileFile::kMaxSize);
    EXPECT_EQ(SheetFileProblem(file, "gross.kvd"), "");
    Sheet loaded;
    FixedMeasure measure;
    LoadSheet(loaded, file, measure);
    ASSERT_EQ(loaded.Boxes.size(), sheet.Boxes.size());
    EXPECT_EQ(loaded.Boxes[99999], sheet.Boxes[99999]);
    EXPECT_EQ(loaded.Boxes[12345].Name, "/bilder/kurve12345.eps");
}

TEST(SheetFile, ProblemsAreReportedWithTheirReason) {
    ScratchDir dir;
    const std::string none = dir.File("fehlt.kvd");
    // The first argument is the path to look at, the second the name shown in the message.
    EXPECT_EQ(SheetFileProblem(none, "fehlt.kvd"), "Datei:fehlt.kvd nicht gefunden!");
    const std::string huge = dir.Write("riesig.kvd", "[Global]\n");
    // One byte above the limit, the smallest size that is refused.
    std::filesystem::resize_file(huge, kMaxSheetFileSize + 1);  // sparse
    EXPECT_EQ(SheetFileProblem(huge, "riesig.kvd"), "Datei riesig.kvd ist zu groß für Blattdaten!");
    // 50 MB is a sheet like any other.
    const std::string big = dir.Write("gross.kvd", "[Global]\nCount=0\n");
    std::filesystem::resize_file(big, 50u * 1024 * 1024);
    EXPECT_EQ(SheetFileProblem(big, "gross.kvd"), "");
    EXPECT_EQ(SheetFileProblem(dir.path().string(), "ordner"), "Datei ordner ist keine Datei!");
    EXPECT_EQ(SheetFileProblem(dir.Write("bild.kvd", "\x89PNG"), "bild.kvd"),
              "Keine Blattdaten in bild.kvd");
    if (::geteuid() != 0) {  // root reads anything
        const std::string locked = dir.Write("zu.kvd", "[Global]\n");
        ::chmod(locked.c_str(), 0);
        // The text after the colon depends on the system, so only the beginning is compared; rfind
        // with position 0 tests for a prefix.
        EXPECT_EQ(
            SheetFileProblem(locked, "zu.kvd").rfind("Datei zu.kvd kann nicht gelesen werden: ", 0),
            0u);
    }
}

TEST(SheetFile, Windows1252TextsKeepTheirCharacters) {
    // A sheet of the older program holds its texts in Windows-1252; they are read as such,
    // kept through a save (as UTF-8) and read back the same. An EPS file's name names a file
    // of this system: its bytes stay.
    ScratchDir dir;
    // The literal is split after \x9F because a hex escape swallows every hex digit that follows,
    // and the "e" of the name is one.
    const std::string file =
        dir.Write("alt.kvd",
                  "[Global]\nCount=3\n[Frame01]\nName=ged\xE4mpfte \x80 \x96 \x93z\x94\nBBox=2\n"
                  "[Frame02]\nName=Gr\xC3\xBC\xC3\x9F"
                  "e\nBBox=2\n[Frame03]\nName=/bilder/k\xE4se.eps\nBBox=1\n");
    Sheet sheet;
    FixedMeasure measure;
    LoadSheet(sheet, file, measure);
    ASSERT_EQ(sheet.Boxes.size(), 3u);
    // The single bytes E4, 80, 96, 93 and 94 become ä, the euro sign, an en dash and curly quotes.
    // Frame02 of the same file is valid UTF-8 and stays as it is, so the encoding is decided for
    // each text, not for the file.
    const std::string damped =
        "ged\xC3\xA4mpfte \xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x9Cz\xE2\x80\x9D";
    EXPECT_EQ(sheet.Boxes[0].Name, damped);
    EXPECT_EQ(sheet.Boxes[1].Name,
              "Gr\xC3\xBC\xC3\x9F"
              "e");  // UTF-8 already
    EXPECT_EQ(sheet.Boxes[2].Name, "/bilder/k\xE4se.eps");
    EXPECT_EQ(measure.calls.at(0).text, damped);  // measured as shown
    // Saves over the old file, so the second load sees the converted text and must not convert it
    // again.
    SaveSheet(sheet, file, '.');
    EXPECT_EQ(ReadFile(file).find("\xEF\xBF\xBD"), std::string::npos);  // no U+FFFD
    Sheet again;
    LoadSheet(again, file, measure);
    EXPECT_EQ(again.Boxes, sheet.Boxes);
}

TEST(SheetFile, ValuesAreClampedToWhatAPageHolds) {
    ScratchDir dir;
    // 1e300 is a valid finite number, so it is limited to the range instead of being replaced by a
    // default as unreadable text is.
    const std::string file =
        dir.Write("wild.kvd",
                  "[Global]\nCount=2\nPaperWidth=1e300\nPaperHeight=-5\n"
                  "[Frame01]\nName=a.eps\nXOrigin=1e300\nYOrigin=-1e300\nXSize=1e300\nYSize=-3\n"
                  "[Frame02]\nName=Text\nBBox=2\nXOrigin=1e61\nYOrigin=2.5\n");
    Sheet sheet;
    FixedMeasure measure;
    LoadSheet(sheet, file, measure);
    EXPECT_EQ(sheet.PaperWidth, kMaxPaperCm);
    EXPECT_EQ(sheet.PaperHeight, kMinPaperCm);
    ASSERT_EQ(sheet.Boxes.size(), 2u);
    EXPECT_EQ(sheet.Boxes[0].XOrigin, kMaxPaperCm);
    // Origins are limited on both sides, since a box may begin left of or below the page; a size
    // has 0 as its lower bound, so YSize=-3 becomes 0.
    EXPECT_EQ(sheet.Boxes[0].YOrigin, -kMaxPaperCm);
    EXPECT_EQ(sheet.Boxes[0].XSize, kMaxPaperCm);
    EXPECT_EQ(sheet.Boxes[0].YSize, 0);
    EXPECT_EQ(sheet.Boxes[1].XOrigin, kMaxPaperCm);
    EXPECT_EQ(sheet.Boxes[1].YOrigin, 2.5);
}

}  // namespace
}  // namespace collavo
