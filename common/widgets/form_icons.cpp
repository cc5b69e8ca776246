/*
 * Supplies button icons and a sheet picture, drawn with QPainter in coordinates of a 32 x 32 grid.
 * Some functions ask the desktop theme for a named icon and pass their drawing as the fallback,
 * while the tab, margins and filter icons are always drawn. The drawings are lambdas that Drawn
 * hands to DrawnIcon; SheetPicture instead paints straight into a pixmap and sets up the scaling
 * itself. Shapes are painted back to front, so the order of the calls decides what covers what.
 */
#include "common/widgets/form_icons.h"

#include "common/widgets/drawn_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace common {
namespace {

// Draws on a 32 x 32 grid.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
    return common::DrawnIcon(draw, 32);
}

const QColor kOutline(0x40, 0x40, 0x40);

}  // namespace

QIcon PrinterIcon() {
    // The fallback is an ordinary argument, so Drawn runs even when the theme has the icon.
    return QIcon::fromTheme(QStringLiteral("document-print"), Drawn([](QPainter& p) {
                                p.setPen(QPen(kOutline, 1.5));
                                // Paper going in at the top, the body, the printed sheet coming
                                // out.
                                p.setBrush(Qt::white);
                                p.drawRect(QRectF(9, 3, 14, 10));
                                p.setBrush(QColor(0x9a, 0xa4, 0xb0));
                                // The body starts at y = 12 and the paper ends at 13, so painting
                                // it second hides the paper's lower edge. The printed sheet, from
                                // y = 20, covers the body's lower part in the same way.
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
                                // The arrows run beside the sheet and just short of its size: 3 to
                                // 24 against a height of 2 to 25, and 12 to 27 against a width of
                                // 11 to 28.
                                p.drawLine(QPointF(5, 3), QPointF(5, 24));
                                p.drawLine(QPointF(12, 29), QPointF(27, 29));
                                // Each moveTo starts a new open stroke, so one path holds all four
                                // arrowheads.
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
                                // The sheet's white brush is still set, and drawPath would fill
                                // each open head as if it were a closed triangle.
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
            // The hinge side shares x = 4 with the frame, while the free edge runs from y = 6 to
            // 31, below the frame's bottom at 29; this slant makes the door look open.
            QPolygonF door;
            door << QPointF(4, 3) << QPointF(13, 6) << QPointF(13, 31) << QPointF(4, 29);
            p.drawPolygon(door);
            // The arrow is three separate lines meeting at (29, 16), so the round caps are what
            // make its tip look joined.
            p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(17, 16), QPointF(29, 16));
            p.drawLine(QPointF(24, 11), QPointF(29, 16));
            p.drawLine(QPointF(24, 21), QPointF(29, 16));
        }));
}

namespace {

// A sheet with text lines on it, in the 32 x 32 grid.
void DrawSheet(QPainter& p, const QRectF& r) {
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
    // Lines lie 3 apart, from 4 below the top, and stop short of the bottom edge: a sheet from y =
    // 2 to 30 gets eight, at 6 to 27.
    for (double y = r.top() + 4; y < r.bottom() - 2; y += 3)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

}  // namespace

QIcon PrinterSetupIcon() {
    // Falls back in steps: the theme's "printer", then its "document-print", then the drawing in
    // PrinterIcon.
    return QIcon::fromTheme(QStringLiteral("printer"), PrinterIcon());
}

QIcon FontIcon() {
    return QIcon::fromTheme(QStringLiteral("preferences-desktop-font"), Drawn([](QPainter& p) {
                                QFont f(QStringLiteral("serif"));
                                // Set in pixels, which follow the painter's units, where a point
                                // size would vary with the screen's resolution.
                                f.setPixelSize(26);
                                f.setBold(true);
                                p.setFont(f);
                                p.setPen(kOutline);
                                p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter,
                                           QStringLiteral("A"));
                            }));
}

QIcon TabIcon() {
    return Drawn([](QPainter& p) {
        // An arrow running to a stop.
        p.setPen(QPen(kOutline, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(4, 16), QPointF(24, 16));
        p.drawLine(QPointF(18, 10), QPointF(24, 16));
        p.drawLine(QPointF(18, 22), QPointF(24, 16));
        // The stop stands 4 units beyond the arrow's tip; with pens 2.5 wide, a gap of 1.5 stays
        // visible between them.
        p.drawLine(QPointF(28, 8), QPointF(28, 24));
    });
}

QIcon MarginsIcon() {
    return Drawn([](QPainter& p) {
        DrawSheet(p, QRectF(6, 2, 20, 28));
        p.setPen(QPen(QColor(0x1f, 0x5f, 0xbf), 1.2, Qt::DashLine));
        // DrawSheet leaves a white brush behind, which would paint over the text lines inside the
        // dashed frame. The frame lies 4 units inside each edge of the sheet.
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(10, 6, 12, 20));
    });
}

QIcon FilterIcon() {
    return Drawn([](QPainter& p) {
        // A funnel.
        p.setPen(QPen(kOutline, 1.5));
        p.setBrush(QColor(0x9a, 0xb4, 0xd0));
        QPolygonF funnel;
        // The corners run clockwise from the top left; drawPolygon closes the left slope from (13,
        // 17) back to (3, 5).
        funnel << QPointF(3, 5) << QPointF(29, 5) << QPointF(19, 17) << QPointF(19, 28)
               << QPointF(13, 25) << QPointF(13, 17);
        p.drawPolygon(funnel);
    });
}

QPixmap SheetPicture(bool landscape, int size) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content, so it is cleared before the sheet is painted on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 32 units to the requested size: at 64 pixels the factor is 2 and the 1.5 wide
    // outline becomes 3 pixels.
    p.scale(size / 32.0, size / 32.0);
    // Both sheets measure 28 by 19 units, with the sides exchanged.
    DrawSheet(p, landscape ? QRectF(2, 7, 28, 19) : QRectF(7, 2, 19, 28));
    return pixmap;
}

}  // namespace common
