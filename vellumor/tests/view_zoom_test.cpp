// The page window's zoom, fits, EPS boxes and turned pages, through real input events on the
// shown window and compared with the gs program's own pictures.
#include "vellumor/main_form.h"
#include "vellumor/view_form.h"

#include "test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>
#include <QWheelEvent>

#include "platform/testing/event_wait.h"
#include "platform/testing/recording_answerer.h"
#include "platform/testing/user_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace vellumor {
namespace {

using test::DifferingShare;
using test::Fixture;
using test::GhostscriptPages;

class ViewZoomTest : public ::testing::Test {
protected:
    // The EPS files and landscape documents of real producers, made once.
    static void SetUpTestSuite() {
        shapes_ = new QTemporaryDir;
        QProcess make;
        make.start(
            QStringLiteral("bash"),
            {QStringLiteral(SUITE_SOURCE_DIR "/vellumor/tests/make-shapes.sh"), shapes_->path()});
        ASSERT_TRUE(make.waitForFinished(120000) && make.exitCode() == 0)
            << make.readAllStandardError().toStdString();
    }
    static void TearDownTestSuite() {
        delete shapes_;
        shapes_ = nullptr;
    }
    static std::string Shape(const char* name) {
        return shapes_->filePath(QString::fromLatin1(name)).toStdString();
    }

    void SetUp() override {
        form = std::make_unique<TF_Main>(32, SettingsFile());
        form->SetAntialias(false);  // the interpreter's own pixels, to compare with gs
    }

    std::string SettingsFile() const { return settings.filePath("vellumor.ini").toStdString(); }

    void Open(const std::string& file) {
        answerer.openAnswers.push_back({QString::fromStdString(file)});
        form->Button1Click();
        Settle();
    }

    // The window's events until nothing is being rendered and no fit waits for the window's
    // size to settle.
    void Settle() {
        QElapsedTimer clock;
        clock.start();
        while ((form->Rendering() || form->F_View->ZoomPending()) && clock.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QApplication::processEvents();
    }

    void Show() {
        ASSERT_TRUE(platform::testing::ShowActive(form->F_View));
        form->F_View->showNormal();
        form->F_View->resize(700, 600);
        QApplication::processEvents();
    }

    void CtrlWheel(int delta) {
        QWidget* viewport = form->F_View->ScrollBox1->viewport();
        const QPointF at = viewport->rect().center();
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }

    const QImage& Shown() const { return form->F_View->Image->Bitmap(); }
    QString Caption() const { return form->F_View->L_Zoom->text(); }
    // The room a fit fills: the scrolled area without bars, less the margin around the page.
    QSize Room() const {
        const QSize room = form->F_View->ScrollBox1->maximumViewportSize();
        const int margin = 2 * form->F_View->Image->x();
        return {room.width() - margin, room.height() - margin};
    }

    static QTemporaryDir* shapes_;
    QTemporaryDir settings;
    platform::testing::ScopedRecordingAnswerer answerer;
    std::unique_ptr<TF_Main> form;
};

QTemporaryDir* ViewZoomTest::shapes_ = nullptr;

// Ctrl+Plus, Ctrl+Minus and Ctrl+wheel go by the steps; each renders the page at the
// resolution the zoom needs (96 dpi at 100 %), exactly as gs draws it there; the last zoom is
// remembered.
TEST_F(ViewZoomTest, KeysAndWheelZoomByStepsAtTheResolutionTheyNeed) {
    Show();
    Open(Fixture("five-pages.ps"));
    TF_View& view = *form->F_View;
    EXPECT_EQ(Caption(), "78%");  // 75 dpi shown 1:1, as the viewer always began
    EXPECT_EQ(view.CB_Res->currentText(), "75dpi");
    EXPECT_EQ(form->GS->Resolution(), 75);

    struct Step {
        std::function<void()> input;
        QString caption;
        int dpi;
    };
    const std::vector<Step> steps = {
        {[] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::ControlModifier); },
         "90%", 86},
        {[] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::ControlModifier); },
         "100%", 96},
        {[this] { CtrlWheel(120); }, "110%", 106},
        {[this] {
             CtrlWheel(-60);  // half a notch of a touchpad: not yet
             CtrlWheel(-60);
         },
         "100%", 96},
        {[] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Minus, Qt::ControlModifier); },
         "90%", 86},
    };
    for (const Step& step : steps) {
        step.input();
        Settle();
        EXPECT_EQ(Caption(), step.caption);
        EXPECT_EQ(form->GS->Resolution(), step.dpi) << step.caption.toStdString();
        EXPECT_EQ(form->GS->ShownResolution(), step.dpi);
        EXPECT_EQ(view.CB_Res->currentIndex(), -1);  // no resolution shown 1:1
        EXPECT_EQ(view.Image->size(), Shown().size());
    }
    // The display device and gs's PNG differ in a few edge pixels of the letters.
    const QImage reference = GhostscriptPages(Fixture("five-pages.ps"), 86)[0];
    EXPECT_EQ(Shown().size(), reference.size());
    EXPECT_LE(DifferingShare(Shown(), reference), 0.02);

    // The resolutions of the box are zooms too: 150 dpi 1:1.
    view.CB_Res->setCurrentIndex(2);
    Settle();
    EXPECT_EQ(form->GS->Resolution(), 150);
    EXPECT_EQ(Caption(), "156%");
    EXPECT_EQ(ReadViewerSettings(SettingsFile()).zoom, Zoom::AtResolution(150));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Minus, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Caption(), "150%");
    EXPECT_EQ(view.CB_Res->currentIndex(), -1);

    // In sequence too: every page again at the new resolution, the one shown at its size.
    form->SetSequential(true);
    Settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Caption(), "175%");
    EXPECT_EQ(form->GS->Resolution(), 168);
    EXPECT_EQ(form->GS->ShownResolution(), 168);
    EXPECT_EQ(view.Image->size(), Shown().size());
    EXPECT_EQ(Shown().size(), form->GS->GetPage(form->GS->CurrentPage()).size());

    // The next start shows the last zoom.
    EXPECT_EQ(ReadViewerSettings(SettingsFile()).zoom, Zoom::Fixed(175));
    form.reset();
    form = std::make_unique<TF_Main>(32, SettingsFile());
    EXPECT_EQ(form->F_View->CurrentZoom(), Zoom::Fixed(175));
    EXPECT_EQ(form->GS->Resolution(), 168);
    EXPECT_EQ(Caption(), "175%");
}

// Fit width fills the window's width and follows its size, once the size has settled; fit
// page shows the whole page without scroll bars; Actual Size is 100 %.
TEST_F(ViewZoomTest, FitsFollowTheWindowsSize) {
    Show();
    Open(Fixture("five-pages.ps"));
    TF_View& view = *form->F_View;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);  // Fit Width
    Settle();
    EXPECT_TRUE(view.A_FitWidth->isChecked());
    EXPECT_TRUE(Caption().startsWith("Width "));
    const auto fillsTheWidth = [&] {
        const int bar = view.ScrollBox1->verticalScrollBar()->sizeHint().width();
        const int room = Room().width() - bar;
        EXPECT_LE(view.Image->width(), room);
        EXPECT_GE(view.Image->width(), room * 0.97);
        EXPECT_EQ(view.ScrollBox1->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(view.Image->size(), Shown().size());  // the sharp picture, not a scaled one
    };
    fillsTheWidth();
    const int before = form->GS->Resolution();

    view.resize(1000, 600);
    platform::testing::RunEventsUntil([&] { return form->GS->Resolution() != before; });
    Settle();
    EXPECT_GT(form->GS->Resolution(), before * 1.2);
    fillsTheWidth();
    EXPECT_EQ(ReadViewerSettings(SettingsFile()).zoom, Zoom::FitWidth());

    view.A_FitPage->trigger();
    Settle();
    EXPECT_TRUE(Caption().startsWith("Page "));
    EXPECT_EQ(view.ScrollBox1->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.ScrollBox1->horizontalScrollBar()->maximum(), 0);
    EXPECT_GE(view.Image->height(), Room().height() * 0.97);
    EXPECT_EQ(view.Image->size(), Shown().size());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_0, Qt::ControlModifier);  // Actual Size
    Settle();
    EXPECT_EQ(Caption(), "100%");
    EXPECT_EQ(form->GS->Resolution(), 96);
    EXPECT_FALSE(view.A_FitPage->isChecked());
}

// An EPS file is shown as its box, page by page and in sequence, as gs -dEPSCrop draws it:
// from groff through ps2eps (a box far from 0 0), from pdftops -eps (a box at 0 0, a finer
// box of fractions), and one of no "%%Page:" comments (always in sequence).
TEST_F(ViewZoomTest, EpsFilesAreShownAsTheirBox) {
    form->F_View->CB_Res->setCurrentIndex(3);  // 300dpi
    // Page by page, page by page indexed in the background (a long file), in sequence.
    for (const int mode : {0, 1, 2}) {
        const bool sequential = mode == 2;
        form->GS->SetIndexInBackgroundAbove(mode == 1 ? 0 : std::uintmax_t{4} << 20);
        form->SetSequential(sequential);
        for (const char* name : {"groff.eps", "pdftops.eps", "hand.eps"}) {
            Open(Shape(name));
            const std::vector<QImage> cropped = GhostscriptPages(Shape(name), 300, {"-dEPSCrop"});
            ASSERT_EQ(cropped.size(), 1u) << name;
            EXPECT_EQ(Shown().size(), cropped[0].size()) << name << " " << mode;
            EXPECT_LE(DifferingShare(Shown(), cropped[0]), 0.002) << name << " " << mode;
        }
    }
    // The box of hand.eps, 200 x 50 pt, and its colour.
    EXPECT_EQ(Shown().size(), QSize(833, 208));
    EXPECT_EQ(Shown().pixelColor(5, 5), QColor(0x33, 0x66, 0xcc));
}

// Landscape documents drawn turned on a portrait sheet (enscript -r, groff -P-l) are turned
// upright; one that set a landscape page size itself (pdftops of a landscape PDF) is shown
// as drawn. Rotate Left and Right turn every page further, without rendering again.
TEST_F(ViewZoomTest, LandscapePagesAreUprightAndTurnOnRequest) {
    Show();
    const QTransform clockwise = QTransform().rotate(90);
    struct Case {
        const char* name;
        int rotation;
    };
    for (const Case& c : {Case{"enscript-landscape.ps", 90}, Case{"groff-landscape.ps", 90},
                          Case{"pdftops-landscape.ps", 0}}) {
        Open(Shape(c.name));
        // The page as the interpreter drew it, which is the one gs draws, turned exactly.
        const QImage drawn = form->GS->GetPage(1);
        EXPECT_LE(DifferingShare(drawn, GhostscriptPages(Shape(c.name), 75)[0]), 0.02) << c.name;
        EXPECT_EQ(form->GS->Rotation(), c.rotation) << c.name;
        EXPECT_GT(Shown().width(), Shown().height()) << c.name;
        EXPECT_EQ(Shown(), c.rotation ? drawn.transformed(clockwise) : drawn) << c.name;
        // Upright: the text begins in the top left part of the page.
        int top = -1, left = Shown().width();
        for (int y = 0; y < Shown().height(); ++y)
            for (int x = 0; x < Shown().width(); ++x)
                if (qGray(Shown().pixel(x, y)) < 128) {
                    if (top < 0) top = y;
                    left = std::min(left, x);
                }
        EXPECT_LT(top, Shown().height() / 4) << c.name;
        EXPECT_LT(left, Shown().width() / 4) << c.name;
    }

    const QImage upright = Shown();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(form->Rendering());  // the picture is turned, not rendered again
    EXPECT_EQ(form->GS->Rotation(), 90);
    EXPECT_EQ(Shown(), upright.transformed(clockwise));
    EXPECT_EQ(form->F_View->Image->size(), Shown().size());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_BracketLeft);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(form->GS->Rotation(), 270);
    EXPECT_EQ(Shown(), upright.transformed(QTransform().rotate(270)));
    // Another file starts upright.
    Open(Shape("enscript-landscape.ps"));
    EXPECT_EQ(form->GS->UserTurns(), 0);
    EXPECT_EQ(form->GS->Rotation(), 90);
}

// On a dense screen (QT_SCALE_FACTOR=2, run so by its own ctest entry) a page has twice the
// pixels of its size in the window, and each is a pixel of the screen.
TEST_F(ViewZoomTest, DenseScreenPagesAreSharp) {
    Show();
    if (form->F_View->devicePixelRatioF() < 1.5) GTEST_SKIP() << "not a dense screen";
    const double ratio = form->F_View->devicePixelRatioF();
    Open(Fixture("five-pages.ps"));
    form->F_View->A_ActualSize->trigger();
    Settle();
    EXPECT_EQ(form->GS->Resolution(), std::lround(96 * ratio));
    EXPECT_EQ(form->F_View->Image->width(), std::ceil(Shown().width() / ratio));
    EXPECT_EQ(form->F_View->Image->height(), std::ceil(Shown().height() / ratio));
    // Painted a picture pixel a device pixel (an odd width leaves half a logical pixel over).
    const QImage painted = form->F_View->Image->grab().toImage();
    EXPECT_EQ(painted.devicePixelRatio(), ratio);
    EXPECT_EQ(DifferingShare(painted.copy(QRect(QPoint(), Shown().size())), Shown()), 0.0);
}

// Pictures of the window's zooms for a look under a real X server (VELLUMOR_GRAB_DIR).
TEST_F(ViewZoomTest, GrabZoomStates) {
    const char* dir = std::getenv("VELLUMOR_GRAB_DIR");
    if (!dir) GTEST_SKIP() << "VELLUMOR_GRAB_DIR not set";
    form->SetAntialias(true);
    Show();
    TF_View& view = *form->F_View;
    const auto grab = [&](const char* name) {
        Settle();
        EXPECT_TRUE(view.grab().save(QString(dir) + "/" + name + ".png")) << name;
    };
    Open(Fixture("five-pages.ps"));
    view.SetZoom(Zoom::Fixed(50));
    grab("zoom-50");
    view.A_FitWidth->trigger();
    grab("zoom-fit-width");
    view.A_FitPage->trigger();
    grab("zoom-fit-page");
    view.SetZoom(Zoom::Fixed(400));
    grab("zoom-400");
    view.A_ActualSize->trigger();
    Settle();
    EXPECT_TRUE(view.Panel1->grab().save(QString(dir) + "/zoom-panel.png"));
    view.SetZoom(Zoom::Fixed(200));
    Open(Shape("groff.eps"));
    grab("zoom-eps");
    view.A_FitPage->trigger();
    Open(Shape("enscript-landscape.ps"));
    grab("zoom-landscape");
    view.A_RotateRight->trigger();
    grab("zoom-landscape-turned");
    // The narrowest window: the panel's controls all fit.
    view.showNormal();
    view.resize(view.minimumSizeHint().width(), 400);
    view.SetZoom(Zoom::FitWidth());
    grab("zoom-narrowest");
    QMenu* menu = nullptr;
    for (QAction* top : view.MenuBar->actions())
        if (top->text() == "&View") menu = top->menu();
    ASSERT_NE(menu, nullptr);
    menu->popup(view.mapToGlobal(QPoint(40, 20)));
    QApplication::processEvents();
    EXPECT_TRUE(menu->grab().save(QString(dir) + "/zoom-menu.png"));
    menu->hide();
}

}  // namespace
}  // namespace vellumor
