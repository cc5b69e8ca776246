// The picture of the page window: paints the host's bitmap that the rendering component
// copies the current page into, a picture pixel a device pixel.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace vellumor {

class PageImage : public QWidget {
public:
    explicit PageImage(QWidget* parent = nullptr);

    // The bitmap the component writes; repaint after it changes.
    QImage& Bitmap() { return bitmap_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage bitmap_;
    // The bitmap converted for the screen once per page, so that scrolling stays cheap.
    QPixmap pixmap_;
    qint64 pixmapKey_ = 0;
};

}  // namespace vellumor
