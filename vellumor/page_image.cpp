#include "vellumor/page_image.h"

#include <QPaintEvent>
#include <QPainter>

namespace vellumor {

PageImage::PageImage(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PageImage::paintEvent(QPaintEvent* event) {
    if (bitmap_.isNull()) return;
    if (pixmap_.isNull() || pixmapKey_ != bitmap_.cacheKey()) {
        pixmap_ = QPixmap::fromImage(bitmap_);
        pixmapKey_ = bitmap_.cacheKey();
    }
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawPixmap(area, pixmap_, area);
    if (!highlights_) return;
    int current = -1;
    const std::vector<QRectF> hits = highlights_(current);
    // Translucent, so that the glyphs stay legible; the current hit stronger and framed.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const bool isCurrent = static_cast<int>(i) == current;
        painter.setPen(isCurrent ? QPen(QColor(0xd0, 0x50, 0x00), 1) : Qt::NoPen);
        painter.setBrush(isCurrent ? QColor(0xff, 0x80, 0x00, 0x70)
                                   : QColor(0xff, 0xe0, 0x00, 0x60));
        painter.drawRect(hits[i]);
    }
}

}  // namespace vellumor
