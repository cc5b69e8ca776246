#include "vellumor/main_form.h"
#include "vellumor/view_form.h"

#include "test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include "platform/dialogs.h"
#include "platform/testing/recording_answerer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace vellumor {
namespace {

using test::Fixture;

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override { form = std::make_unique<TF_Main>(32, SettingsFile()); }

    std::string SettingsFile() const { return settings.filePath("vellumor.ini").toStdString(); }

    std::string Document(const std::string& name, const std::string& text) {
        const std::string file = settings.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(file) << text;
        return file;
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(form->F_View->ScrollBox1, &press);
    }

    void Wheel(QWidget* target, int delta) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    }

    QScrollBar* Bar() const { return form->F_View->ScrollBox1->verticalScrollBar(); }

    // Opens `file` through "Open File" and the scripted file dialog, and lets the window's
    // events run until the pages asked for are there.
    void Open(const std::string& file) {
        answerer.openAnswers.push_back({QString::fromStdString(file)});
        form->Button1Click();
        Settle();
    }

    // Runs the window's events until nothing is being rendered; the bound is only for a hung
    // test.
    void Settle() {
        QElapsedTimer clock;
        clock.start();
        while (form->Rendering() && clock.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QApplication::processEvents();
    }

    // A document of `pages` pages with its structure comments, each page its number in big
    // letters.
    std::string Numbered(int pages) {
        std::string text = "%!PS-Adobe-3.0\n%%Pages: " + std::to_string(pages) +
                           "\n%%EndComments\n%%BeginProlog\n/F { /Helvetica findfont 60 "
                           "scalefont setfont } def\n%%EndProlog\n";
        for (int n = 1; n <= pages; ++n)
            text += "%%Page: " + std::to_string(n) + " " + std::to_string(n) +
                    "\nF 100 500 moveto (" + std::to_string(n) + ") show showpage\n";
        text += "%%Trailer\n%%EOF\n";
        return Document("numbered-" + std::to_string(pages) + ".ps", text);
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

    QTemporaryDir settings;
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

// Page by page the count is known at once and page 1 is shown when it is there.
TEST_F(FormsTest, PageByPageShowsTheCountAtOnceAndTheFirstPageFirst) {
    std::vector<QString> counters;
    std::vector<int> pages;
    AfterEachPage([&](int page) {
        counters.push_back(Counter());
        pages.push_back(page);
    });
    answerer.openAnswers.push_back({QString::fromStdString(Fixture("five-pages.ps"))});
    form->Button1Click();
    EXPECT_EQ(Counter(), "1 of 5");  // before any page has arrived
    EXPECT_TRUE(form->F_View->isVisible());
    EXPECT_EQ(form->F_View->windowTitle(), "five-pages.ps - Viewer");
    Settle();
    ASSERT_FALSE(pages.empty());
    EXPECT_TRUE(std::all_of(counters.begin(), counters.end(),
                            [](const QString& c) { return c == "1 of 5"; }));
    EXPECT_EQ(Shown(), form->GS->GetPage(1));
    EXPECT_FALSE(Shown().isNull());
    EXPECT_TRUE(form->F_View->L_Note->isHidden());
    // Page 1 and its neighbours, not the whole document.
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 4}));
}

// A long document is indexed beside the start of its first render process; the count and
// the first page come as soon as the index is there.
TEST_F(FormsTest, LongDocumentIsIndexedInTheBackground) {
    form->GS->SetIndexInBackgroundAbove(0);
    const std::string file = Numbered(30);
    answerer.openAnswers.push_back({QString::fromStdString(file)});
    form->Button1Click();
    EXPECT_TRUE(form->GS->Indexing());
    EXPECT_TRUE(form->Rendering());
    Settle();
    EXPECT_EQ(Counter(), "1 of 30");
    EXPECT_EQ(Shown(), form->GS->GetPage(1));
    EXPECT_FALSE(Shown().isNull());
    // Another document while one is being indexed: only the latest counts.
    answerer.openAnswers.push_back({QString::fromStdString(file)});
    form->Button1Click();
    Open(Fixture("lying-structure.ps"));
    Settle();
    EXPECT_EQ(form->GS->PageCount(), 4);
    EXPECT_FALSE(form->F_View->L_Note->isHidden());
}

TEST_F(FormsTest, FirstPageShowsAsSoonAsItExistsInSequence) {
    form->F_View->A_Sequential->trigger();
    EXPECT_TRUE(form->Sequential());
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
    Settle();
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

// No page of the document before stays on screen as if it belonged to this one.
TEST_F(FormsTest, DocumentWithoutPagesClearsThePageAndSaysSo) {
    Open(Fixture("five-pages.ps"));
    form->F_View->B_NextClick();
    Open(Fixture("no-pages.ps"));
    EXPECT_EQ(Counter(), "");
    EXPECT_TRUE(Shown().isNull());
    EXPECT_EQ(form->F_View->Image->size(), QSize(0, 0));
    EXPECT_EQ(form->GS->PageCount(), 0);
    EXPECT_TRUE(form->Rendered);
    EXPECT_EQ(answerer.messageTexts(),
              QStringList{QString::fromStdString(Fixture("no-pages.ps")) + " holds no pages."});
}

// A file the interpreter rejects opens no blank window: the user reads the error.
TEST_F(FormsTest, RejectedFileShowsTheInterpretersError) {
    Open(Document("notes.txt", "Dear reader,\nthis is plain text.\n"));
    EXPECT_FALSE(form->F_View->isVisible());
    ASSERT_EQ(answerer.messages.size(), 1u);
    const QString text = answerer.messages[0].text;
    EXPECT_TRUE(text.startsWith("The interpreter could not render ")) << text.toStdString();
    EXPECT_TRUE(text.contains("Error: /undefined in Dear")) << text.toStdString();
    EXPECT_EQ(answerer.messages[0].type, platform::MsgType::Error);
}

TEST_F(FormsTest, SecondFileReplacesThePagesAndTheLogKeepsBoth) {
    Open(Fixture("three-pages.ps"));
    Open(Fixture("five-pages.ps"));
    EXPECT_EQ(form->GS->PageCount(), 5);
    EXPECT_EQ(Counter(), "1 of 5");
    EXPECT_EQ(form->PSFile, Fixture("five-pages.ps"));
    // Nobody can answer a prompt after each page: there is none.
    EXPECT_EQ(form->M_Log->toPlainText().count(">>showpage, press <return>"), 0);
}

TEST_F(FormsTest, CancelledDialogChangesNothing) {
    form->Button1Click();
    ASSERT_EQ(answerer.fileRequests.size(), 1u);
    // Compressed PostScript and PDF are offered too, and every file.
    EXPECT_EQ(platform::QtNameFilters(answerer.fileRequests[0].filter),
              (QStringList{"PostScript and PDF (*.ps *.eps *.ps.gz *.eps.gz *.pdf) (*.ps *.eps "
                           "*.ps.gz *.eps.gz *.pdf)",
                           "All Files (*.*) (*)"}));
    form->F_View->A_Open->trigger();  // File > Open in the page window asks the same
    EXPECT_EQ(answerer.fileRequests.size(), 2u);
    EXPECT_FALSE(form->F_View->isVisible());
    EXPECT_TRUE(form->PSFile.empty());
}

// Another file or resolution chosen while a rendering runs ends that rendering at once and
// starts the one asked for; paging works meanwhile.
TEST_F(FormsTest, ChoicesDuringARenderingEndItAndTakeEffect) {
    form->SetSequential(true);
    bool checked = false;
    AfterEachPage([&](int page) {
        if (checked || page != 2) return;
        checked = true;
        EXPECT_TRUE(form->Rendering());
        EXPECT_TRUE(form->Button1->isEnabled());
        form->F_View->B_NextClick();  // paging on the pages delivered so far
        EXPECT_EQ(Counter(), "2 of 2");
        form->F_View->CB_Res->setCurrentIndex(0);  // "50dpi": ends this rendering
        answerer.openAnswers.push_back({QString::fromStdString(Fixture("five-pages.ps"))});
        form->Button1Click();  // and this choice comes after it, the latest one counts
    });
    Open(Fixture("three-pages.ps"));
    Settle();
    EXPECT_TRUE(checked);
    EXPECT_EQ(form->PSFile, Fixture("five-pages.ps"));
    EXPECT_EQ(form->GS->PageCount(), 5);
    EXPECT_EQ(form->GS->Resolution(), 50);
    EXPECT_EQ(Counter(), "1 of 5");
    EXPECT_FALSE(form->Rendering());
    EXPECT_TRUE(answerer.messages.empty()) << answerer.messageTexts().join("|").toStdString();
}

// At another resolution the old page stays on screen until its new picture is there, and the
// keys page through the pages meanwhile.
TEST_F(FormsTest, ReRenderKeepsShowingAndPaging) {
    form->SetSequential(true);
    Open(Fixture("five-pages.ps"));
    form->F_View->B_NextClick();
    form->F_View->B_NextClick();
    const QSize at75 = Shown().size();
    std::vector<QString> counters;
    std::vector<int> widths;
    AfterEachPage([&](int page) {
        counters.push_back(Counter());
        widths.push_back(Shown().width());
        if (page == 1) Key(Qt::Key_Right);  // to page 4, still the old picture
    });
    form->F_View->CB_Res->setCurrentIndex(2);  // "150dpi"
    Settle();
    // Each taken as the page arrives, the first before the key.
    EXPECT_EQ(counters, (std::vector<QString>{"3 of 5", "4 of 5", "4 of 5", "4 of 5", "4 of 5"}));
    EXPECT_EQ(widths, (std::vector<int>{at75.width(), at75.width(), at75.width(), at75.width() * 2,
                                        at75.width() * 2}));
    EXPECT_EQ(Shown(), form->GS->GetPage(4));
    EXPECT_EQ(form->F_View->Image->size(), Shown().size());
}

// Page by page, another resolution renders the page shown and its neighbours again, and
// nothing else; End and a typed number show a far page without rendering those before it.
TEST_F(FormsTest, OnlyThePagesShownAndTheirNeighboursAreRendered) {
    Open(Numbered(40));
    std::vector<int> pages;
    AfterEachPage([&](int page) { pages.push_back(page); });
    Key(Qt::Key_End);
    EXPECT_EQ(Counter(), "40 of 40");
    Settle();
    EXPECT_EQ(Shown(), form->GS->GetPage(40));
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages, (std::vector<int>{38, 39, 40}));

    pages.clear();
    form->F_View->L_Page->setText("20");
    form->F_View->L_Page->setModified(true);
    emit form->F_View->L_Page->returnPressed();
    EXPECT_EQ(Counter(), "20 of 40");
    const QSize at75 = Shown().size();
    Settle();
    pages.clear();
    form->F_View->CB_Res->setCurrentIndex(2);  // "150dpi"
    EXPECT_EQ(Shown().size(), at75);           // the old picture until the new one is there
    Settle();
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages, (std::vector<int>{18, 19, 20, 21, 22, 23}));
    EXPECT_NEAR(Shown().width(), at75.width() * 2, 2);
    EXPECT_EQ(Counter(), "20 of 40");
    EXPECT_EQ(form->F_View->pb->value(), 0);  // nothing left to render
}

// A document whose structure does not hold renders in sequence, and the window says so.
TEST_F(FormsTest, DocumentThatLiesAboutItsStructureRendersInSequenceWithANote) {
    Open(Fixture("lying-structure.ps"));
    Settle();
    EXPECT_EQ(form->GS->PageCount(), 4);
    EXPECT_FALSE(form->GS->PageByPage());
    EXPECT_FALSE(form->F_View->L_Note->isHidden());
    EXPECT_TRUE(form->F_View->L_Note->text().contains("in sequence"));
    Open(Fixture("no-pages.ps"));
    EXPECT_FALSE(form->F_View->L_Note->text().isEmpty());
}

// In sequence, a page not yet rendered is waited for with progress, and shown when it comes.
TEST_F(FormsTest, InSequenceAPageNotYetRenderedIsWaitedFor) {
    form->SetSequential(true);
    bool asked = false;
    int progress = -1;
    AfterEachPage([&](int page) {
        if (page == 1 && !asked) {
            asked = true;
            form->GS->GotoPage(30);
            form->F_View->ShowProgress();
            progress = form->F_View->pb->value();
            EXPECT_TRUE(form->F_View->A_Stop->isEnabled());
        }
    });
    Open(Numbered(40));
    EXPECT_TRUE(asked);
    EXPECT_GE(progress, 0);
    EXPECT_EQ(form->GS->CurrentPage(), 30);
    EXPECT_EQ(Shown(), form->GS->GetPage(30));
    EXPECT_FALSE(form->F_View->A_Stop->isEnabled());
}

// Stop ends the rendering at once; the pages there stay.
TEST_F(FormsTest, StopEndsTheRendering) {
    form->SetSequential(true);
    AfterEachPage([&](int page) {
        if (page == 3) form->F_View->A_Stop->trigger();
    });
    Open(Numbered(40));
    EXPECT_FALSE(form->Rendering());
    EXPECT_EQ(form->GS->PageCount(), 3);
    EXPECT_TRUE(form->GS->DocumentPids().empty());
    EXPECT_EQ(form->F_View->pb->value(), 0);
}

TEST_F(FormsTest, KeysWheelAndGoToPage) {
    form->GS->SetResolution(50);  // a page smaller than the window: no scrolling
    Open(Fixture("five-pages.ps"));
    struct Step {
        int key;
        QString counter;
    };
    for (const Step& step : std::vector<Step>{{Qt::Key_End, "5 of 5"},
                                              {Qt::Key_PageDown, "5 of 5"},
                                              {Qt::Key_Home, "1 of 5"},
                                              {Qt::Key_PageUp, "1 of 5"},
                                              {Qt::Key_Space, "2 of 5"},
                                              {Qt::Key_PageDown, "3 of 5"},
                                              {Qt::Key_Backspace, "2 of 5"},
                                              {Qt::Key_Right, "3 of 5"},
                                              {Qt::Key_Down, "4 of 5"},
                                              {Qt::Key_Up, "3 of 5"},
                                              {Qt::Key_Left, "2 of 5"}}) {
        Key(step.key);
        EXPECT_EQ(Counter(), step.counter) << QKeySequence(step.key).toString().toStdString();
    }
    QWidget* viewport = form->F_View->ScrollBox1->viewport();
    Wheel(viewport, -120);
    EXPECT_EQ(Counter(), "3 of 5");
    Wheel(viewport, -60);  // half a notch: not yet
    EXPECT_EQ(Counter(), "3 of 5");
    Wheel(viewport, -60);
    EXPECT_EQ(Counter(), "4 of 5");
    Wheel(viewport, 120);
    EXPECT_EQ(Counter(), "3 of 5");

    form->F_View->A_GotoPage->trigger();  // Ctrl+G
    EXPECT_TRUE(form->F_View->L_Page->hasFocus() || !form->F_View->isActiveWindow());
    for (const auto& [typed, counter] : std::vector<std::pair<QString, QString>>{
             {"5", "5 of 5"}, {"9", "5 of 5"}, {"two", "5 of 5"}, {"1", "1 of 5"}}) {
        form->F_View->L_Page->setText(typed);
        form->F_View->L_Page->setModified(true);
        emit form->F_View->L_Page->returnPressed();
        EXPECT_EQ(Counter(), counter) << typed.toStdString();
    }

    form->F_View->L_Page->setText("4");
    form->F_View->L_Page->setModified(true);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form->F_View->L_Page, &escape);
    EXPECT_EQ(Counter(), "1 of 5");

    // The wheel over the resolution box without its focus changes nothing.
    Wheel(form->F_View->CB_Res, -120);
    EXPECT_EQ(form->F_View->CB_Res->currentText(), "75dpi");
}

// A page taller than the window is scrolled through before the keys and the wheel turn it.
TEST_F(FormsTest, TallPageScrollsBeforeItTurns) {
    form->F_View->resize(500, 400);
    form->GS->SetResolution(150);
    Open(Fixture("five-pages.ps"));
    form->F_View->showNormal();
    form->F_View->resize(500, 400);
    QApplication::processEvents();
    ASSERT_GT(Bar()->maximum(), 0);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Counter(), "1 of 5");
    EXPECT_GT(Bar()->value(), 0);
    Bar()->setValue(Bar()->maximum());
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Counter(), "2 of 5");
    EXPECT_EQ(Bar()->value(), 0);  // the new page from its top
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Counter(), "1 of 5");
    EXPECT_EQ(Bar()->value(), Bar()->maximum());  // the page before from its bottom
}

// A page above the largest raster stays blank in its place, and the user is told why.
TEST_F(FormsTest, RefusedPageIsExplained) {
    form->SetAntialias(false);  // the raster named is the one rendered
    form->GS->SetResolution(600);
    Open(Document("huge.ps",
                  "%!\n<< /PageSize [72 72] >> setpagedevice showpage\n"
                  "{ << /PageSize [7200 7200] >> setpagedevice showpage } stopped pop\n"
                  "<< /PageSize [72 36] >> setpagedevice showpage\n"));
    EXPECT_EQ(Counter(), "1 of 3");
    ASSERT_EQ(answerer.messages.size(), 1u);
    EXPECT_TRUE(answerer.messages[0].text.startsWith(
        "Page 2 is not shown: The page asks for 60000 x 60000 pixels"))
        << answerer.messages[0].text.toStdString();
    Key(Qt::Key_End);
    EXPECT_EQ(Shown().size(), QSize(600, 300));
}

// Page by page, a refused page says why once it is shown, naming the limit.
TEST_F(FormsTest, RefusedPageIsExplainedWhenShownPageByPage) {
    form->SetAntialias(false);
    form->GS->SetResolution(600);
    Open(Document("huge-pages.ps",
                  "%!PS-Adobe-3.0\n%%Pages: 3\n%%EndComments\n%%Page: 1 1\n"
                  "<< /PageSize [72 72] >> setpagedevice showpage\n%%Page: 2 2\n"
                  "{ << /PageSize [7200 7200] >> setpagedevice showpage } stopped pop\n"
                  "%%Page: 3 3\n<< /PageSize [72 36] >> setpagedevice showpage\n%%EOF\n"));
    EXPECT_EQ(Counter(), "1 of 3");
    EXPECT_TRUE(answerer.messages.empty());  // page 2 is not shown yet
    Key(Qt::Key_Right);
    ASSERT_EQ(answerer.messages.size(), 1u);
    EXPECT_TRUE(answerer.messages[0].text.startsWith(
        "Page 2 is not shown: The page asks for 60000 x 60000 pixels"))
        << answerer.messages[0].text.toStdString();
    EXPECT_TRUE(answerer.messages[0].text.contains("LargestRasterMB"));
    EXPECT_TRUE(Shown().isNull());
    Key(Qt::Key_Right);
    Settle();
    EXPECT_EQ(Shown().size(), QSize(600, 300));
    Key(Qt::Key_Left);
    EXPECT_EQ(answerer.messages.size(), 1u);  // told once
}

TEST_F(FormsTest, PageSmallerThanTheWindowIsCentred) {
    form->GS->SetResolution(50);
    Open(Fixture("five-pages.ps"));
    QApplication::processEvents();
    const QWidget* viewport = form->F_View->ScrollBox1->viewport();
    const QPoint at = form->F_View->Image->mapTo(viewport, QPoint(0, 0));
    const int left = at.x();
    const int right = viewport->width() - (at.x() + form->F_View->Image->width());
    EXPECT_GT(left, 20);
    EXPECT_NEAR(left, right, 2);
}

TEST_F(FormsTest, AntialiasingIsOnByDefaultAndRemembered) {
    EXPECT_TRUE(form->Antialias());
    EXPECT_TRUE(form->F_View->A_Antialias->isChecked());
    Open(Fixture("three-pages.ps"));
    const QImage smooth = Shown().copy();
    form->F_View->A_Antialias->trigger();  // off: the page is rendered again
    Settle();
    EXPECT_FALSE(form->Antialias());
    EXPECT_NE(Shown(), smooth);
    EXPECT_EQ(Counter(), "1 of 3");

    const TF_Main again(32, SettingsFile());
    EXPECT_FALSE(again.Antialias());
    EXPECT_FALSE(again.F_View->A_Antialias->isChecked());
}

TEST_F(FormsTest, EndlessDocumentClosesAtOnce) {
    form->show();
    const std::string file = Document("endless.ps", "%!\n{} loop\n");
    form->OpenFile(file);
    EXPECT_TRUE(form->Rendering());  // the window does not wait for it
    const std::vector<pid_t> pids = form->GS->DocumentPids();
    ASSERT_EQ(pids.size(), 1u);
    QApplication::processEvents();
    form->close();
    EXPECT_FALSE(form->Rendering());
    EXPECT_TRUE(form->GS->DocumentPids().empty());
    EXPECT_NE(kill(pids[0], 0), 0);  // ended and reaped
    QApplication::processEvents();
    EXPECT_TRUE(answerer.messages.empty());
}

// A crash of the interpreter ends its process only: the viewer keeps its pages and says so.
TEST_F(FormsTest, InterpreterCrashKeepsThePages) {
    form->SetSequential(true);
    AfterEachPage([&](int page) {
        if (page == 2) kill(form->GS->DocumentPids().at(0), SIGKILL);
    });
    Open(Fixture("five-pages.ps"));
    ASSERT_EQ(answerer.messages.size(), 1u);
    EXPECT_TRUE(answerer.messages[0].text.contains("The interpreter ended unexpectedly"))
        << answerer.messages[0].text.toStdString();
    EXPECT_GE(form->GS->PageCount(), 2);
    EXPECT_FALSE(form->Rendering());
    Key(Qt::Key_Right);
    EXPECT_TRUE(Counter().startsWith("2 of ")) << Counter().toStdString();
    EXPECT_EQ(Shown(), form->GS->GetPage(2));
}

TEST_F(FormsTest, ClosingTheWindowStopsTheRendering) {
    form->SetSequential(true);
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
    answerer.openAnswers.push_back({settings.path()});
    try {
        form->Button1Click();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), settings.path().toStdString() + " is a folder, not a document.");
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
    form->SetAntialias(false);
    Open(Fixture("five-pages.ps"));
    form->F_View->B_NextClick();
    Settle();
    EXPECT_TRUE(form->grab().save(QString(dir) + "/main.png"));
    EXPECT_TRUE(form->F_View->grab().save(QString(dir) + "/view-plain.png"));
    form->SetAntialias(true);
    Settle();
    EXPECT_TRUE(form->F_View->grab().save(QString(dir) + "/view-antialiased.png"));
    // During a rendering: the picture as the first pages arrive.
    AfterEachPage([&](int page) {
        if (page != 2) return;
        QApplication::processEvents();
        EXPECT_TRUE(form->F_View->grab().save(QString(dir) + "/view-rendering.png"));
    });
    form->F_View->CB_Res->setCurrentIndex(0);
    Settle();
    // A close look at the antialiasing, both ways, four times enlarged.
    const QRect patch(150, 150, 200, 60);
    form->SetAntialias(false);
    Settle();
    const QImage plain = form->F_View->grab(patch).toImage().scaled(800, 240);
    form->SetAntialias(true);
    Settle();
    const QImage smooth = form->F_View->grab(patch).toImage().scaled(800, 240);
    QImage both(800, 480, QImage::Format_RGB32);
    QPainter painter(&both);
    painter.drawImage(0, 0, plain);
    painter.drawImage(0, 240, smooth);
    painter.end();
    EXPECT_TRUE(both.save(QString(dir) + "/antialias-off-on.png"));
    // A document rendered in sequence, with its note, while it renders.
    form->SetSequential(true);
    bool grabbed = false;
    AfterEachPage([&](int page) {
        if (page != 3 || grabbed) return;
        grabbed = true;
        form->GS->GotoPage(30);
        form->F_View->ShowProgress();
        EXPECT_TRUE(form->F_View->grab().save(QString(dir) + "/view-sequence-waiting.png"));
    });
    Open(Numbered(40));
    form->SetSequential(false);
    AfterEachPage([](int) {});
    Open(Fixture("lying-structure.ps"));
    EXPECT_TRUE(form->F_View->grab().save(QString(dir) + "/view-note.png"));
    form->F_View->L_Page->setText("123456 of 123456");
    EXPECT_TRUE(form->F_View->grab(QRect(0, 0, 900, 80)).save(QString(dir) + "/counter.png"));
    // The error a user sees for a file the interpreter rejects, as the box shows it.
    Open(Document("notes.txt", "Dear reader,\nthis is plain text.\n"));
    ASSERT_FALSE(answerer.messages.empty());
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Vellumor"),
                    answerer.messages.back().text, QMessageBox::Ok);
    box.show();
    QApplication::processEvents();
    EXPECT_TRUE(box.grab().save(QString(dir) + "/error.png"));
}

}  // namespace
}  // namespace vellumor
