// The plot canvas: the three coordinate stages, lines limited to the page, text placement
// with sub- and superscripts, tick labels and axes, drawn into images.
#include "collavo/plot.h"
#include "collavo/plot_text_measure.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace collavo {
namespace {

// A plot on a page of w x h cm, shown at one device pixel per logical unit (0.1 mm).
struct PixelPlot {
    PixelPlot(double w, double h)
        : image(static_cast<int>(w * 100), static_cast<int>(h * 100), QImage::Format_RGB32) {
        image.fill(Qt::gray);
        plot.SetPage(w, h, 0, 0, 0, 0);
        plot.SetView(image.size(), QPoint(0, 0), 1, 1);
        painter.begin(&image);
        plot.SetCanvas(&painter);
        plot.BeginPage(true, 15);
    }
    QImage Done() {
        plot.SetCanvas(nullptr);
        painter.end();
        return image;
    }
    QImage image;
    QPainter painter;
    TPlot plot;
};

bool Dark(const QImage& img, int x, int y) {
    return qGray(img.pixel(x, y)) < 128;
}

// The smallest rectangle holding every dark pixel.
QRect Ink(const QImage& img) {
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Dark(img, x, y)) r |= QRect(x, y, 1, 1);
    return r;
}

TEST(TPlot, MappingWorksWithoutAPainter) {
    TPlot plot;
    plot.SetPage(21.0, 29.6, 0, 0, 0, 0);
    EXPECT_EQ(plot.PageRect.Left, 0);
    EXPECT_EQ(plot.PageRect.Top, 2960);
    EXPECT_EQ(plot.PageRect.Right, 2100);
    EXPECT_EQ(plot.PageRect.Bottom, 0);
    // A portrait A4 page in a 400 x 400 box: fitted to its height, top left.
    const double fillX = (21.0 / 29.6) / 1.0;
    plot.SetView(QSize(400, 400), QPoint(0, 0), fillX, 1);
    EXPECT_EQ(plot.DeviceToLogical(QPoint(0, 0)), QPoint(0, 2960));
    EXPECT_EQ(plot.DeviceToLogical(QPoint(400, 400)), QPoint(2960, 0));
    EXPECT_EQ(plot.LogicalToDevice(QPoint(2100, 0)), QPoint(284, 400));
    // Twice the size: the scroll positions pick the part; 100 shows the bottom right.
    plot.SetView(QSize(400, 400), QPoint(100, 100), 2 * fillX, 2);
    EXPECT_EQ(plot.DeviceToLogical(QPoint(0, 0)), QPoint(2100 - 1480, 1480));
    EXPECT_EQ(plot.DeviceToLogical(QPoint(400, 400)), QPoint(2100, 0));
    plot.SetView(QSize(400, 400), QPoint(0, 0), 2 * fillX, 2);
    EXPECT_EQ(plot.DeviceToLogical(QPoint(0, 0)), QPoint(0, 2960));
}

TEST(TPlot, WorldPointsAreLimitedToThePageAndFollowTheOrigin) {
    TPlot plot;
    plot.SetPage(21.0, 29.6, 0, 0, 0, 0);
    EXPECT_EQ(plot.WorldToLogical(-5, 3), QPoint(0, 300));
    EXPECT_EQ(plot.WorldToLogical(30, 40), QPoint(2100, 2960));
    EXPECT_EQ(plot.SizeToLogical(-5, 40), QPoint(-500, 4000));  // sizes are not limited

    plot.SetFrame(2, 0.5, 0.5, 0.5, 0.5);
    plot.PlotTo(-3, 0, plot.PlotFrame.Left, plot.PlotFrame.Bottom);
    EXPECT_EQ(plot.OriginX, 0.5);
    EXPECT_EQ(plot.OriginY, 0.5);
    // The frame stays where it was on the page, now relative to the new origin.
    EXPECT_DOUBLE_EQ(plot.PlotFrame.Left, 0);
    EXPECT_DOUBLE_EQ(plot.PlotFrame.Right, 20.0);
    EXPECT_DOUBLE_EQ(plot.PlotFrame.Top, 28.6);
    EXPECT_EQ(plot.PointToLogical(1, 1), QPoint(150, 150));
    double x = 0, y = 0;
    plot.LogicalToPoint(QPoint(734, 1298), x, y);
    EXPECT_DOUBLE_EQ(x, 6.84);
    EXPECT_DOUBLE_EQ(y, 12.48);
    plot.BeginPage(false, 15);
    EXPECT_EQ(plot.OriginX, 0);
    EXPECT_DOUBLE_EQ(plot.PlotFrame.Left, 0.5);
}

TEST(TPlot, LineToAPointOffThePageEndsAtItsEdge) {
    PixelPlot p(4, 2);
    p.plot.PlotTo(3, 0, 2, 1);
    p.plot.PlotTo(2, 0, -5, 1);
    EXPECT_EQ(p.plot.PenState, 2);
    p.plot.PlotTo(1, 0, 2, 0.5);  // mode 1 goes on with the last pen state: a line
    const QImage img = p.Done();
    EXPECT_TRUE(Dark(img, 0, 100));
    EXPECT_TRUE(Dark(img, 150, 100));
    EXPECT_TRUE(Dark(img, 100, 125));  // from where the first line ended
    EXPECT_FALSE(Dark(img, 250, 100));
}

TEST(TPlot, TextWidthIgnoresShiftMarksAndGrowsWithHeightAndWeight) {
    TPlot plot;
    plot.SetTextHeight(1.0);
    const double w = plot.TextWidthCm("x2");
    EXPECT_GT(w, 0.5);
    EXPECT_DOUBLE_EQ(plot.TextWidthCm("x^2"), w);
    EXPECT_DOUBLE_EQ(plot.TextWidthCm("_x^^2"), w);
    plot.SetTextHeight(2.0);
    EXPECT_NEAR(plot.TextWidthCm("x2"), 2 * w, 0.05 * w);
    plot.SetTextStyle(2);
    EXPECT_GT(plot.TextWidthCm("x2"), 2 * w);
    plot.SetTextStyle(7);
    EXPECT_EQ(plot.TextStyle, 0);
}

TEST(TPlot, MetricTwinsMeasureLikeTheirOriginals) {
    // Liberation Sans has the advance widths of Arial: "H" is 0.722 em, "i" 0.222 em.
    TPlot plot;
    plot.SetFontName("Arial");
    plot.SetTextHeight(10.0);
    EXPECT_NEAR(plot.TextWidthCm("H"), 7.22, 0.02);
    EXPECT_NEAR(plot.TextWidthCm("i"), 2.22, 0.02);
    plot.SetFontName("Courier New");
    EXPECT_NEAR(plot.TextWidthCm("iW"), 12.0, 0.02);  // 0.6 em each
}

TEST(TPlot, TextIsPlacedByItsAlignment) {
    struct Case {
        int alignment;
        double angle;
        bool rightOfPoint, abovePoint;
    };
    const Case cases[] = {
        {1, 0, true, true},  {9, 0, false, false}, {11, 0, true, true},  // only a mod 10
        {7, 0, false, true}, {3, 0, true, false},  {1, 90, false, true},
    };
    for (const Case& c : cases) {
        PixelPlot p(8, 8);
        p.plot.SetTextHeight(1.0);
        p.plot.SetTextAngle(c.angle);
        p.plot.Transparent = true;
        p.plot.DrawText("HH", c.alignment, 0, 4, 4);
        const QRect ink = Ink(p.Done());
        ASSERT_FALSE(ink.isNull()) << c.alignment;
        const int px = 400, py = 400;  // the point on the image
        if (c.angle == 90) {
            // Running upwards from the point, the baseline on its vertical.
            EXPECT_GT(ink.height(), ink.width());
            EXPECT_NEAR(ink.right(), px, 3);
            EXPECT_NEAR(ink.bottom(), py, 12);
            continue;
        }
        if (c.rightOfPoint) {
            EXPECT_NEAR(ink.left(), px, 12) << c.alignment;
        } else {
            EXPECT_NEAR(ink.right(), px, 12) << c.alignment;
        }
        if (c.abovePoint) {
            EXPECT_NEAR(ink.bottom(), py, 3) << c.alignment;  // on the baseline
        } else {
            EXPECT_GT(ink.top(), py) << c.alignment;
            EXPECT_LT(ink.top(), py + 30) << c.alignment;
        }
    }
}

TEST(TPlot, CaretRaisesAndUnderscoreLowersWhatFollows) {
    auto inkOf = [](const std::string& text) {
        PixelPlot p(8, 8);
        p.plot.SetTextHeight(1.0);
        p.plot.DrawText(text, 1, 0, 1, 4);
        return Ink(p.Done());
    };
    const QRect plain = inkOf("x2"), up = inkOf("x^2"), down = inkOf("x_2");
    EXPECT_NEAR(plain.top() - up.top(), 36, 4);  // 0.4 x 0.9 x 1 cm
    EXPECT_NEAR(down.bottom() - plain.bottom(), 36, 4);
    EXPECT_NEAR(up.width(), plain.width(), 2);
}

TEST(TPlot, OpaqueTextFillsItsCellWithTheBrush) {
    PixelPlot p(4, 2);
    p.plot.BrushColor = 0x0000FF;  // red
    p.plot.SetTextHeight(1.0);
    p.plot.DrawText("i", 0, 0, 1, 1.5);
    const QImage img = p.Done();
    EXPECT_EQ(img.pixel(102, 52), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(150, 180), qRgb(255, 255, 255));
}

TEST(TPlot, FormatTickValue) {
    struct Case {
        int digits;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, 3.0, "3"},
        {1, 2.5, "2.5"},
        {-1, 34, "30"},
        {-1, 35, "40"},
        {-1, -35, "-40"},
        {2, -0.001, "0.00"},
        {0, 12345678901.0, "12345678901"},
    };
    for (const Case& c : cases) EXPECT_EQ(TPlot::FormatTickValue(c.digits, c.value), c.text);
}

TEST(TPlot, PaletteAndColours) {
    EXPECT_EQ(TPlot::PaletteColor(4), 0x0000FFu);
    EXPECT_EQ(TPlot::PaletteColor(16), 0xFFFFFFu);
    EXPECT_EQ(TPlot::PaletteColor(-1), 0xFFFFFFu);
    EXPECT_EQ(ToQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(FromQColor(QColor(0, 0x80, 0xFF)), 0xFF8000u);
    TPlot plot;
    plot.SetColorIndex(99);
    EXPECT_EQ(plot.BackColor, 0xFFFFFFu);
}

TEST(TPlot, RulerHas201TicksOf21AreMajorAndLabelled) {
    PixelPlot p(22, 3);
    p.plot.PlotTo(-3, 0, 1, 1);
    p.plot.SetFrame(1, 0, 20, 0, 1);
    p.plot.SetAxis(1, 5, 0, 20.0);
    p.plot.DrawAxisIndexed(1, 10, 0, 0x40, 1.0, 0.0);
    const QImage img = p.Done();
    const int axisY = 300 - 100;
    auto runs = [&](int y) {
        int n = 0;
        for (int x = 90; x < 2110; ++x)
            if (Dark(img, x, y) && !Dark(img, x - 1, y)) ++n;
        return n;
    };
    EXPECT_EQ(runs(axisY - 5), 201);  // every tick reaches 0.08 cm
    EXPECT_EQ(runs(axisY - 12), 21);  // the major ones 0.17 cm
    EXPECT_EQ(runs(axisY - 25), 0);   // labels are below the axis
    // A label under the last major tick, "20": ink below the axis around x = 2100.
    bool label = false;
    for (int y = axisY + 20; y < axisY + 70; ++y)
        for (int x = 2080; x < 2120; ++x) label = label || Dark(img, x, y);
    EXPECT_TRUE(label);
}

TEST(TPlot, VerticalAxisLabelsStandLeftOfIt) {
    PixelPlot p(4, 12);
    p.plot.PlotTo(-3, 0, 2, 1);
    p.plot.SetFrame(1, 0, 1, 0, 10);
    p.plot.SetAxis(5, 9, 0, 10.0);
    p.plot.DrawAxisIndexed(5, 10, 0, 8, 1.0, 0.0);
    const QRect ink = Ink(p.Done());
    EXPECT_LT(ink.left(), 200 - 25);   // labels left of the axis line at x = 2 cm
    EXPECT_LE(ink.right(), 200 + 18);  // only the ticks reach to the right
}

TEST(PlotTextMeasure, MeasuresThroughThePlotAndLeavesItsSettings) {
    TPlot plot;
    plot.SetTextHeight(0.3);
    PlotTextMeasure measure(plot);
    const SizeCm size = measure.Measure("Arial", 18 / 72.0 * 2.54, 0, "Abb. 1");
    EXPECT_NEAR(size.y, 0.635, 1e-6);
    EXPECT_GT(size.x, 1.5);
    EXPECT_LT(size.x, 2.5);
    EXPECT_FLOAT_EQ(plot.TextHeight, 0.3f);
    EXPECT_EQ(plot.FontName(), "Arial");
    PlotTextMeasure own;
    EXPECT_DOUBLE_EQ(own.Measure("Arial", 18 / 72.0 * 2.54, 0, "Abb. 1").x, size.x);
}

}  // namespace
}  // namespace collavo

namespace collavo {
namespace {

TEST(TPlot, LogarithmicAxisMapsDecadesEvenly) {
    PixelPlot p(6, 2);
    p.plot.SetFrame(1, 1, 4, 0.5, 1.5);
    p.plot.SetAxis(2, 2, 1, 1000);
    EXPECT_FALSE(p.plot.Axes[2].Linear);
    EXPECT_DOUBLE_EQ(p.plot.AxisToWorld(2, 1), 1);
    EXPECT_NEAR(p.plot.AxisToWorld(2, 10), 2, 1e-12);
    EXPECT_NEAR(p.plot.AxisToWorld(2, 1000), 4, 1e-12);
    EXPECT_EQ(p.plot.AxisToWorld(9, 10), 1);     // no such axis
    p.plot.DrawAxisIndexed(2, 0, 0, 2, 1, 1.0);  // ticks only
    const QImage img = p.Done();
    const int y = 200 - 100 - 12;  // above the axis line, where only the long ticks reach
    int runs = 0;
    for (int x = 50; x < 450; ++x)
        if (Dark(img, x, y) && !Dark(img, x - 1, y)) ++runs;
    EXPECT_EQ(runs, 4);  // 1, 10, 100, 1000
}

}  // namespace
}  // namespace collavo
