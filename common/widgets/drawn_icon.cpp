/*
 * Calls one drawing function once per icon size, with the painter scaled so that the grid fills
 * the pixmap.
 */
#include "common/widgets/drawn_icon.h"

#include <QPainter>
#include <QPixmap>

namespace common {

QIcon DrawnIcon(const std::function<void(QPainter&)>& draw, double gridSize) {
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / gridSize, size / gridSize);
        draw(painter);
        // Painting has to be finished before the pixmap is handed on.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace common
