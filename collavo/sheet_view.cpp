#include "collavo/sheet_view.h"

#include "collavo/collavo_form.h"
#include "collavo/figure_previews.h"
#include "common/core/win_sub.h"
#include "platform/application.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>

namespace collavo {
namespace {

constexpr int kScrollBarWidth = 16;
// The smallest height of a box label on the screen, in pixels: readable in a small font.
constexpr double kLabelPixels = 12;

// A label of `text` in a font of `height` cm, from its left end: its width, with room to spare
// for the widest letters.
double LabelWidth(const std::string& text, double height) {
    return static_cast<double>(text.size()) * height * 0.75 + height;
}

// The rulers' labels stand in the margin between the rulers and the page's edge, which at the
// fitted zoom is the paint box's edge as well: anything past it is cut. They are set just
// beyond the major ticks, and no higher than lets the widest label fit beside the left ruler
// (at most the view's ruler text height). Digits have no descenders, so the labels under the
// bottom ruler end at their baseline, a good deal less than their height below the anchor.
void FitRulerLabels(TPlot& plot, double margin, double longestRuler) {
    constexpr double kGap = 0.03, kHeight = 0.3;  // cm
    plot.TickStyle.LabelOffset = plot.TickStyle.MajorTick + kGap;
    const double room = margin - plot.TickStyle.LabelOffset - kGap;
    const float saved = plot.TextHeight;
    plot.SetTextHeight(1.0);
    const double widthPerCm =
        plot.TextWidthCm(TPlot::FormatTickValue(0, std::floor(std::max(0.0, longestRuler))));
    plot.SetTextHeight(saved);
    plot.TickStyle.LabelHeight = widthPerCm > 0 ? std::min(kHeight, room / widthPerCm) : kHeight;
}

}  // namespace

ViewFill FitPage(double pageAspect, int width, int height) {
    const double b = double(width) / double(height);
    if (pageAspect > b) return {1.0, b / pageAspect};
    return {pageAspect / b, 1.0};
}

int LargerZoomDiv(int zoomDiv) {
    return zoomDiv < 2 ? zoomDiv : zoomDiv / 2;
}

int SmallerZoomDiv(int zoomDiv) {
    return zoomDiv > 4095 ? zoomDiv : zoomDiv * 2;
}

int ShownGridStep(int gridStep, double pixels) {
    if (pixels < 2) return 10 * gridStep;
    if (pixels < 5) return 5 * gridStep;
    if (pixels < 10) return 2 * gridStep;
    return gridStep;
}

// ---- The paint box and its panel ---------------------------------------------------------

TGrafikFeld::TGrafikFeld(TCollavoForm& form, QWidget* parent) : QWidget(parent), form_(form) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(50, 50);
}

void TGrafikFeld::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    try {
        form_.PaintGrafikFeld(painter, event->rect());
    } catch (const std::exception& error) {
        painter.end();
        platform::SuiteApplication::ReportError(error);
    }
}

void TGrafikFeld::mouseMoveEvent(QMouseEvent* event) {
    form_.GrafikFeldMouseMove(event->position().toPoint());
}

void TGrafikFeld::mousePressEvent(QMouseEvent* event) {
    form_.GrafikFeldMouseDown(event->button(), event->position().toPoint());
}

void TGrafikFeld::wheelEvent(QWheelEvent* event) {
    // The wheel scrolls the page while a scroll bar is there to show where.
    QScrollBar* bar =
        (event->modifiers() & Qt::ShiftModifier) ? form_.HorzScrollBar : form_.VertScrollBar;
    if (!bar->isVisible()) {
        event->ignore();
        return;
    }
    const int steps = event->angleDelta().y() / 120;
    bar->setValue(bar->value() - steps * bar->singleStep() * 3);
}

TGrafikPanel::TGrafikPanel(TCollavoForm& form, QWidget* parent) : QWidget(parent), form_(form) {
    setMinimumSize(50 + kScrollBarWidth, 50 + kScrollBarWidth);
}

void TGrafikPanel::Arrange() {
    const bool vert = form_.VertScrollBar->isVisibleTo(this);
    const bool horz = form_.HorzScrollBar->isVisibleTo(this);
    const int w = std::max(50, width() - (vert ? kScrollBarWidth : 0));
    const int h = std::max(50, height() - (horz ? kScrollBarWidth : 0));
    form_.GrafikFeld->setGeometry(0, 0, w, h);
    if (vert) form_.VertScrollBar->setGeometry(w, 0, kScrollBarWidth, h);
    if (horz) form_.HorzScrollBar->setGeometry(0, h, w, kScrollBarWidth);
}

void TGrafikPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Arrange();
    try {
        form_.FormResize();
    } catch (const std::exception& error) {
        platform::SuiteApplication::ReportError(error);
    }
    form_.Repaint();
}

// ---- Set-up, fitting, zooming ------------------------------------------------------------

void TCollavoForm::SetupView() {
    const double width = Blatt.SheetWidth();
    const double height = Blatt.SheetHeight();
    PageAspect = width / height;
    ViewReady = true;
    Plot.SetPage(width, height, 0, 0, 0, 0);
    GridStep = Plot.SizeToLogical(GridWidth / 10.0, 0).x();
    Plot.SetFrame(2, FrameMargin[0], FrameMargin[2], FrameMargin[3], FrameMargin[1]);
}

void TCollavoForm::FormResize() {
    if (!ViewReady) return;
    GrafikPanel->Arrange();
    PaintSize = GrafikFeld->size();
    const ViewFill fill = FitPage(PageAspect, PaintSize.width(), PaintSize.height());
    FillX = fill.FillX;
    FillY = fill.FillY;
}

void TCollavoForm::ApplyZoom() {
    const double zx = FillX * 64 / ZoomDiv;
    const double zy = FillY * 64 / ZoomDiv;
    const bool horz = zx > 1;
    const bool vert = zy > 1;
    if (horz != HorzScrollBar->isVisibleTo(GrafikPanel) ||
        vert != VertScrollBar->isVisibleTo(GrafikPanel)) {
        HorzScrollBar->setVisible(horz);
        VertScrollBar->setVisible(vert);
        GrafikPanel->Arrange();
        if (vert && isActiveWindow()) VertScrollBar->setFocus(Qt::OtherFocusReason);
    }
    PaintSize = GrafikFeld->size();
    Plot.SetView(PaintSize, QPoint(HorzScrollBar->value(), VertScrollBar->value()), zx, zy);
}

void TCollavoForm::FitItemClick() {
    ZoomDiv = 64;
    ApplyZoom();
    Repaint();
}

void TCollavoForm::LargerItemClick() {
    ZoomDiv = LargerZoomDiv(ZoomDiv);
    ApplyZoom();
    Repaint();
}

void TCollavoForm::SmallerItemClick() {
    ZoomDiv = SmallerZoomDiv(ZoomDiv);
    ApplyZoom();
    Repaint();
}

// ---- Painting ----------------------------------------------------------------------------

void TCollavoForm::Repaint() {
    // Every change of the placing state ends in a repaint; the pointer shows the state.
    if (Placing()) {
        GrafikFeld->setCursor(Qt::SizeAllCursor);
    } else {
        GrafikFeld->unsetCursor();
    }
    sheetImageValid_ = false;
    GrafikFeld->update();
}

void TCollavoForm::EnsureSheetImage() {
    const qreal ratio = GrafikFeld->devicePixelRatioF();
    const QSize pixels = (QSizeF(GrafikFeld->size()) * ratio).toSize();
    if (sheetImageValid_ && sheetImage_.size() == pixels) return;
    if (sheetImage_.size() != pixels) sheetImage_ = QImage(pixels, QImage::Format_RGB32);
    sheetImage_.setDevicePixelRatio(ratio);
    // What the page leaves free of the paint box shows the panel's colour.
    sheetImage_.fill(GrafikPanel->palette().color(QPalette::Window));
    QPainter image(&sheetImage_);
    PaintSheet(image);
    sheetImageValid_ = true;
    ++sheetRenders_;
}

void TCollavoForm::HighlightBox(int index) {
    EnsureSheetImage();
    QPainter image(&sheetImage_);
    ApplyZoom();
    Plot.SetCanvas(&image);
    DrawBox(Blatt.Boxes[static_cast<std::size_t>(index)], 2);
    Plot.SetCanvas(nullptr);
    image.end();
    GrafikFeld->repaint();
}

void TCollavoForm::PaintGrafikFeld(QPainter& painter, const QRect& area) {
    EnsureSheetImage();
    const qreal ratio = sheetImage_.devicePixelRatio();
    painter.drawImage(QRectF(area), sheetImage_,
                      QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
    if (Placing()) {
        Plot.SetCanvas(&painter);
        DrawRubberBand(RubberBand, PenMode::Xor);
        Plot.SetCanvas(nullptr);
    }
}

void TCollavoForm::PaintSheet(QPainter& painter) {
    if (!ViewReady) return;  // before the first activation there is no page to show
    ApplyZoom();
    Plot.SetCanvas(&painter);
    Plot.BeginPage(true, 15);
    // Box origins, the rulers and the pointer all count from the page corner, as the job does:
    // the origin stays there, and the rulers along the frame 0.5 cm inside the page edges
    // are labelled with the distance from it.
    Plot.PlotTo(-3, 0, Plot.World.Left, Plot.World.Bottom);
    const WorldRect frame = Plot.PlotFrame;
    Plot.SetAxis(1, 5, frame.Left, frame.Right);
    Plot.SetAxis(5, 9, frame.Bottom, frame.Top);
    Plot.SetTextHeight(0.3);
    FitRulerLabels(Plot, FrameMargin[0], std::max(frame.Right, frame.Top));
    Plot.DrawAxisIndexed(1, 10, 0, 0x40, 1.0, frame.Bottom);
    Plot.DrawAxisIndexed(5, 10, 0, 8, 1.0, frame.Left);

    // The grid counts from the page corner. Only the dots in view are set; a grid still
    // finer than 2 pixels after coarsening would only grey the page and is left out.
    const LogicalRect& page = Plot.PageRect;
    int step = std::max(1, GridStep);
    const double pixels =
        std::fabs(Plot.LogicalToDeviceF(QPointF(step, 0)).x() - Plot.LogicalToDeviceF({0, 0}).x());
    step = ShownGridStep(step, pixels);
    const double shown = pixels * step / std::max(1, GridStep);
    const QPoint topLeft = Plot.DeviceToLogical(QPoint(0, 0));
    const QPoint bottomRight = Plot.DeviceToLogical(QPoint(PaintSize.width(), PaintSize.height()));
    if (shown >= 2) {
        const int x0 =
            std::max(page.Left + step, page.Left + (topLeft.x() - page.Left) / step * step);
        const int y0 = std::max(page.Bottom + step,
                                page.Bottom + (bottomRight.y() - page.Bottom) / step * step);
        const int x1 = std::min(page.Right, bottomRight.x() + step);
        const int y1 = std::min(page.Top, topLeft.y() + step);
        QPolygon dots;
        for (int x = x0; x < x1; x += step)
            for (int y = y0; y < y1; y += step) dots << Plot.LogicalToDevice(QPoint(x, y));
        painter.setPen(QPen(Qt::black, 0));
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.drawPoints(dots);
    }

    double left = 0, top = 0, right = 0, bottom = 0;
    Plot.LogicalToPoint(topLeft, left, top);
    Plot.LogicalToPoint(bottomRight, right, bottom);
    view_ = {std::min(left, right), std::min(top, bottom), std::max(left, right),
             std::max(top, bottom)};
    for (std::size_t i = 0; i < Blatt.Boxes.size(); ++i) {
        if (static_cast<int>(i) == MovingIndex) continue;
        const TEPSBox& box = Blatt.Boxes[i];
        DrawBox(box, -4);
    }
    Plot.SetCanvas(nullptr);
}

void TCollavoForm::DrawBox(const TEPSBox& box, int k) {
    const double x1 = Plot.AxisToWorld(1, box.XOrigin);
    const double y1 = Plot.AxisToWorld(5, box.YOrigin);
    // What lies wholly outside the paint box is left out: at a high zoom most of the sheet
    // does, and letters drawn a thousand pixels high cost their size even when cut away.
    const ViewArea& v = view_;
    if (box.IsText()) {
        const double h = box.YSize;
        if (!v.Meets(x1 - h, y1 - h, x1 + box.XSize + h, y1 + 2 * h)) return;
        Plot.SetTextHeight(box.Font.FontSize / 72.0 * 2.54);
        Plot.SetTextStyle(box.Font.FontStyle);
        Plot.SetTextAngle(box.Font.Angle);
        const WinColor color = k < 0 ? box.Font.FontColor : TPlot::PaletteColor(k);
        Plot.DrawTextInFont(PrintedText(box), 1, FontTypeOf(box.Font).ScreenName, color, x1, y1);
        return;
    }
    const int colorIndex = std::abs(k);
    const double x2 = Plot.AxisToWorld(1, box.XOrigin + box.XSize);
    const double y2 = Plot.AxisToWorld(5, box.YOrigin + box.YSize);
    const double pixelsPerCm = std::fabs(Plot.LogicalToDeviceF(QPointF(0, 100)).y() -
                                         Plot.LogicalToDeviceF(QPointF(0, 0)).y());
    // The figure itself under its outline, once the render process has drawn it; one that
    // could not be drawn says why in its label.
    std::string why;
    if (PreviewOn() && previews_ && Plot.Canvas && pixelsPerCm > 0 && box.XSize > 0 &&
        box.YSize > 0 && v.Meets(x1, y1, x2, y2)) {
        const double dpi = pixelsPerCm * 2.54 * Plot.Canvas->device()->devicePixelRatioF();
        const FigurePreviews::Figure& figure = previews_->Find(box, dpi);
        if (figure.state == FigurePreviews::Figure::State::Ready) {
            // The box's rectangle unlimited by the page: the picture is the whole box.
            const QPointF a = Plot.LogicalToDeviceF(QPointF(x1 * Plot.ScaleX, y2 * Plot.ScaleY));
            const QPointF b = Plot.LogicalToDeviceF(QPointF(x2 * Plot.ScaleX, y1 * Plot.ScaleY));
            Plot.Canvas->save();
            Plot.Canvas->setRenderHint(QPainter::SmoothPixmapTransform);
            Plot.Canvas->drawImage(QRectF(a, b).normalized(), figure.image);
            Plot.Canvas->restore();
        } else if (figure.state == FigurePreviews::Figure::State::Failed) {
            why = figure.why;
        }
    }
    Plot.SetPen(TPlot::PaletteColor(colorIndex), PenStyle::Dash, PenMode::Copy);
    Plot.PlotTo(3, 0, x1, y2);
    Plot.PlotTo(2, 0, x2, y2);
    Plot.PlotTo(2, 0, x2, y1);
    Plot.PlotTo(2, 0, x1, y1);
    Plot.PlotTo(2, 0, x1, y2);
    // The labels are 0.5 cm high, but never smaller on the screen than a readable size; a box
    // too small on the screen for a label goes without it, and what is longer than the box
    // is cut at its edge, so that no label runs over its neighbours.
    if (!(pixelsPerCm > 0)) return;
    const double labelCm = std::max(0.5, kLabelPixels / pixelsPerCm);
    const double heightPx = std::fabs(y2 - y1) * pixelsPerCm;
    const double widthPx = std::fabs(x2 - x1) * pixelsPerCm;
    const double labelPx = labelCm * pixelsPerCm;
    const bool name = heightPx >= labelPx * 1.3 && widthPx >= labelPx * 3;
    const bool both = name && heightPx >= labelPx * 2.6;
    if (!name || !Plot.Canvas) return;
    const QPointF a = Plot.LogicalToDeviceF(QPointF(Plot.PointToLogical(x1, y1)));
    const QPointF b = Plot.LogicalToDeviceF(QPointF(Plot.PointToLogical(x2, y2)));
    Plot.Canvas->save();
    Plot.Canvas->setClipRect(QRectF(a, b).normalized(), Qt::IntersectClip);
    Plot.SetTextHeight(labelCm);
    Plot.SetFontName("Arial");
    Plot.SetTextStyle(0);
    const double inset = 0.4 * labelCm;
    const std::string shortName =
        common::ShortenPath(box.Name, 20) + (why.empty() ? "" : ": " + why);
    if (v.Meets(x1, y2 - 1.6 * labelCm, x1 + inset + LabelWidth(shortName, labelCm), y2))
        Plot.DrawTextIndexed(shortName, 3, colorIndex, x1 + inset, y2 - 0.2 * labelCm);
    const std::string size = std::string(box.BBox == bkBoundingBox ? "BBox:" : "Std.:") +
                             common::FloatToText(box.XSize, 0, 1) + "x" +
                             common::FloatToText(box.YSize, 0, 1);
    if (both && v.Meets(x1, y1, x1 + inset + LabelWidth(size, labelCm), y1 + 1.6 * labelCm))
        Plot.DrawTextIndexed(size, 1, colorIndex, x1 + inset, y1 + 0.2 * labelCm);
    Plot.Canvas->restore();
}

void LimitToPage(TRubberBand& band, const LogicalRect& page) {
    band.cx = std::clamp(band.cx, page.Left + band.hw,
                         std::max(page.Left + band.hw, page.Right - band.hw));
    band.cy = std::clamp(band.cy, page.Bottom + band.hh,
                         std::max(page.Bottom + band.hh, page.Top - band.hh));
}

void TCollavoForm::DrawRubberBand(TRubberBand& band, PenMode mode) {
    LimitToPage(band, Plot.PageRect);
    Plot.DrawRect(band.cx - band.hw, band.cy + band.hh, band.cx + band.hw, band.cy - band.hh,
                  0x00FFFF, mode, PenStyle::Solid);
}

QRect TCollavoForm::RubberBandRect(const TRubberBand& band) {
    TRubberBand limited = band;
    LimitToPage(limited, Plot.PageRect);
    const QPoint a = Plot.LogicalToDevice(QPoint(limited.cx - limited.hw, limited.cy + limited.hh));
    const QPoint b = Plot.LogicalToDevice(QPoint(limited.cx + limited.hw, limited.cy - limited.hh));
    return QRect(a, b).normalized().adjusted(-2, -2, 2, 2);
}

// ---- Pixel conversions -------------------------------------------------------------------

QPointF TCollavoForm::ScreenToSheet(QPoint pixel) {
    ApplyZoom();
    double x = 0, y = 0;
    Plot.LogicalToPoint(Plot.DeviceToLogical(pixel), x, y);
    return {x, y};
}

QPoint TCollavoForm::SheetToScreen(double x, double y) {
    const QPoint logical = Plot.PointToLogical(x, y);
    ApplyZoom();
    return Plot.LogicalToDevice(logical);
}

}  // namespace collavo
