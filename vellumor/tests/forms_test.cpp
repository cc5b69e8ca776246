#include "vellumor/main_form.h"
#include "vellumor/view_form.h"

#include "test_support.h"

#include <QApplication>
#include <QFile>

#include "platform/testing/recording_answerer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vellumor {
namespace {

using test::Fixture;

class FormsTest : public ::testing::Test {
protected:

    void SetUp() override { form = std::make_unique<TF_Main>(32); }

    // Opens `file` through "Open File" and the scripted file dialog.
    void Open(const std::string& file) {
        answerer.openAnswers.push_back({QString::fromStdString(file)});
        form->Button1Click();
    }

    // Runs `probe` after the form's own page handler, for every page that arrives.
    void AfterEachPage(std::function<void(int)> probe) {
        TgsPageGeneratedEvent own = form->GS->OnPageGenerated();
        form->GS->SetOnPageGenerated([own, probe](int page) {
            own(page);
            probe(page);
        });
    }

    QString Counter() const { return form->F_View->L_Page->text(); }
    const QImage& Shown() const { return form->F_View->Image->Bitmap(); }

    platform::testing::ScopedRecordingAnswerer answerer;
    std::unique_ptr<TF_Main> form;
};

TEST_F(FormsTest, WindowsAsCreated) {
    EXPECT_EQ(form->windowTitle(), "Vellumor");
    EXPECT_EQ(form->Button1->text(), "Open File");
    EXPECT_EQ(form->M_Log->font().family(), "Courier New");
    EXPECT_EQ(form->F_View->windowTitle(), "Viewer");
    EXPECT_FALSE(form->F_View->isVisible());
    EXPECT_EQ(form->F_View->CB_Res->currentText(), "75dpi");
    EXPECT_EQ(form->F_View->CB_Res->count(), 5);
    EXPECT_EQ(form->F_View->pb->maximum(), 2000);
    EXPECT_EQ(form->F_View->pb->value(), 0);
    EXPECT_EQ(form->GS->ViewBitmap(), &form->F_View->Image->Bitmap());
}

TEST_F(FormsTest, FirstPageShowsAsSoonAsItExists) {
    std::vector<QString> counters;
    std::vector<QSize> shown;
    AfterEachPage([&](int) {
        counters.push_back(Counter());
        shown.push_back(Shown().size());
    });
    Open(Fixture("three-pages.ps"));
    EXPECT_EQ(counters, (std::vector<QString>{"1 of 1", "1 of 2", "1 of 3"}));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_FALSE(shown[0].isEmpty());
    EXPECT_TRUE(form->Rendered);
    EXPECT_TRUE(form->F_View->isVisible());
    EXPECT_EQ(form->F_View->Image->size(), Shown().size());
    EXPECT_EQ(Shown(), form->GS->GetPage(1));

    EXPECT_NE(form->M_Debug->toPlainText().indexOf("called output"), -1);
    EXPECT_NE(form->M_Log->toPlainText().indexOf("GPL Ghostscript"), -1);
}

TEST_F(FormsTest, PagingButtonsAndANewResolutionKeepThePage) {
    Open(Fixture("five-pages.ps"));
    const QSize at75 = Shown().size();
    form->F_View->B_PreviousClick();  // on page 1: the counter is only written again
    EXPECT_EQ(Counter(), "1 of 5");
    form->F_View->B_Next->click();
    form->F_View->B_NextClick();
    EXPECT_EQ(Counter(), "3 of 5");

    form->F_View->CB_Res->setCurrentIndex(3);  // "300dpi"
    EXPECT_EQ(form->GS->Resolution(), 300);
    EXPECT_EQ(form->GS->CurrentPage(), 3);
    EXPECT_EQ(Counter(), "3 of 5");
    EXPECT_NEAR(Shown().width(), at75.width() * 4, 4);
    EXPECT_NEAR(Shown().height(), at75.height() * 4, 4);
    EXPECT_EQ(Shown(), form->GS->GetPage(3));
    EXPECT_EQ(form->F_View->Image->size(), Shown().size());

    form->F_View->B_NextClick();
    form->F_View->B_NextClick();
    form->F_View->B_NextClick();  // on the last page
    EXPECT_EQ(Counter(), "5 of 5");
}

TEST_F(FormsTest, DocumentWithoutPagesKeepsImageAndCounter) {
    Open(Fixture("five-pages.ps"));
    form->F_View->B_NextClick();
    const qint64 image = Shown().cacheKey();
    Open(Fixture("no-pages.ps"));
    EXPECT_EQ(Counter(), "2 of 5");
    EXPECT_EQ(Shown().cacheKey(), image);
    EXPECT_EQ(form->GS->PageCount(), 0);
    EXPECT_TRUE(form->Rendered);
}

TEST_F(FormsTest, SecondFileReplacesThePagesAndTheLogKeepsBoth) {
    Open(Fixture("three-pages.ps"));
    Open(Fixture("five-pages.ps"));
    EXPECT_EQ(form->GS->PageCount(), 5);
    EXPECT_EQ(Counter(), "1 of 5");
    EXPECT_EQ(form->PSFile, Fixture("five-pages.ps"));
    // The interpreter announces every page it shows.
    EXPECT_EQ(form->M_Log->toPlainText().count(">>showpage, press <return> to continue<<"), 8);
}

TEST_F(FormsTest, CancelledDialogChangesNothing) {
    form->Button1Click();
    EXPECT_EQ(answerer.fileRequests.size(), 1u);
    EXPECT_FALSE(form->F_View->isVisible());
    EXPECT_TRUE(form->PSFile.empty());
}

TEST_F(FormsTest, SecondRenderingIsRefusedWhileOneRuns) {
    bool checked = false;
    AfterEachPage([&](int page) {
        if (page != 2) return;
        checked = true;
        EXPECT_TRUE(form->Rendering());
        EXPECT_FALSE(form->Button1->isEnabled());
        EXPECT_FALSE(form->F_View->CB_Res->isEnabled());
        answerer.openAnswers.push_back({QString::fromStdString(Fixture("five-pages.ps"))});
        form->Button1Click();
        EXPECT_EQ(answerer.fileRequests.size(), 1u);  // no dialog: refused
        form->F_View->CB_Res->setCurrentIndex(4);
        EXPECT_EQ(form->GS->Resolution(), 75);
        EXPECT_EQ(form->F_View->CB_Res->currentText(), "75dpi");
        // Paging still works on the pages delivered so far.
        form->F_View->B_NextClick();
        EXPECT_EQ(Counter(), "2 of 2");
    });
    Open(Fixture("three-pages.ps"));
    EXPECT_TRUE(checked);
    EXPECT_EQ(form->GS->PageCount(), 3);
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_TRUE(form->F_View->CB_Res->isEnabled());
    EXPECT_FALSE(form->Rendering());
}

TEST_F(FormsTest, ClosingTheWindowStopsTheRendering) {
    form->show();
    AfterEachPage([&](int page) {
        if (page == 2) form->close();
    });
    Open(Fixture("five-pages.ps"));
    EXPECT_EQ(form->GS->PageCount(), 2);
    EXPECT_FALSE(form->Rendering());
    EXPECT_FALSE(form->GS->Active());
    EXPECT_FALSE(form->F_View->isVisible());
}

TEST_F(FormsTest, FailedRenderingEndsTheInterpreterAndReportsTheError) {
    Open(Fixture("three-pages.ps"));
    answerer.openAnswers.push_back({"/no/such/document.ps"});
    try {
        form->Button1Click();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "File /no/such/document.ps does not exist.");
    }
    EXPECT_FALSE(form->Rendered);
    EXPECT_FALSE(form->GS->Active());
    EXPECT_FALSE(form->Rendering());
    EXPECT_TRUE(form->Button1->isEnabled());
    Open(Fixture("three-pages.ps"));  // and the next file renders
    EXPECT_EQ(form->GS->PageCount(), 3);
}

TEST_F(FormsTest, AppendLogJoinsOpenLines) {
    form->AppendLog("one\ntw");
    form->AppendLog("o\nthree");
    form->AppendLog("\n");
    EXPECT_EQ(form->M_Log->toPlainText(), "one\ntwo\nthree\n");
}

// Pictures of both windows after a real rendering, for a person to look at:
// VELLUMOR_GRAB_DIR=/some/dir vellumor_ui_tests --gtest_filter=*Grab*
TEST_F(FormsTest, GrabWindows) {
    const char* dir = std::getenv("VELLUMOR_GRAB_DIR");
    if (!dir) GTEST_SKIP() << "VELLUMOR_GRAB_DIR not set";
    form->show();
    Open(Fixture("five-pages.ps"));
    form->F_View->B_NextClick();
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(QString(dir) + "/main.png"));
    EXPECT_TRUE(form->F_View->grab().save(QString(dir) + "/view.png"));
}

}  // namespace
}  // namespace vellumor
