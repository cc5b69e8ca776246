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
}

}  // namespace vellumor
