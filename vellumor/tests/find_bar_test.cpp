// The find bar as a user works it: Ctrl+F, typing, F3 and Shift+F3, Enter and Shift+Enter,
// "Match case", Escape and Stop, by real key events on the shown window; the marks over the
// hits.
#include "vellumor/main_form.h"
#include "vellumor/view_form.h"

#include "test_support.h"

#include "platform/testing/recording_answerer.h"
#include "platform/testing/user_input.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace vellumor {
namespace {

class FindBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TF_Main>(32, dir.filePath("vellumor.ini").toStdString());
        view = form->F_View;
        find = view->Find;
    }

    std::string Save(const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return dir.filePath(name).toStdString();
    }

    std::string Groff() {
        QProcess groff;
        groff.start("groff", {"-ms", "-Tps"});
        groff.write(
            ".LP\nThe render pool starts here.\n.bp\n.LP\nA second page: render once "
            "more, and render again.\n.bp\n.LP\nNothing here.\n");
        groff.closeWriteChannel();
        EXPECT_TRUE(groff.waitForFinished(60000));
        return Save("groff.ps", groff.readAllStandardOutput());
    }

    void Open(const std::string& file) {
        answerer.openAnswers.push_back({QString::fromStdString(file)});
        form->Button1Click();
        Settle();
        ASSERT_TRUE(platform::testing::ShowActive(view));
    }

    // Runs the window's events until nothing is rendered or searched; the bound is only for
    // a hung test.
    void Settle() {
        QElapsedTimer clock;
        clock.start();
        while ((find->Searching() || form->Rendering()) && clock.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QApplication::processEvents();
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view;
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    }

    QString Counter() const { return view->L_Page->text(); }
    QString Hits() const { return find->L_Hits->text(); }
    int Marks(int* current = nullptr) const {
        int shown = -1;
        const int count = static_cast<int>(find->ShownHits(shown).size());
        if (current) *current = shown;
        return count;
    }

    QTemporaryDir dir;
    platform::testing::ScopedRecordingAnswerer answerer;
    std::unique_ptr<TF_Main> form;
    TF_View* view = nullptr;
    FindBar* find = nullptr;
};

TEST_F(FindBarTest, KeysThroughTheHits) {
    Open(Groff());
    EXPECT_FALSE(find->isVisible());
    Key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(find->isVisible());
    EXPECT_TRUE(find->E_Find->hasFocus());
    EXPECT_EQ(find->L_Find->text(), "Find:");
    EXPECT_EQ(find->C_MatchCase->text(), "Match case");
    EXPECT_FALSE(find->C_MatchCase->isChecked());
    QTest::keyClicks(find->E_Find, "RENDER");
    Settle();
    // Case is ignored; the first hit from the shown page on is the current one.
    EXPECT_EQ(Counter(), "1 of 3");
    EXPECT_EQ(Hits(), "1 of 3 hits");
    int current = -1;
    EXPECT_EQ(Marks(&current), 1);
    EXPECT_EQ(current, 0);
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString counter;
        QString hits;
        int current;
    };
    for (const Step& step : std::vector<Step>{
             {Qt::Key_F3, Qt::NoModifier, "2 of 3", "2 of 3 hits", 0},
             {Qt::Key_Return, Qt::NoModifier, "2 of 3", "3 of 3 hits", 1},
             {Qt::Key_F3, Qt::NoModifier, "1 of 3", "1 of 3 hits", 0},  // round the end
             {Qt::Key_F3, Qt::ShiftModifier, "2 of 3", "3 of 3 hits", 1},
             {Qt::Key_Return, Qt::ShiftModifier, "2 of 3", "2 of 3 hits", 0},
             {Qt::Key_Enter, Qt::ShiftModifier, "1 of 3", "1 of 3 hits", 0}}) {
        Key(step.key, step.modifiers);
        const std::string what = QKeySequence(step.key | step.modifiers).toString().toStdString();
        EXPECT_EQ(Counter(), step.counter) << what;
        EXPECT_EQ(Hits(), step.hits) << what;
        int shown = -1;
        Marks(&shown);
        EXPECT_EQ(shown, step.current) << what;
    }
    EXPECT_TRUE(find->E_Find->hasFocus());  // the keys stay in the field
    if (const char* grabs = std::getenv("VELLUMOR_GRAB_DIR")) {
        Key(Qt::Key_F3);  // page 2, its first hit current and its second marked
        QApplication::processEvents();
        EXPECT_TRUE(view->grab().save(QString(grabs) + "/find-current.png"));
        Key(Qt::Key_F3, Qt::ShiftModifier);
    }

    // "Match case": the capitals are in no page.
    QTest::mouseClick(find->C_MatchCase, Qt::LeftButton, Qt::NoModifier,
                      QPoint(4, find->C_MatchCase->height() / 2));
    ASSERT_TRUE(find->C_MatchCase->isChecked());
    Settle();
    EXPECT_EQ(Hits(), "No hits");
    EXPECT_EQ(Marks(), 0);
    find->E_Find->setFocus();
    find->E_Find->selectAll();
    QTest::keyClicks(find->E_Find, "render once");  // two words
    Settle();
    EXPECT_EQ(Hits(), "1 of 1 hit");
    EXPECT_EQ(Counter(), "2 of 3");

    Key(Qt::Key_Escape);
    EXPECT_FALSE(find->isVisible());
    EXPECT_EQ(Marks(), 0);
    // F3 with the bar closed opens it again.
    Key(Qt::Key_F3);
    EXPECT_TRUE(find->isVisible());
}

// The search starts at the page shown and goes round the end.
TEST_F(FindBarTest, FromTheShownPageOnAndRound) {
    Open(Groff());
    form->GS->GotoPage(3);
    view->ShowPageNumber();
    Settle();
    Key(Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(find->E_Find, "pool");
    Settle();
    EXPECT_EQ(Counter(), "1 of 3");
    EXPECT_EQ(Hits(), "1 of 1 hit");
}

// The Stop command ends a search that would never end, as it ends the rendering.
TEST_F(FindBarTest, StopEndsTheSearch) {
    Open(test::Fixture("five-pages.ps"));
    Key(Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(find->E_Find, "nowhere");
    ASSERT_TRUE(find->Searching());
    EXPECT_TRUE(view->A_Stop->isEnabled());
    view->A_Stop->trigger();
    EXPECT_FALSE(find->Searching());
    EXPECT_EQ(Hits(), "Stopped, no hits");
    EXPECT_FALSE(view->A_Stop->isEnabled());
    // Typing on searches again; closing the bar ends that search too.
    QTest::keyClicks(find->E_Find, "x");
    EXPECT_TRUE(find->Searching());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(find->Searching());
}

// The marks lie over the words on the page as shown, at 75 and 150 dpi: the paper under a
// mark is tinted, and a mark holds the word's dark pixels.
TEST_F(FindBarTest, MarksLieOverTheWords) {
    form->SetAntialias(false);
    Open(Groff());
    const char* grabs = std::getenv("VELLUMOR_GRAB_DIR");
    auto check = [&](const std::string& what) {
        Key(Qt::Key_F, Qt::ControlModifier);
        find->E_Find->selectAll();
        QTest::keyClicks(find->E_Find, "pool starts");
        Settle();
        int current = -1;
        const std::vector<QRectF> marks = find->ShownHits(current);
        ASSERT_EQ(marks.size(), 1u) << what;
        const QRect mark = marks[0].toAlignedRect();
        const QImage plain = view->Image->Bitmap().convertToFormat(QImage::Format_RGB32);
        const QImage shown = view->Image->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(plain.size(), shown.size()) << what;
        int dark = 0, darkInside = 0, tinted = 0, paper = 0;
        // Along the line (or down it, turned) a little way; across it the height of a line.
        const int across = std::min(mark.width(), mark.height());
        const QRect around = mark.width() >= mark.height() ? mark.adjusted(-1, -across, 1, across)
                                                           : mark.adjusted(-across, -1, across, 1);
        for (int y = std::max(0, around.top()); y <= std::min(plain.height() - 1, around.bottom());
             ++y)
            for (int x = std::max(0, around.left());
                 x <= std::min(plain.width() - 1, around.right()); ++x) {
                const bool black = qGray(plain.pixel(x, y)) < 128;
                dark += black;
                if (!mark.contains(x, y)) continue;
                darkInside += black;
                if (black) continue;
                ++paper;
                const QRgb p = shown.pixel(x, y);
                tinted += qRed(p) > qBlue(p) + 40;
            }
        EXPECT_GT(darkInside, 0) << what;
        EXPECT_GE(darkInside, dark * 95 / 100) << what;
        EXPECT_GE(tinted, paper * 95 / 100) << what;
        if (grabs) {
            EXPECT_TRUE(view->grab().save(QString(grabs) + "/find-" + QString::fromStdString(what) +
                                          ".png"));
        }
    };
    for (int index : {1, 2}) {  // 75 and 150 dpi
        view->CB_Res->setCurrentIndex(index);
        Settle();
        check(view->CB_Res->currentText().toStdString());
    }
    view->A_RotateRight->trigger();  // the picture turned a quarter clockwise
    Settle();
    check("turned");
}

}  // namespace
}  // namespace vellumor
