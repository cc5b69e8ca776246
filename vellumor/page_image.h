// The picture of the page window: paints the host's bitmap that the rendering component
// copies the current page into, a picture pixel a device pixel, and the marks of a search's
// hits over it.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <vector>

namespace vellumor {

class PageImage : public QWidget {
public:
    explicit PageImage(QWidget* parent = nullptr);

    // The bitmap the component writes; repaint after it changes.
    QImage& Bitmap() { return bitmap_; }
    const QImage& Bitmap() const { return bitmap_; }

    // The hits to mark on the page, asked for at each paint: rectangles in the image's
    // pixels, and the index of the current one (-1: none).
    using Highlights = std::function<std::vector<QRectF>(int& current)>;
    void SetHighlights(Highlights highlights) { highlights_ = std::move(highlights); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage bitmap_;
    // The bitmap converted for the screen once per page, so that scrolling stays cheap.
    QPixmap pixmap_;
    qint64 pixmapKey_ = 0;
    Highlights highlights_;
};

}  // namespace vellumor
