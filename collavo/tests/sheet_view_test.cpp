// The sheet view: fitting the page to the paint box, the zoom steps and their scroll bars,
// the paint (page, grid, boxes, the outline) seen as pixels, and pictures at several zooms.
#include "collavo/figure_previews.h"
#include "collavo/tests/form_test_support.h"
#include "collavo/tests/test_support.h"

#include "collavo/plot_text_measure.h"
#include "platform/testing/layout_check.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <fstream>

namespace collavo::testing {
namespace {

using View = FormTest;

TEST(ViewArithmetic, FitZoomAndGrid) {
    const ViewFill portrait = FitPage(21.0 / 29.6, 400, 400);
    EXPECT_NEAR(portrait.FillX, 0.709, 5e-4);
    EXPECT_EQ(portrait.FillY, 1.0);
    const ViewFill landscape = FitPage(29.6 / 21.0, 400, 400);
    EXPECT_EQ(landscape.FillX, 1.0);
    EXPECT_NEAR(landscape.FillY, 0.709, 5e-4);

    int div = 64;
    for (int i = 0; i < 6; ++i) div = LargerZoomDiv(div);
    EXPECT_EQ(div, 1);
    EXPECT_EQ(LargerZoomDiv(1), 1);
    div = 64;
    for (int i = 0; i < 6; ++i) div = SmallerZoomDiv(div);
    EXPECT_EQ(div, 4096);
    EXPECT_EQ(SmallerZoomDiv(4096), 4096);

    struct Case {
        double pixels;
        int shown;
    };
    for (const Case& c :
         {Case{1.9, 500}, {2.0, 250}, {4.9, 250}, {5.0, 100}, {9.9, 100}, {10.0, 50}})
        EXPECT_EQ(ShownGridStep(50, c.pixels), c.shown) << c.pixels;
}

TEST_F(View, NothingIsDrawnOrHitBeforeTheViewIsSetUp) {
    TestForm f("collavo", Home());
    ASSERT_FALSE(f.ViewReady);
    f.Blatt.Boxes.push_back(TEPSBox::Create({5, 5}));
    f.GrafikFeld->resize(300, 300);
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    f.PaintSheet(painter);
    painter.end();
    EXPECT_EQ(image.pixelColor(150, 150), QColor(Qt::gray));
    Click(f, QPoint(10, 290));
    EXPECT_EQ(f.MovingIndex, -1);
}

TEST_F(View, APortraitPageInASquareBox) {
    TestForm& f = Open();
    SetPaintBoxSize({400, 400});
    ASSERT_EQ(f.GrafikFeld->size(), QSize(400, 400));
    EXPECT_NEAR(f.PageAspect, 0.709, 5e-4);
    EXPECT_NEAR(f.FillX, 0.709, 5e-4);
    EXPECT_EQ(f.FillY, 1.0);
    EXPECT_FALSE(f.HorzScrollBar->isVisible());
    EXPECT_FALSE(f.VertScrollBar->isVisible());
    // The whole page stands at the top left: its bottom edge at the box's bottom.
    EXPECT_EQ(PixelAt(0, 0).y(), 400);
    EXPECT_NEAR(PixelAt(2100, 0).x(), 0.709 * 400, 1);

    f.LargerItemClick();
    EXPECT_EQ(f.ZoomDiv, 32);
    EXPECT_TRUE(f.HorzScrollBar->isVisible());
    EXPECT_TRUE(f.VertScrollBar->isVisible());
    // The paint box gave the scroll bars their room.
    EXPECT_EQ(f.GrafikFeld->size(), QSize(384, 384));
    f.FitItemClick();
    EXPECT_EQ(f.ZoomDiv, 64);
    EXPECT_FALSE(f.VertScrollBar->isVisible());
    EXPECT_EQ(f.GrafikFeld->size(), QSize(400, 400));
}

TEST_F(View, ZoomLimits) {
    TestForm& f = Open();
    for (int i = 0; i < 8; ++i) f.LargerItemClick();
    EXPECT_EQ(f.ZoomDiv, 1);
    f.FitItemClick();
    for (int i = 0; i < 8; ++i) f.SmallerItemClick();
    EXPECT_EQ(f.ZoomDiv, 4096);
    Paint();  // a page of 1/64 of the box is still drawn
    f.ZoomIn->click();
    EXPECT_EQ(f.ZoomDiv, 2048);
    f.SpeedButton1->click();
    EXPECT_EQ(f.ZoomDiv, 64);
}

TEST_F(View, ScrollBarsChooseThePart) {
    TestForm& f = Open();
    SetPaintBoxSize({400, 400});
    f.LargerItemClick();
    f.LargerItemClick();
    f.VertScrollBar->setValue(0);
    f.HorzScrollBar->setValue(0);
    // Scrolled to the top left: the page's top-left corner is the box's.
    EXPECT_EQ(PixelAt(0, 2960), QPoint(0, 0));
    f.VertScrollBar->setValue(100);
    f.HorzScrollBar->setValue(100);
    // At the other end the page's lower-right corner is the box's.
    const QPoint end = PixelAt(2100, 0);
    EXPECT_NEAR(end.x(), f.GrafikFeld->width(), 1);
    EXPECT_NEAR(end.y(), f.GrafikFeld->height(), 1);
}

QImage Picture(TCollavoForm& f) {
    return f.GrafikFeld->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(View, BoxesAreDrawnFromThePageCorner) {
    // As the job prints them: a box at (1, 2) has its lower-left corner 1 cm right of and 2 cm
    // above the page corner (not of the rulers' corner, 0.5 cm inside it), and the pointer
    // there reads (1, 2).
    TestForm& f = Open();
    SetPaintBoxSize({600, 800});
    AddBox(1, 2, 5, 3);
    const QImage image = Picture(f);
    // Its right edge is a dashed red line 5 cm further right.
    const QPoint corner = PixelAt(100, 200);
    const QPoint right = PixelAt(600, 200);
    int red = 0;
    for (int dy = 4; dy < 60; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QColor c = image.pixelColor(right.x() + dx, right.y() - dy);
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) {
                ++red;
                break;
            }
        }
    }
    EXPECT_GT(red, 15);
    // The page itself is white where nothing is drawn, the free part of the box is not.
    EXPECT_EQ(image.pixelColor(PixelAt(1525, 2025)), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(599, 10), QColor(Qt::white));
    EXPECT_NEAR(f.ScreenToSheet(corner).x(), 1, 0.05);
    EXPECT_NEAR(f.ScreenToSheet(corner).y(), 2, 0.05);
}

TEST_F(View, EpsBoxesShowTheirFiguresAndSayWhyNot) {
    // gnuplot's plot, rendered in the background by the render process, fills its box (its
    // filled curve is purple); a file that stops with an error keeps its outline and its label
    // names the error; a figure of another size comes too. View > "Vorschau" switches the
    // pictures off.
    TestForm& f = Open(true);
    SetPaintBoxSize({600, 800});
    RecordedMessages messages;
    ASSERT_EQ(InsertEpsFile(f.Blatt, Fixture("gnuplot-sine.eps"), messages), 0);
    // A figure of another size right after it: it comes too.
    ASSERT_EQ(InsertEpsFile(f.Blatt, Fixture("gnuplot-cairo.eps"), messages), 1);
    const std::string bad = Home() + "/kaputt.eps";
    {
        std::ofstream out(bad, std::ios::binary);
        out << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\nundefinedname\n%%EOF\n";
    }
    ASSERT_EQ(InsertEpsFile(f.Blatt, bad, messages), 2);
    f.Blatt.Boxes[0].XOrigin = 2, f.Blatt.Boxes[0].YOrigin = 18;
    f.Blatt.Boxes[1].XOrigin = 12, f.Blatt.Boxes[1].YOrigin = 18;
    f.Blatt.Boxes[2].XOrigin = 2, f.Blatt.Boxes[2].YOrigin = 8;
    f.Repaint();
    Paint();
    // However long the interpreter takes: the figures come, or fail, in the end.
    for (int i = 0; i < 600000 && !f.Previews()->Idle(); ++i)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_TRUE(f.Previews()->Idle());
    Paint();
    auto purple = [&](const QImage& image) {
        const QRect box = QRect(PixelAt(200, 1800 + 497), PixelAt(200 + 797, 1800)).normalized();
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 100 && c.green() < 60 && c.blue() > 150) ++n;
            }
        return n;
    };
    EXPECT_GT(purple(Picture(f)), 500);
    const FigurePreviews::Figure* failed = f.Previews()->AnyOf(bad);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->state, FigurePreviews::Figure::State::Failed);
    EXPECT_NE(failed->why.find("undefined"), std::string::npos) << failed->why;
    const FigurePreviews::Figure* other = f.Previews()->AnyOf(Fixture("gnuplot-cairo.eps"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->state, FigurePreviews::Figure::State::Ready) << other->why;

    f.VorschauItem->trigger();
    EXPECT_FALSE(f.PreviewOn());
    Paint();
    EXPECT_EQ(purple(Picture(f)), 0);
}

TEST_F(View, RulersCountFromThePageCorner) {
    // The bottom ruler's tick labelled "1" stands 1 cm from the page's left edge: its long
    // tick reaches below the ruler line, which lies 0.5 cm above the page's bottom edge.
    TestForm& f = Open();
    SetPaintBoxSize({600, 800});
    const QImage image = Picture(f);
    auto dark = [&](QPoint p) { return image.pixelColor(p).lightness() < 128; };
    const QPoint tick1 = PixelAt(100, 50 - 12);  // 1.2 mm below the ruler: long ticks only
    const QPoint tick15 = PixelAt(150, 50 - 12);
    bool at1 = false, at15 = false;
    for (int dx = -1; dx <= 1; ++dx) {
        at1 = at1 || dark(tick1 + QPoint(dx, 0));
        at15 = at15 || dark(tick15 + QPoint(dx, 0));
    }
    EXPECT_TRUE(at1);
    EXPECT_FALSE(at15);
}

TEST_F(View, RulerLabelsStayInsideThePage) {
    // The page's left and bottom edges are the paint box's at the fit and when scrolled there:
    // a label reaching past them is cut. No ink may touch the page's outermost pixels.
    TestForm& f = Open();
    SetPaintBoxSize({640, 560});
    for (const bool landscape : {false, true}) {
        landscape ? f.QuerItemClick() : f.HochItemClick();
        for (const int div : {64, 32, 8}) {
            f.ZoomDiv = div;
            f.HorzScrollBar->setValue(0);
            f.VertScrollBar->setValue(100);
            f.Repaint();
            const QImage image = Picture(f);
            const QPoint corner = PixelAt(0, 0);  // the page's lower-left corner
            ASSERT_EQ(corner.x(), 0);
            const int bottom = std::min(corner.y(), image.height()) - 1;
            int cut = 0;
            for (int y = 0; y <= bottom; ++y) cut += qGray(image.pixel(0, y)) < 160;
            for (int x = 0; x < image.width(); ++x) cut += qGray(image.pixel(x, bottom)) < 160;
            EXPECT_EQ(cut, 0) << (landscape ? "landscape" : "portrait") << " at " << div;
        }
    }
}

TEST_F(View, TheGridIsCoarsenedWhenItsDotsStandClose) {
    TestForm& f = Open();
    SetPaintBoxSize({200, 200});
    for (int i = 0; i < 2; ++i) f.SmallerItemClick();
    Paint();
    // A 5 mm grid shown at less than 2 pixels per step has dots only every 5 cm.
    ASSERT_LT(PixelAt(50, 0).x() - PixelAt(0, 0).x(), 2);
    const QImage image = Picture(f);
    EXPECT_EQ(image.pixelColor(PixelAt(500, 500)), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(PixelAt(1000, 1500)), QColor(Qt::black));
}

TEST_F(View, PicturesAtSeveralZoomSteps) {
    TestForm& f = Open();
    SetPaintBoxSize({640, 560});
    AddBox(1.0, 14.0, 9.982, 5.009, bkBoundingBox, "/home/anna/Bilder/kurve-mit-langem-namen.eps");
    AddBox(11.0, 3.0, 6.0, 6.0, bkStandard, "/home/anna/Bilder/ohne.eps");
    for (const auto& [text, type, style, color] : {std::tuple{"Abb. 1: Messwerte", 1, 0, 0x000000u},
                                                   {"x^2 + y_1", 0, 1, 0x0000FFu},
                                                   {"Courier fett", 2, 2, 0x008000u}}) {
        TEPSBox box = TEPSBox::Create({10, 10});
        box.Name = text;
        box.BBox = bkText;
        box.Font = {static_cast<std::uint16_t>(type), 18, 0, static_cast<std::uint16_t>(style),
                    color};
        PlotTextMeasure measure(f.Plot);
        MeasureTextItem(box, measure);
        box.XOrigin = 2;
        box.YOrigin = 11 - 1.5 * type;
        f.Blatt.Boxes.push_back(box);
    }
    for (bool landscape : {false, true}) {
        landscape ? f.QuerItemClick() : f.HochItemClick();
        for (int div : {64, 32, 8}) {
            f.ZoomDiv = div;
            f.VertScrollBar->setValue(15);
            f.HorzScrollBar->setValue(0);
            f.Repaint();
            Paint();
            testing_support::SaveGrab(
                &f, QString("collavo_view_%1_%2").arg(landscape ? "quer" : "hoch").arg(div));
        }
    }
    // Landscape A4 is 29.6 cm wide: the page's right edge stands right of its top edge.
    f.ZoomDiv = 64;
    f.ApplyZoom();
    EXPECT_GT(PixelAt(2960, 0).x(), PixelAt(0, 2100).y());
}

}  // namespace
}  // namespace collavo::testing
