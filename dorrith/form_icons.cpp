/*
 * Supplies three button icons, each looked up in the desktop theme by name, with a picture drawn
 * in code as the fallback. The pictures share one 32 by 32 grid and one outline colour, and later
 * shapes cover earlier ones. The fallback is an argument of fromTheme, so it is built on each
 * call, whether or not the theme has the icon.
 */
#include "dorrith/form_icons.h"

#include "common/widgets/drawn_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace dorrith {
namespace {

// Draws on a 32 x 32 grid.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
    return common::DrawnIcon(draw, 32);
}

const QColor kOutline(0x40, 0x40, 0x40);

}  // namespace

QIcon PrinterIcon() {
    return QIcon::fromTheme(QStringLiteral("document-print"), Drawn([](QPainter& p) {
                                p.setPen(QPen(kOutline, 1.5));
                                // Paper going in at the top, the body, the printed sheet coming
                                // out.
                                p.setBrush(Qt::white);
                                // Runs down to y = 13 while the body starts at y = 12, so the
                                // body, drawn next, covers the lower edge and the paper seems to
                                // stick in it.
                                p.drawRect(QRectF(9, 3, 14, 10));
                                p.setBrush(QColor(0x9a, 0xa4, 0xb0));
                                p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);
                                p.setBrush(QColor(0x5f, 0xd0, 0x5f));
                                p.drawEllipse(QPointF(24.5, 16), 1.5, 1.5);
                                p.setBrush(Qt::white);
                                p.drawRect(QRectF(8, 20, 16, 10));
                                p.setPen(QPen(kOutline, 1));
                                p.drawLine(QPointF(11, 24), QPointF(21, 24));
                                p.drawLine(QPointF(11, 27), QPointF(18, 27));
                            }));
}

QIcon PaperSizeIcon() {
    return QIcon::fromTheme(QStringLiteral("document-page-setup"), Drawn([](QPainter& p) {
                                // A sheet with arrows along its height and its width.
                                p.setPen(QPen(kOutline, 1.5));
                                p.setBrush(Qt::white);
                                p.drawRect(QRectF(11, 2, 17, 23));
                                QPen arrow(QColor(0x1f, 0x5f, 0xbf), 1.5);
                                p.setPen(arrow);
                                p.drawLine(QPointF(5, 3), QPointF(5, 24));
                                p.drawLine(QPointF(12, 29), QPointF(27, 29));
                                // Four open heads in one path: each moveTo starts a new one, as
                                // (2, 7), (5, 3), (8, 7) does around the upper end of the shaft at
                                // (5, 3).
                                QPainterPath heads;
                                heads.moveTo(2, 7);
                                heads.lineTo(5, 3);
                                heads.lineTo(8, 7);
                                heads.moveTo(2, 20);
                                heads.lineTo(5, 24);
                                heads.lineTo(8, 20);
                                heads.moveTo(16, 26);
                                heads.lineTo(12, 29);
                                heads.lineTo(16, 32);
                                heads.moveTo(23, 26);
                                heads.lineTo(27, 29);
                                heads.lineTo(23, 32);
                                // The white brush of the sheet is still set, and drawPath would
                                // fill the open heads with it, over the ends of the shafts.
                                p.setBrush(Qt::NoBrush);
                                p.drawPath(heads);
                            }));
}

QIcon ExitIcon() {
    return QIcon::fromTheme(
        QStringLiteral("application-exit"), Drawn([](QPainter& p) {
            // An open door and an arrow leaving through it.
            p.setPen(QPen(kOutline, 1.5));
            p.setBrush(QColor(0xe8, 0xe8, 0xe8));
            p.drawRect(QRectF(4, 3, 15, 26));
            p.setBrush(QColor(0xb0, 0x7a, 0x45));
            QPolygonF door;
            // The free edge at x = 13 runs from 6 to 31, below the frame's foot at 29, so the door
            // looks swung towards the viewer.
            door << QPointF(4, 3) << QPointF(13, 6) << QPointF(13, 31) << QPointF(4, 29);
            p.drawPolygon(door);
            p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // Starts inside the frame, whose right edge is at x = 19, and leaves it; the round
            // caps join the three strokes at the tip (29, 16).
            p.drawLine(QPointF(17, 16), QPointF(29, 16));
            p.drawLine(QPointF(24, 11), QPointF(29, 16));
            p.drawLine(QPointF(24, 21), QPointF(29, 16));
        }));
}

}  // namespace dorrith
