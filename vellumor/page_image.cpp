#include "vellumor/page_image.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace vellumor {

PageImage::PageImage(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PageImage::paintEvent(QPaintEvent* event) {
    if (bitmap_.isNull()) return;
    const qreal ratio = devicePixelRatioF();
    if (pixmap_.isNull() || pixmapKey_ != bitmap_.cacheKey() ||
        pixmap_.devicePixelRatio() != ratio) {
        pixmap_ = QPixmap::fromImage(bitmap_);
        // The picture's pixels are the screen's device pixels: sharp on a dense screen.
        pixmap_.setDevicePixelRatio(ratio);
        pixmapKey_ = bitmap_.cacheKey();
    }
    QPainter painter(this);
    const QRect area = event->rect();
    const QSize logical(static_cast<int>(std::ceil(pixmap_.width() / ratio - 1e-6)),
                        static_cast<int>(std::ceil(pixmap_.height() / ratio - 1e-6)));
    if (logical == size()) {
        const QRectF source(area.x() * ratio, area.y() * ratio, area.width() * ratio,
                            area.height() * ratio);
        painter.drawPixmap(QRectF(area), pixmap_, source);
        return;
    }
    // A picture at another resolution than the page's size asks for (a zoom whose own
    // picture is still being rendered): scaled meanwhile.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(rect()), pixmap_, QRectF(pixmap_.rect()));
}

}  // namespace vellumor
