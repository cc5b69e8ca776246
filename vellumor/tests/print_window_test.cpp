// File > Print of the page window, driven by real input on the shown windows: Ctrl+P, keys
// into the printer list, clicks on the dialog's choices and its Print button. The jobs go
// into a cupsd of the test's own and are read back byte for byte.
#include "vellumor/print_window.h"
#include "vellumor/main_form.h"
#include "vellumor/print_dialog.h"
#include "vellumor/view_form.h"

#include "common/widgets/notice_window.h"
#include "platform/testing/event_wait.h"
#include "platform/testing/private_cups.h"
#include "platform/testing/recording_answerer.h"
#include "platform/testing/scratch_dir.h"
#include "platform/testing/user_input.h"
#include "test_support.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace vellumor {
namespace {

namespace fs = std::filesystem;
using platform::testing::ClickInto;
using platform::testing::PrivateCups;
using platform::testing::RunEventsUntil;
using platform::testing::ScratchDir;
using test::Selection;

class PrintWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        cups = new PrivateCups;
        if (!cups->Ok()) return;
        ASSERT_TRUE(cups->AddQueue("window", "window.ps"));
        ASSERT_TRUE(cups->AddQueue("refusing", "refusing.ps"));
        ASSERT_EQ(cups->Tool({"cupsreject", "refusing"}), 0);
        // libcups in this process asks this cupsd.
        setenv("CUPS_SERVER", cups->Socket().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete cups;
        cups = nullptr;
    }

    void SetUp() override {
        if (!cups->Ok()) GTEST_SKIP() << "no private cupsd: " << cups->Why();
        // The ports of this test's own ports.ini.
        setenv("XDG_CONFIG_HOME", home.File("config").c_str(), 1);
        fs::create_directories(home.File("config/print-suite"));
        form = std::make_unique<TF_Main>(32, home.File("vellumor.ini"));
        view = form->F_View;
        answerer.openAnswers.push_back({QString::fromStdString(document)});
        form->Button1Click();
        RunEventsUntil([&] { return !form->Rendering(); });
        ASSERT_TRUE(platform::testing::ShowActive(view));
        connect = QObject::connect(view->Printing, &ViewerPrint::Finished,
                                   [this](bool printed) { finished.push_back(printed); });
    }
    void TearDown() override { QObject::disconnect(connect); }

    // Ctrl+P on the page window; the dialog it opens.
    TF_Print& OpenDialog() {
        EXPECT_TRUE(platform::testing::ShowActive(view));
        QTest::keyClick(view->ScrollBox1, Qt::Key_P, Qt::ControlModifier);
        TF_Print& dialog = *view->Printing->Dialog();
        RunEventsUntil([&] { return dialog.isVisible(); });
        return dialog;
    }
    // Picks the printer whose caption begins with `start` with the arrow keys on the list.
    static void Pick(TF_Print& dialog, const QString& start) {
        QComboBox* list = dialog.CB_Printer;
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < list->count() && !list->currentText().startsWith(start); ++i)
            QTest::keyClick(list, Qt::Key_Down);
        EXPECT_TRUE(list->currentText().startsWith(start));
    }
    static void Click(QWidget* widget) {
        QPoint at = widget->rect().center();
        // A radio button takes clicks on its circle and caption only, at its left.
        if (qobject_cast<QRadioButton*>(widget)) at.setX(widget->fontMetrics().height());
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    }
    // Presses Print and waits for the run's end; what the queue got (nothing: empty).
    std::string PrintInto(TF_Print& dialog, const std::string& out) {
        fs::remove(out);
        const std::size_t runs = finished.size();
        Click(dialog.B_Print);
        RunEventsUntil([&] { return finished.size() > runs; });
        if (!finished.back() || !PrivateCups::WaitFor(out)) return {};
        return ScratchDir::ReadFile(out);
    }

    static PrivateCups* cups;
    ScratchDir home;
    std::string document = test::Fixture("five-pages.ps");
    platform::testing::ScopedRecordingAnswerer answerer;
    std::unique_ptr<TF_Main> form;
    TF_View* view = nullptr;
    std::vector<bool> finished;
    QMetaObject::Connection connect;
};

PrivateCups* PrintWindow::cups = nullptr;

// The page shown, then a list typed into the dialog with two copies, then all pages: each the
// bytes the page index cuts out, in the order asked.
TEST_F(PrintWindow, ThePageShownAListAndAllPages) {
    EXPECT_TRUE(view->A_Print->isEnabled());
    Click(view->B_Next);
    Click(view->B_Next);
    ASSERT_EQ(view->L_Page->text(), "3 of 5");

    TF_Print& dialog = OpenDialog();
    EXPECT_EQ(dialog.windowTitle(), "Print");
    EXPECT_EQ(dialog.RB_Shown->text(), "Page &shown (3 of 5)");
    EXPECT_TRUE(dialog.RB_All->isChecked());
    // The queues, sorted, then the ports with where they go.
    ASSERT_EQ(dialog.CB_Printer->count(), 6);
    EXPECT_EQ(dialog.CB_Printer->itemText(0), "refusing");
    EXPECT_EQ(dialog.CB_Printer->itemText(2), "LPT1 (/dev/lp0)");
    Pick(dialog, "w");
    Click(dialog.RB_Shown);
    const std::string out = cups->Out("window.ps");
    EXPECT_TRUE(PrintInto(dialog, out) == Selection(document, {2}));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(view->Printing->Notice().isVisible());

    // The dialog keeps the printer; typing a list chooses it.
    OpenDialog();
    EXPECT_EQ(dialog.CB_Printer->currentText(), "window");
    ClickInto(dialog.E_Pages);
    QTest::keyClicks(dialog.E_Pages, "4, 1");
    EXPECT_TRUE(dialog.RB_List->isChecked());
    ClickInto(dialog.SE_Copies);
    QTest::keyClick(dialog.SE_Copies, Qt::Key_Up);
    EXPECT_TRUE(PrintInto(dialog, out) == Selection(document, {3, 0}));
    EXPECT_EQ(ScratchDir::ReadFile(out + ".copies"), "2\n");

    OpenDialog();
    Click(dialog.RB_All);
    QTest::keyClick(dialog.SE_Copies, Qt::Key_Down);
    EXPECT_EQ(dialog.SE_Copies->value(), 1);
    const std::string all = PrintInto(dialog, out);
    EXPECT_TRUE(all == ScratchDir::ReadFile(document));
    EXPECT_EQ(ScratchDir::ReadFile(out + ".copies"), "1\n");
    EXPECT_TRUE(answerer.messages.empty());
}

// A wrong list is said at once and the dialog stays; a queue that refuses the job and a port
// that can't be opened are said in a box after the run.
TEST_F(PrintWindow, FailuresComeInABox) {
    TF_Print& dialog = OpenDialog();
    Pick(dialog, "w");
    ClickInto(dialog.E_Pages);
    QTest::keyClicks(dialog.E_Pages, "3-");
    Click(dialog.B_Print);
    ASSERT_EQ(answerer.messageTexts(),
              QStringList{"\"3-\" is no list of pages: give page numbers and ranges such as "
                          "1,5-9,11003."});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), dialog.E_Pages);

    // The wrong list is selected for typing anew: the last character goes.
    QTest::keyClick(dialog.E_Pages, Qt::Key_End);
    QTest::keyClick(dialog.E_Pages, Qt::Key_Backspace);
    EXPECT_EQ(dialog.E_Pages->text(), "3");
    Pick(dialog, "r");
    PrintInto(dialog, cups->Out("refusing.ps"));
    EXPECT_FALSE(finished.back());
    ASSERT_EQ(answerer.messages.size(), 2u);
    EXPECT_EQ(answerer.messages.back().text,
              "The printer queue \"refusing\" did not take the job: Destination \"refusing\" is "
              "not accepting jobs.");
    EXPECT_EQ(answerer.messages.back().type, platform::MsgType::Error);

    home.Write("config/print-suite/ports.ini", "[Ports]\nLPT2=" + home.File("gone") + "\n");
    OpenDialog();
    Pick(dialog, "LPT2");
    PrintInto(dialog, home.File("gone"));
    ASSERT_EQ(answerer.messages.size(), 3u);
    EXPECT_TRUE(answerer.messages.back().text.startsWith(
        QString::fromStdString("LPT2 (" + home.File("gone") + ") cannot be opened: ")));
}

// A document whose pages turn out not to follow its comments (it renders in sequence) prints
// only whole: cut by its comments, the pages would not be the ones shown.
TEST_F(PrintWindow, PagesThatLieAboutTheStructurePrintOnlyWhole) {
    const std::string lying = test::Fixture("lying-structure.ps");
    answerer.openAnswers.push_back({QString::fromStdString(lying)});
    form->Button1Click();
    RunEventsUntil([&] { return !form->Rendering() && form->GS->PageCount() == 4; });
    TF_Print& dialog = OpenDialog();
    Pick(dialog, "w");
    Click(dialog.RB_Shown);
    PrintInto(dialog, cups->Out("window.ps"));
    EXPECT_FALSE(finished.back());
    EXPECT_EQ(answerer.messageTexts(),
              QStringList{"lying-structure.ps can only be printed whole, not page by page: The "
                          "pages of this document do not follow its structure comments, so it "
                          "is rendered in sequence. Choose \"All pages\" to print it."});
    OpenDialog();
    Click(dialog.RB_All);
    EXPECT_TRUE(PrintInto(dialog, cups->Out("window.ps")) == ScratchDir::ReadFile(lying));
}

// A port named by a plain file takes the page shown; Cancel prints nothing.
TEST_F(PrintWindow, APortAndCancel) {
    const std::string device = home.Write("device", "");
    home.Write("config/print-suite/ports.ini", "[Ports]\nLPT1=" + device + "\n");
    TF_Print& dialog = OpenDialog();
    Click(dialog.B_Cancel);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(finished.empty());

    OpenDialog();
    EXPECT_EQ(dialog.CB_Printer->itemText(2), QString::fromStdString("LPT1 (" + device + ")"));
    Pick(dialog, "LPT1");
    Click(dialog.RB_Shown);
    const std::size_t runs = finished.size();
    Click(dialog.B_Print);
    RunEventsUntil([&] { return finished.size() > runs; });
    EXPECT_TRUE(finished.back());
    EXPECT_TRUE(ScratchDir::ReadFile(device) == Selection(document, {0}));
}

// The notice shows the job on its way to a slow printer while the window goes on; Escape on
// it ends the job (the printer would take some 14 s), which is no failure to report.
TEST_F(PrintWindow, TheNoticeEndsAJobOnItsWay) {
    home.Write("config/print-suite/ports.ini",
               std::string("[Ports]\nLPT1=|") + SLOW_READER_PROGRAM + " 512 200\n");
    TF_Print& dialog = OpenDialog();
    Pick(dialog, "LPT1");
    Click(dialog.B_Print);
    common::THinweis& notice = view->Printing->Notice();
    RunEventsUntil([&] { return notice.isVisible() || !finished.empty(); });
    ASSERT_TRUE(finished.empty());
    EXPECT_EQ(notice.MsgDesc->text() + notice.MsgText->text() + notice.MsgSuffix->text(),
              QString::fromStdString("Printing " + document + " on LPT1"));
    EXPECT_EQ(notice.windowTitle(), "Print");
    // The page window still turns its pages meanwhile.
    Click(view->B_Next);
    EXPECT_EQ(view->L_Page->text(), "2 of 5");
    QTest::keyClick(&notice, Qt::Key_Escape);
    RunEventsUntil([&] { return !finished.empty(); });
    EXPECT_FALSE(finished.back());
    EXPECT_TRUE(answerer.messages.empty()) << answerer.messageTexts().join('|').toStdString();
}

}  // namespace
}  // namespace vellumor
