// The sheet's operations: inserting EPS files and text items, refreshing, the font table.
#include "collavo/sheet.h"
#include "collavo/eps_file.h"
#include "collavo/tests/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace collavo {
namespace {

using testing::FixedMeasure;
using testing::RecordedMessages;
using testing::ScratchDir;
using testing::SmallEps;

TEST(TEPSBox, CreateGivesTheDefaults) {
    const TEPSBox box = TEPSBox::Create({4, 3});
    EXPECT_EQ(box.Name, "");
    EXPECT_EQ(box.BBox, bkStandard);
    EXPECT_EQ(box.XOrigin, 0);
    EXPECT_EQ(box.XSize, 4);
    EXPECT_EQ(box.YSize, 3);
    EXPECT_EQ(box.Font, (TPSFontRec{1, 18, 0, 0, 0}));
}

// Type and style fall back separately: type 7 with style 2 still gives a bold face, in Times,
// while type 2 with style 9 stays Courier but plain. Symbol ignores the style, so 3/0 and 3/3
// agree.
TEST(PSFontNames, NamesByTypeAndStyleAndOutOfRangeValues) {
    struct Case {
        std::uint16_t type, style;
        const char* name;
    };
    const Case cases[] = {
        {0, 3, "Times-BoldItalic"}, {1, 0, "Helvetica"}, {1, 1, "Helvetica-Oblique"},
        {2, 2, "Courier-Bold"},     {3, 0, "Symbol"},    {3, 3, "Symbol"},
        {7, 2, "Times-Bold"},       {2, 9, "Courier"},   {65535, 65535, "Times-Roman"},
    };
    for (const Case& c : cases) {
        TPSFontRec font;
        font.FontType = c.type;
        font.FontStyle = c.style;
        EXPECT_STREQ(PSNameOf(font), c.name) << c.type << "/" << c.style;
    }
}

TEST(InsertEpsFile, AppendsTheBoxWithItsBoundingBox) {
    ScratchDir dir;
    const std::string file = dir.Write("k.eps", SmallEps("%%BoundingBox: 72 72 540 720"));
    Sheet sheet;
    RecordedMessages messages;
    // The result is the new box's index, so 0 means the first box rather than plain success; a
    // rejected file gives -1.
    EXPECT_EQ(InsertEpsFile(sheet, file, messages), 0);
    // An ASSERT, since the reference taken next would be undefined on an empty vector.
    ASSERT_EQ(sheet.Boxes.size(), 1u);
    const TEPSBox& box = sheet.Boxes[0];
    EXPECT_EQ(box.Name, file);
    EXPECT_EQ(box.BBox, bkBoundingBox);
    // Points become centimetres by dividing by 28.35: 72 / 28.35 = 2.5397. The tolerance is tight
    // enough to tell this from the exact inch, 2.5400. Width and height are differences of the
    // corners: (540 - 72) / 28.35 = 16.508 and (720 - 72) / 28.35 = 22.857.
    EXPECT_NEAR(box.XOrigin, 2.5397, 1e-4);
    EXPECT_NEAR(box.XSize, 16.508, 1e-3);
    EXPECT_NEAR(box.YSize, 22.857, 1e-3);
    EXPECT_TRUE(sheet.Modified);
    EXPECT_EQ(sheet.LastEpsFile, file);
}

TEST(InsertEpsFile, WithoutBoundingBoxTakesTheStandardSize) {
    ScratchDir dir;
    Sheet sheet;
    sheet.StdBoxSize = {6, 4};
    RecordedMessages messages;
    EXPECT_EQ(InsertEpsFile(sheet, dir.Write("n.eps", SmallEps("")), messages), 0);
    // The missing bounding box is reported, yet the insertion goes through with index 0.
    EXPECT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(sheet.Boxes[0].BBox, bkStandard);
    EXPECT_EQ(sheet.Boxes[0].XSize, 6);
    EXPECT_EQ(sheet.Boxes[0].YSize, 4);
}

TEST(InsertEpsFile, RejectedFileLeavesTheSheet) {
    ScratchDir dir;
    Sheet sheet;
    RecordedMessages messages;
    EXPECT_EQ(InsertEpsFile(sheet, dir.Write("x.txt", "plain text\n"), messages), -1);
    EXPECT_TRUE(sheet.Boxes.empty());
    EXPECT_FALSE(sheet.Modified);
    // The path is remembered even though the file was refused; only the boxes and the modified
    // flag stay untouched.
    EXPECT_EQ(sheet.LastEpsFile, dir.File("x.txt"));
    EXPECT_EQ(messages.errors, std::vector<std::string>{NoPostScriptMessage(dir.File("x.txt"))});
}

TEST(InsertTextItem, TakesTheDefaultFontAndMeasures) {
    Sheet sheet;
    // The third value, 45, is there to be dropped: the new item starts with 0 in that field and
    // takes the other four from the default.
    sheet.DefaultFont = {2, 36, 45, 3, 0x0000FF};
    FixedMeasure measure;
    EXPECT_EQ(InsertTextItem(sheet, "Abb. 1", measure), 0);
    const TEPSBox& box = sheet.Boxes[0];
    EXPECT_EQ(box.BBox, bkText);
    EXPECT_EQ(box.Name, "Abb. 1");
    EXPECT_EQ(box.Font, (TPSFontRec{2, 36, 0, 3, 0x0000FF}));
    ASSERT_EQ(measure.calls.size(), 1u);
    EXPECT_EQ(measure.calls[0].screenName, "Courier New");
    // Text heights use exactly 72 points to the inch, not the 28.35 of the bounding boxes: 36 / 72
    // * 2.54 = 1.27 cm.
    EXPECT_NEAR(measure.calls[0].heightCm, 36 / 72.0 * 2.54, 1e-12);
    EXPECT_EQ(measure.calls[0].style, 3);
    // FixedMeasure gives 0.5 cm per byte, and "Abb. 1" has 6 bytes.
    EXPECT_EQ(box.XSize, 3.0);
    EXPECT_NEAR(box.YSize, 1.27, 1e-12);
    EXPECT_EQ(sheet.LastText, "Abb. 1");
    EXPECT_TRUE(sheet.Modified);
}

TEST(RefreshBoxes, RemovesMissingFilesRereadsTheRestAndKeepsPlaces) {
    ScratchDir dir;
    Sheet sheet;
    RecordedMessages messages;
    FixedMeasure measure;
    const std::string a = dir.Write("a.eps", SmallEps("%%BoundingBox: 0 0 100 100"));
    const std::string b = dir.Write("b.eps", SmallEps("%%BoundingBox: 0 0 100 100"));
    const std::string c = dir.Write("c.eps", SmallEps(""));
    InsertEpsFile(sheet, a, messages);
    InsertTextItem(sheet, "t", measure);
    InsertEpsFile(sheet, b, messages);
    InsertEpsFile(sheet, c, messages);
    // No file gives an origin of 5 cm, so a refresh that took the position from the file again
    // would show.
    for (TEPSBox& box : sheet.Boxes) box.XOrigin = 5;
    sheet.Boxes[3].XSize = 3;  // a standard box keeps its size without a bounding box
    // The insertions set the flag and reported c.eps; both are reset so that the checks below see
    // only what the refresh does.
    sheet.Modified = false;
    messages.errors.clear();

    std::filesystem::remove(a);
    // The right edge 293.5 is not taken over. The former width of 100 points stands in for that
    // edge, which leaves 100 - 10 = 90 points, while the height follows the new file: 200 - 10 =
    // 190.
    dir.Write("b.eps", SmallEps("%%BoundingBox: 10 10 293.5 200"));
    int moving = 3;  // the box of c.eps is being placed
    RefreshBoxes(sheet, messages, &moving);

    ASSERT_EQ(sheet.Boxes.size(), 3u);
    EXPECT_EQ(sheet.Boxes[0].Name, "t");
    EXPECT_EQ(sheet.Boxes[1].Name, b);
    EXPECT_EQ(sheet.Boxes[1].XOrigin, 5);
    EXPECT_NEAR(sheet.Boxes[1].XSize, (100 - 10) / 28.35, 1e-9);  // fallback: the old width
    EXPECT_NEAR(sheet.Boxes[1].YSize, 190 / 28.35, 1e-9);
    EXPECT_EQ(sheet.Boxes[2].BBox, bkStandard);
    EXPECT_EQ(sheet.Boxes[2].XSize, 3);
    // Removing a.eps at index 0 moves c.eps from 3 to 2, and the index follows it.
    EXPECT_EQ(moving, 2);
    // A refresh does not count as an edit, even when it drops a box or changes a size.
    EXPECT_FALSE(sheet.Modified);
    ASSERT_EQ(messages.errors.size(), 2u);  // c.eps has no bounding box; a.eps is gone
    // The order is part of the check: c.eps is reported before a.eps, although a.eps stood first
    // on the sheet.
    EXPECT_EQ(messages.errors[0], NoBoundingBoxMessage(c));
    EXPECT_EQ(messages.errors[1], EpsNotFoundMessage(a));
}

// Removing the placed box itself sets the index to -1, and removing one before it lowers the index
// by one.
TEST(RemoveBox, KeepsThePlacedBoxIndexValid) {
    Sheet sheet;
    sheet.Boxes.resize(3);
    int moving = 1;
    RemoveBox(sheet, 1, &moving);
    EXPECT_EQ(moving, -1);
    moving = 1;
    RemoveBox(sheet, 0, &moving);
    EXPECT_EQ(moving, 0);
    RemoveBox(sheet, 5, &moving);  // out of range: nothing
    EXPECT_EQ(sheet.Boxes.size(), 1u);
}

}  // namespace
}  // namespace collavo

namespace collavo {
namespace {

TEST(PrintedText, ThePreviewShowsWhatThePrinterPrints) {
    // Windows-1252 has ü, ß, €, – and the curly quotes; not α, which prints as "?". Control
    // characters have no glyph; a Symbol text keeps its bytes, the font's own codes.
    TEPSBox box = TEPSBox::Create({10, 10});
    box.BBox = bkText;
    // The literal is split after \x9F because the following "e" is a hex digit and would be read
    // as part of the escape.
    box.Name =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x9Cx\xE2\x80\x9D \xCE\xB1\x01";
    EXPECT_EQ(PrintedText(box),
              "Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x9Cx\xE2\x80\x9D ?");
    // The same box now takes the Symbol path, where a character without a glyph is left out
    // instead of becoming "?".
    box.Font.FontType = 3;
    box.Name = "abg \xC2\xB1\xE2\x82\xAC";  // 0xB1 is Symbol's plus-minus; 0x80 has no glyph
    EXPECT_EQ(PrintedText(box), "abg \xC2\xB1");
}

}  // namespace
}  // namespace collavo
