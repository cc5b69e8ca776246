#include "lettrun/qt_canvas.h"

#include <QPagedPaintDevice>
#include <QPen>

#include <cmath>

namespace lettrun {

QtPageCanvas::QtPageCanvas(QPainter& painter, QPagedPaintDevice& device, const QFont& font)
    : painter_(painter), device_(device), font_(font) {
    // Logical pixels of the painter are device pixels; 254 units of 0.1 mm make an inch.
    scale_ = device_.logicalDpiX() / 254.0;
    // The pen of the metric mapping: one unit, 0.1 mm.
    painter_.setPen(QPen(Qt::black, scale_));
    SetFontHeight(35);
}

void QtPageCanvas::SetFontHeight(int cellHeight) {
    // The cell (ascent + descent) of the font is to be `cellHeight` units high: measure the
    // font at a reference size and scale its em to that.
    QFont probe = font_;
    probe.setPointSizeF(100);
    const QFontMetricsF m(probe, &device_);
    const double cellAt100 = m.ascent() + m.descent();  // device pixels
    const double cellPixels = ToDevice(cellHeight);
    const double points = cellAt100 > 0 ? 100.0 * cellPixels / cellAt100 : cellHeight * 72 / 254.0;
    font_.setPointSizeF(points);
    painter_.setFont(font_);
    metrics_.emplace(font_, &device_);
    ascent_ = metrics_->ascent();
}

int QtPageCanvas::MaxCharWidth() {
    return static_cast<int>(std::ceil(metrics_->maxWidth() / scale_)) + 1;
}

const QString& QtPageCanvas::Decode(std::string_view text, TextCode code) {
    if (IsPrintableAscii(text)) {
        text_ = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
        return text_;
    }
    utf16_.clear();
    AppendUtf16(utf16_, text, code);
    text_ = QString::fromUtf16(utf16_.data(), static_cast<qsizetype>(utf16_.size()));
    return text_;
}

int QtPageCanvas::TextWidth(std::string_view text, TextCode code) {
    return static_cast<int>(std::lround(metrics_->horizontalAdvance(Decode(text, code)) / scale_));
}

void QtPageCanvas::DrawText(int x, int y, std::string_view text, TextCode code, Align align) {
    const QString& s = Decode(text, code);
    double left = ToDevice(x);
    if (align != Align::Left) {
        const double w = metrics_->horizontalAdvance(s);
        left -= align == Align::Center ? w / 2 : w;
    }
    painter_.drawText(QPointF(left, ToDevice(y) + ascent_), s);
}

void QtPageCanvas::DrawLine(int x1, int y1, int x2, int y2) {
    painter_.drawLine(QPointF(ToDevice(x1), ToDevice(y1)), QPointF(ToDevice(x2), ToDevice(y2)));
}

void QtPageCanvas::NewPage() {
    device_.newPage();
}

}  // namespace lettrun
