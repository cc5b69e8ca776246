// The sheet file: its layout, loading with defaults and odd values, saving as one replace.
#include "collavo/sheet_file.h"
#include "collavo/tests/test_support.h"
#include "platform/io_error.h"

#include <gtest/gtest.h>

namespace collavo {
namespace {

using testing::FixedMeasure;
using testing::ReadFile;
using testing::ScratchDir;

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

TEST(SheetFile, SavesTheExampleLayout) {
    ScratchDir dir;
    Sheet sheet = ExampleSheet();
    const std::string file = dir.File("blatt.kvd");
    SaveSheet(sheet, file, '.');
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
    saved.Boxes[1].Font = {0, 24, 0, 3, 0x00FF00};
    const std::string file = dir.File("b.kvd");
    SaveSheet(saved, file, '.');

    Sheet loaded;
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
    ASSERT_EQ(measure.calls.size(), 1u);
    EXPECT_EQ(measure.calls[0].screenName, "Times New Roman");
    EXPECT_EQ(text.XSize, 3.0);  // measured, not the stored 2.1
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
    LoadSheet(loaded, file, measure);
    EXPECT_EQ(loaded.Boxes[0], sheet.Boxes[0]);
    EXPECT_DOUBLE_EQ(loaded.PaperHeight, 29.6);

    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {{"2.5", true, 2.5},   {"2,5", true, 2.5},
                          {"-0,5", true, -0.5}, {"1.23457E+6", true, 1234570},
                          {"+3", true, 3},      {"1,2,3", false, 0},
                          {"1,2.3", false, 0},  {"", false, 0},
                          {"2.5cm", false, 0},  {"nan", false, 0},
                          {"inf", false, 0}};
    for (const Case& c : cases) {
        double x = -99;
        EXPECT_EQ(ParseSheetNumber(c.text, x), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(x, c.value) << c.text;
        }
    }
    EXPECT_EQ(SheetNumber(1234567.0, '.'), "1.23457E+6");
}

TEST(SheetFile, LoadingTakesDefaultsSkipsNamelessFramesAndTamesOddValues) {
    ScratchDir dir;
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
    sheet.Boxes.resize(7);
    FixedMeasure measure;
    LoadSheet(sheet, file, measure);
    EXPECT_DOUBLE_EQ(sheet.PaperWidth, 21.0);
    EXPECT_DOUBLE_EQ(sheet.PaperHeight, 29.6);
    EXPECT_FALSE(sheet.Landscape);
    ASSERT_EQ(sheet.Boxes.size(), 3u);
    EXPECT_EQ(sheet.Boxes[0].Name, "a.eps");
    EXPECT_EQ(sheet.Boxes[0].BBox, bkStandard);
    EXPECT_EQ(sheet.Boxes[0].XSize, 6);
    EXPECT_EQ(sheet.Boxes[0].YSize, 4);
    EXPECT_EQ(sheet.Boxes[1].Font, (TPSFontRec{2, 12, 0, 1, 0xFF}));
    EXPECT_EQ(sheet.Boxes[2].BBox, bkStandard);
    EXPECT_EQ(sheet.Boxes[2].XOrigin, 1.5);
    EXPECT_EQ(sheet.Boxes[2].YSize, 4);
}

TEST(SheetFile, MissingOrUnreadableFileGivesAnEmptySheet) {
    ScratchDir dir;
    for (const std::string& name : {dir.File("none.kvd"), dir.path().string()}) {
        Sheet sheet = ExampleSheet();
        sheet.PaperWidth = 10;
        FixedMeasure measure;
        LoadSheet(sheet, name, measure);
        EXPECT_TRUE(sheet.Boxes.empty());
        EXPECT_DOUBLE_EQ(sheet.PaperWidth, 21.0);
    }
}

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

TEST(SheetFile, EmptySheetLeavesTheFile) {
    ScratchDir dir;
    const std::string file = dir.Write("keep.kvd", "[Global]\nCount=1\n");
    Sheet sheet;
    sheet.Modified = true;
    SaveSheet(sheet, file, '.');
    EXPECT_FALSE(sheet.Modified);
    EXPECT_EQ(ReadFile(file), "[Global]\nCount=1\n");
}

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
    EXPECT_THROW(SaveSheet(sheet, dir.path().string(), '.'), platform::InOutError);
    EXPECT_TRUE(sheet.Modified);
}

}  // namespace
}  // namespace collavo
