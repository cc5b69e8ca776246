// Editing with the mouse and the keys: placing with the grid, Escape, copies, deleting, the
// text popup, a new sheet, and the outline that follows the mouse.
#include "collavo/tests/form_test_support.h"

#include "collavo/ps_font_dialog.h"
#include "collavo/sheet_editing.h"

#include <QComboBox>
#include <QImage>
#include <QScrollBar>

namespace collavo::testing {
namespace {

using Editing = FormTest;

TEST(EditingArithmetic, SnapAndHit) {
    EXPECT_EQ(SnapToGrid(734, 50), 700);
    EXPECT_EQ(SnapToGrid(1298, 50), 1250);
    EXPECT_EQ(SnapToGrid(750, 50), 750);
    EXPECT_EQ(SnapToGrid(-20, 50), 0);  // toward zero
    EXPECT_EQ(SnapToGrid(49, 0), 49);   // no grid: no snap

    std::vector<TEPSBox> boxes(3, TEPSBox::Create({2, 2}));
    boxes[1].XOrigin = 1;  // overlaps box 0 on 1..2
    boxes[2].XOrigin = 10;
    struct Case {
        double x, y;
        int hit;
    };
    for (const Case& c : {Case{2.0, 1.0, 0},  // the right border belongs to the box
                          {2.5, 1.0, 1},
                          {0.0, 0.0, 0},
                          {3.0, 2.0, 1},
                          {3.01, 1.0, -1},
                          {12.0, 2.0, 2},
                          {5.0, 5.0, -1},
                          {1.0, -0.01, -1}})
        EXPECT_EQ(HitBox(boxes, c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(Editing, PlacingSnapsTheCentreToTheGrid) {
    TestForm& f = Open();
    SetPaintBoxSize({700, 1000});  // about 3 logical units a pixel
    AddBox(0, 0, 10, 10);
    Click(f, SheetPixel(5, 5));
    ASSERT_EQ(f.MovingIndex, 0);
    EXPECT_EQ(f.SavedOrigin.x, 0);
    EXPECT_EQ(f.GrafikFeld->cursor().shape(), Qt::SizeAllCursor);
    // The pointer was put on the box centre.
    ASSERT_EQ(f.cursorMoves.size(), 1u);
    EXPECT_EQ(f.cursorMoves[0], f.GrafikFeld->mapToGlobal(SheetPixel(5, 5)));

    MoveMouse(f, PixelAt(734, 1298));
    EXPECT_EQ(f.MousePos, QPoint(700, 1250));
    Click(f, PixelAt(734, 1298));
    EXPECT_EQ(f.MovingIndex, -1);
    // The centre (7.0, 12.5) cm from the page corner, less half the box.
    EXPECT_NEAR(Box(0).XOrigin, 2.0, 1e-9);
    EXPECT_NEAR(Box(0).YOrigin, 7.5, 1e-9);
    EXPECT_TRUE(f.Blatt.Modified);
    Paint();
    EXPECT_EQ(f.GrafikFeld->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Editing, EnterPutsDownAndOtherKeysLeaveTheBoxWhereItIs) {
    TestForm& f = Open();
    AddBox(2, 2, 4, 4);
    Click(f, SheetPixel(4, 4));
    MoveMouse(f, PixelAt(1234, 1534));
    PressKey(&f, Qt::Key_Return);
    EXPECT_EQ(f.MovingIndex, -1);
    EXPECT_NEAR(Box(0).XOrigin, 12.0 - 2, 1e-9);
    EXPECT_NEAR(Box(0).YOrigin, 15.0 - 2, 1e-9);

    Click(f, SheetPixel(Box(0).XOrigin + 1, Box(0).YOrigin + 1));
    ASSERT_EQ(f.MovingIndex, 0);
    MoveMouse(f, PixelAt(500, 500));
    PressKey(&f, Qt::Key_A);
    EXPECT_EQ(f.MovingIndex, -1);
    EXPECT_NEAR(Box(0).XOrigin, 10.0, 1e-9);  // unmoved
}

TEST_F(Editing, EscapeRemovesANewBoxAndPutsAMovedOneBack) {
    TestForm& f = Open();
    const std::string eps = WriteEps("kurve.eps", "72 72 540 720");
    answers.openAnswers = {{QString::fromStdString(eps)}};
    f.InsertBtnClick();
    ASSERT_EQ(f.Blatt.Boxes.size(), 1u);
    EXPECT_EQ(f.MovingIndex, 0);
    EXPECT_TRUE(f.NewBoxMoving);
    EXPECT_EQ(f.Blatt.LastEpsFile, eps);
    ASSERT_EQ(answers.fileRequests.size(), 1u);
    EXPECT_EQ(answers.fileRequests[0].title, "EPS-Datei auswählen");
    EXPECT_EQ(answers.fileRequests[0].filter, "EPS-Dateien|*.eps");
    EXPECT_EQ(answers.fileRequests[0].directory, home.path());
    // The outline has the box's half sizes and the pointer went to the middle of the page.
    EXPECT_EQ(f.RubberBand.hw, 825);
    ASSERT_EQ(f.cursorMoves.size(), 1u);
    EXPECT_EQ(f.cursorMoves[0], f.GrafikFeld->mapToGlobal(PixelAt(1050, 1480)));
    PressKey(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.Blatt.Boxes.empty());
    EXPECT_EQ(f.MovingIndex, -1);

    // The next insertion proposes the last file again, from its folder.
    answers.openAnswers = {{QString::fromStdString(eps)}};
    f.InsertBtnClick();
    EXPECT_EQ(answers.fileRequests[1].fileName, "kurve.*");
    EXPECT_EQ(answers.fileRequests[1].directory, home.path());
    Click(f, PixelAt(1000, 1000));
    Click(f, SheetPixel(Box(0).XOrigin + 1, Box(0).YOrigin + 1));
    ASSERT_EQ(f.MovingIndex, 0);
    const double x = Box(0).XOrigin;
    MoveMouse(f, PixelAt(300, 300));
    // With the vertical scroll bar holding the focus, Escape still reaches the form.
    f.LargerItemClick();
    ASSERT_TRUE(f.VertScrollBar->isVisible());
    PressKey(f.VertScrollBar, Qt::Key_Escape);
    EXPECT_EQ(f.Blatt.Boxes.size(), 1u);
    EXPECT_EQ(Box(0).XOrigin, x);
}

TEST_F(Editing, AFileThatIsNoPostScriptInsertsNothing) {
    TestForm& f = Open();
    const std::string path = Home() + "/bild.png";
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fputs("\x89PNG\r\n", file);
        std::fclose(file);
    }
    answers.openAnswers = {{QString::fromStdString(path)}};
    f.InsertBtnClick();
    EXPECT_TRUE(f.Blatt.Boxes.empty());
    EXPECT_EQ(f.MovingIndex, -1);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_TRUE(answers.messages[0].text.startsWith("Kein Postscript in "));
    EXPECT_FALSE(f.Blatt.Modified);
}

TEST_F(Editing, ACopiedTextIsPlacedAndTheNextPickUpIsOnlyAMove) {
    TestForm& f = Open();
    answers.inputs = {QString("Abb. 1")};
    f.InsertTextItemClick();
    ASSERT_EQ(f.Blatt.Boxes.size(), 1u);
    EXPECT_EQ(answers.inputRequests[0].caption, "Text einfügen");
    EXPECT_EQ(f.Blatt.LastText, "Abb. 1");
    EXPECT_EQ(Box(0).BBox, bkText);
    EXPECT_GT(Box(0).XSize, 0.5);
    Click(f, PixelAt(600, 2400));
    const TEPSBox original = Box(0);

    f.popupChoice = "&kopieren";
    Click(f, SheetPixel(original.XOrigin + original.XSize / 2, original.YOrigin + 0.1),
          Qt::RightButton);
    EXPECT_EQ(f.popups, 1);
    ASSERT_EQ(f.Blatt.Boxes.size(), 2u);
    EXPECT_EQ(f.MovingIndex, 1);
    EXPECT_TRUE(f.CopyMoving);
    Click(f, PixelAt(1000, 1000));
    EXPECT_EQ(f.MovingIndex, -1) << f.MousePos.x() << " " << f.RubberBand.cx << " "
                                 << f.RubberBand.hw;
    EXPECT_FALSE(f.CopyMoving);
    EXPECT_EQ(Box(1).Name, "Abb. 1");
    EXPECT_NE(Box(1).XOrigin, original.XOrigin);
    EXPECT_EQ(Box(0), original);

    // Picking up the copy and pressing Escape puts it back; it is not removed.
    const double x = Box(1).XOrigin;
    Click(f, SheetPixel(x + Box(1).XSize / 2, Box(1).YOrigin + 0.1));
    ASSERT_EQ(f.MovingIndex, 1);
    MoveMouse(f, PixelAt(300, 300));
    PressKey(&f, Qt::Key_Escape);
    EXPECT_EQ(f.Blatt.Boxes.size(), 2u);
    EXPECT_EQ(Box(1).XOrigin, x);
}

TEST_F(Editing, RightClickDeletesOnlyOnYes) {
    TestForm& f = Open();
    AddBox(1, 1, 4, 4);
    answers.messageAnswers = {platform::MsgResult::No};
    Click(f, SheetPixel(3, 3), Qt::RightButton);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0].text, "Box löschen?");
    // The question stands at the click (kept on the screen).
    ASSERT_TRUE(answers.messages[0].topLeft.has_value());
    EXPECT_EQ(f.Blatt.Boxes.size(), 1u);
    EXPECT_FALSE(f.Blatt.Modified);
    EXPECT_EQ(f.MovingIndex, -1);

    answers.messageAnswers = {platform::MsgResult::Yes};
    Click(f, SheetPixel(3, 3), Qt::RightButton);
    EXPECT_TRUE(f.Blatt.Boxes.empty());
    EXPECT_TRUE(f.Blatt.Modified);

    // A text item asks through its popup, and "no" still marks the sheet changed.
    answers.inputs = {QString("Text")};
    f.InsertTextItemClick();
    Click(f, PixelAt(600, 600));
    f.Blatt.Modified = false;
    f.popupChoice = "&löschen";
    answers.messageAnswers = {platform::MsgResult::No};
    Click(f, SheetPixel(Box(0).XOrigin + 0.2, Box(0).YOrigin + 0.2), Qt::RightButton);
    EXPECT_EQ(answers.messages.back().text, "Text löschen?");
    EXPECT_EQ(f.Blatt.Boxes.size(), 1u);
    EXPECT_TRUE(f.Blatt.Modified);
}

TEST_F(Editing, ChangingATextMeasuresItAgain) {
    TestForm& f = Open();
    answers.inputs = {QString("kurz")};
    f.InsertTextItemClick();
    Click(f, PixelAt(600, 600));
    const double width = Box(0).XSize;
    f.popupChoice = "&ändern";
    answers.inputs = {QString("ein viel längerer Text")};
    Click(f, SheetPixel(Box(0).XOrigin + 0.2, Box(0).YOrigin + 0.2), Qt::RightButton);
    EXPECT_EQ(answers.inputRequests.back().caption, "Text ändern");
    EXPECT_EQ(answers.inputRequests.back().value, "kurz");
    EXPECT_EQ(Box(0).Name, "ein viel längerer Text");
    EXPECT_GT(Box(0).XSize, 3 * width);
}

TEST_F(Editing, AnotherFontMeasuresTheTextAgain) {
    TestForm& f = Open();
    class FontAnswer : public TPSFontDialog {
    public:
        int result = QDialog::Accepted;

    protected:
        int ShowModal() override {
            SizeCB->setEditText("36");
            return result;
        }
    } fonts;
    f.SetDialogs(nullptr, nullptr, nullptr, nullptr, &fonts);
    answers.inputs = {QString("Titel")};
    f.InsertTextItemClick();
    Click(f, PixelAt(800, 800));
    const TEPSBox before = Box(0);
    f.popupChoice = "&Font";
    fonts.result = QDialog::Rejected;
    f.Blatt.Modified = false;
    Click(f, SheetPixel(Box(0).XOrigin + 0.2, Box(0).YOrigin + 0.2), Qt::RightButton);
    EXPECT_EQ(Box(0), before);
    EXPECT_FALSE(f.Blatt.Modified);
    fonts.result = QDialog::Accepted;
    Click(f, SheetPixel(Box(0).XOrigin + 0.2, Box(0).YOrigin + 0.2), Qt::RightButton);
    EXPECT_EQ(Box(0).Font.FontSize, 36);
    EXPECT_NEAR(Box(0).XSize, before.XSize * 2, before.XSize * 0.05);
    EXPECT_TRUE(f.Blatt.Modified);
    // The default font is the one new texts get, and a changed default touches no item.
    f.PSFontItemClick();
    EXPECT_EQ(f.Blatt.DefaultFont.FontSize, 36);
}

TEST_F(Editing, MiddleButtonAndEmptyPlacesDoNothing) {
    TestForm& f = Open();
    AddBox(1, 1, 4, 4);
    Click(f, SheetPixel(3, 3), Qt::MiddleButton);
    EXPECT_EQ(f.MovingIndex, -1);
    Click(f, SheetPixel(10, 10));
    EXPECT_EQ(f.MovingIndex, -1);
    EXPECT_FALSE(f.Blatt.Modified);
    EXPECT_TRUE(answers.messages.empty());
}

TEST_F(Editing, ANewSheetEndsThePlacing) {
    TestForm& f = Open();
    AddBox(1, 1, 4, 4);
    Click(f, SheetPixel(3, 3));
    ASSERT_EQ(f.MovingIndex, 0);
    // "Alles löschen?" no: nothing happens.
    answers.messageAnswers = {platform::MsgResult::No};
    f.ClearBtnClick();
    EXPECT_EQ(f.Blatt.Boxes.size(), 1u);
    f.Blatt.Modified = false;
    answers.messageAnswers = {platform::MsgResult::Yes};
    f.ClearBtnClick();
    EXPECT_TRUE(f.Blatt.Boxes.empty());
    EXPECT_EQ(f.MovingIndex, -1);
    EXPECT_FALSE(f.Blatt.Modified);
    Paint();
    MoveMouse(f, PixelAt(500, 500));
    Click(f, PixelAt(500, 500));  // no box to put down
    EXPECT_TRUE(f.Blatt.Boxes.empty());
}

TEST_F(Editing, RefreshingWhilePlacingKeepsTheIndexValid) {
    TestForm& f = Open();
    const std::string gone = WriteEps("weg.eps", "0 0 100 100");
    const std::string stays = WriteEps("bleibt.eps", "0 0 100 100");
    for (const std::string& eps : {gone, stays}) {
        answers.openAnswers = {{QString::fromStdString(eps)}};
        f.InsertBtnClick();
        Click(f, PixelAt(1000, 1000));
    }
    Click(f, SheetPixel(Box(1).XOrigin + 1, Box(1).YOrigin + 1));
    ASSERT_EQ(f.MovingIndex, 0);  // the lower index wins where both lie
    std::remove(gone.c_str());
    f.UpdateBtnClick();
    EXPECT_EQ(f.Blatt.Boxes.size(), 1u);
    EXPECT_EQ(f.MovingIndex, -1);
    EXPECT_EQ(answers.messages.back().text.left(6), "Datei ");
    Paint();
}

// The colour of the outline drawn with xor over the white page.
const QColor kOutlineOnWhite(0, 0, 255);

// Whether `color` is within a pixel of (x, y): lines at fractional device positions land on
// either neighbour.
bool ColorNear(const QImage& image, int x, int y, const QColor& color) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (image.pixelColor(x + dx, y + dy) == color) return true;
    return false;
}

TEST_F(Editing, TheOutlineFollowsTheMouseWithoutARepaintOfTheSheet) {
    TestForm& f = Open();
    SetPaintBoxSize({500, 700});
    AddBox(2, 2, 4, 3);
    Click(f, SheetPixel(4, 3.5));
    Paint();
    const int renders = f.SheetRenders();
    const QRect inner = f.RubberBandRect(f.RubberBand).adjusted(2, 2, -2, -2);
    QImage image = f.GrafikFeld->grab().toImage();
    // The outline stands where the box was, in yellow xor white; the box itself is not
    // drawn while it is placed.
    EXPECT_TRUE(ColorNear(image, inner.center().x(), inner.top(), kOutlineOnWhite));
    EXPECT_TRUE(ColorNear(image, inner.left(), inner.center().y(), kOutlineOnWhite));

    MoveMouse(f, PixelAt(1200, 1800));
    const QRect moved = f.RubberBandRect(f.RubberBand).adjusted(2, 2, -2, -2);
    ASSERT_NE(moved, inner);
    image = f.GrafikFeld->grab().toImage();
    EXPECT_TRUE(ColorNear(image, moved.center().x(), moved.top(), kOutlineOnWhite));
    EXPECT_FALSE(ColorNear(image, inner.center().x(), inner.top(), kOutlineOnWhite));
    // The sheet was not drawn again for it: only the strips under the outline were put back.
    EXPECT_EQ(f.SheetRenders(), renders);
}

TEST_F(Editing, TheOutlineStaysOnThePage) {
    TestForm& f = Open();
    AddBox(2, 2, 4, 3);
    Click(f, SheetPixel(4, 3.5));
    MoveMouse(f, QPoint(0, 0));
    EXPECT_EQ(f.RubberBand.cx, 200);         // half the width from the left edge
    EXPECT_EQ(f.RubberBand.cy, 2960 - 150);  // half the height from the top
    Click(f, QPoint(0, 0));
    // The box goes where the outline showed it: inside the page's top-left corner.
    EXPECT_NEAR(Box(0).XOrigin, 0, 1e-9);
    EXPECT_NEAR(Box(0).YOrigin, 29.6 - 3, 1e-9);
}

}  // namespace
}  // namespace collavo::testing
