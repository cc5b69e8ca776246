/*
 * Builds the toolbar's button icons from vector drawing commands instead of image files.
 * ToolbarIcon picks a capture-less lambda for the requested picture and passes it through Drawn to
 * common::DrawnIcon, which calls for no state beyond the colour constants. Shapes needed more than
 * once, such as a sheet or a badge, are helpers that the lambdas call. Helpers and lambdas set pen
 * and brush on the painter and do not restore them, so a shape drawn after a helper inherits its
 * colours. Later shapes cover earlier ones, which makes the order of calls part of each picture.
 */
#include "collavo/toolbar_icons.h"

#include "common/widgets/drawn_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace collavo {
namespace {

const QColor kOutline(0x30, 0x30, 0x30);
const QColor kPaper(Qt::white);
const QColor kBlue(0x1f, 0x5f, 0xbf);
const QColor kRed(0xd0, 0x20, 0x20);
const QColor kGreen(0x20, 0x90, 0x30);
const QColor kYellow(0xf0, 0xc0, 0x30);

// Draws on a 16 x 16 grid, the buttons' design size.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
    return common::DrawnIcon(draw, 16);
}

void Sheet(QPainter& p, const QRectF& r) {
    p.setPen(QPen(kOutline, 0.8));
    p.setBrush(kPaper);
    p.drawRect(r);
}

// Draws at most n grey rules, 2 units apart, the first 2.5 below the top of r. Pen and brush of
// the preceding Sheet call are not needed: it sets its own pen, and lines take no brush.
void Lines(QPainter& p, const QRectF& r, int n) {
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 0.8));
    for (int i = 0; i < n; ++i) {
        const double y = r.top() + 2.5 + i * 2.0;
        // Keeps 1.5 units free at the bottom, whatever n asks for. A rule exactly on the limit is
        // still drawn.
        if (y > r.bottom() - 1.5) break;
        p.drawLine(QPointF(r.left() + 1.8, y), QPointF(r.right() - 1.8, y));
    }
}

// The horizontal bar is common to both zoom pictures; plus adds the upright one, through the same
// centre (6.5, 6.5).
void Magnifier(QPainter& p, bool plus) {
    p.setPen(QPen(kOutline, 1.6));
    p.setBrush(QColor(0xe8, 0xf0, 0xff));
    p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    p.setPen(QPen(kOutline, 2.6, Qt::SolidLine, Qt::RoundCap));
    // The lens edge crosses the diagonal at about 6.5 + 4.5 * 0.71 = 9.7, so a handle starting at
    // 10 joins the ring without running into the glass.
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    p.setPen(QPen(kBlue, 1.4));
    p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
    if (plus) p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
}

void Picture(QPainter& p, const QRectF& r) {
    // A small curve and a frame: what an EPS file usually holds.
    Sheet(p, r);
    QPainterPath curve;
    curve.moveTo(r.left() + 1.5, r.bottom() - 2);
    curve.cubicTo(r.left() + 4, r.top(), r.right() - 4, r.bottom(), r.right() - 1.5, r.top() + 2);
    p.setPen(QPen(kRed, 1.1));
    // drawPath also fills an open path, so the paper brush left by Sheet has to go first.
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
}

// Must come last in a picture, to lie over it. The disc spans 9.2 to 15.8 both ways, just inside
// the grid.
void PlusBadge(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(12.5, 12.5), 3.3, 3.3);
    p.setPen(QPen(Qt::white, 1.4));
    p.drawLine(QPointF(10.8, 12.5), QPointF(14.2, 12.5));
    p.drawLine(QPointF(12.5, 10.8), QPointF(12.5, 14.2));
}

}  // namespace

// Has no default case, so a compiler that checks enum switches can report an enumerator without a
// picture.
QIcon ToolbarIcon(ToolbarPicture picture) {
    switch (picture) {
        case ToolbarPicture::NewSheet:
            return Drawn([](QPainter& p) {
                QPainterPath page;
                page.moveTo(3, 1);
                page.lineTo(10, 1);
                page.lineTo(13, 4);
                page.lineTo(13, 15);
                page.lineTo(3, 15);
                page.closeSubpath();
                p.setPen(QPen(kOutline, 0.8));
                p.setBrush(kPaper);
                p.drawPath(page);
                // These two strokes complete the folded corner that the outline cuts off between
                // (10, 1) and (13, 4).
                p.drawLine(QPointF(10, 1), QPointF(10, 4));
                p.drawLine(QPointF(10, 4), QPointF(13, 4));
                p.setPen(QPen(kYellow, 1.3));
                p.drawLine(QPointF(1.5, 5), QPointF(6.5, 10));
                p.drawLine(QPointF(6.5, 5), QPointF(1.5, 10));
            });
        case ToolbarPicture::LoadSheet:
            return Drawn([](QPainter& p) {
                p.setPen(QPen(kOutline, 0.8));
                // A factor of 115 divides the brightness by 1.15, which sets the folder's back off
                // from the flap drawn over it.
                p.setBrush(kYellow.darker(115));
                p.drawRect(QRectF(1, 4, 12, 10));
                p.setBrush(kYellow);
                QPainterPath flap;
                flap.moveTo(1, 14);
                flap.lineTo(4, 7.5);
                flap.lineTo(15, 7.5);
                flap.lineTo(13, 14);
                flap.closeSubpath();
                p.drawPath(flap);
                p.setPen(QPen(kBlue, 1.3));
                p.drawLine(QPointF(9, 1.5), QPointF(13, 1.5));
                p.drawLine(QPointF(13, 1.5), QPointF(13, 5));
            });
        case ToolbarPicture::SaveSheet:
            return Drawn([](QPainter& p) {
                p.setPen(QPen(kOutline, 0.8));
                p.setBrush(kBlue);
                p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1, 1);
                p.setBrush(kPaper);
                p.drawRect(QRectF(4, 1.5, 8, 5.5));
                p.setBrush(QColor(0xc8, 0xc8, 0xc8));
                p.drawRect(QRectF(4, 9.5, 8, 5));
            });
        case ToolbarPicture::InsertEps:
            return Drawn([](QPainter& p) {
                Picture(p, QRectF(1, 1.5, 11, 11));
                PlusBadge(p);
            });
        case ToolbarPicture::InsertText:
            return Drawn([](QPainter& p) {
                QFont font(QStringLiteral("Liberation Serif"));
                // A pixel size, unlike a point size, does not depend on the device's resolution.
                font.setPixelSize(13);
                font.setBold(true);
                p.setFont(font);
                p.setPen(kOutline);
                p.drawText(QRectF(0, 0, 12, 13), Qt::AlignCenter, QStringLiteral("T"));
                PlusBadge(p);
            });
        case ToolbarPicture::Update:
            return Drawn([](QPainter& p) {
                p.setPen(QPen(kGreen, 1.8, Qt::SolidLine, Qt::FlatCap));
                p.setBrush(Qt::NoBrush);
                // Qt counts arc angles in sixteenths of a degree, anticlockwise from three
                // o'clock. The arcs run from 40 to 190 and from 220 to 370 degrees, leaving two
                // gaps of 30.
                p.drawArc(QRectF(2.5, 2.5, 11, 11), 40 * 16, 150 * 16);
                p.drawArc(QRectF(2.5, 2.5, 11, 11), 220 * 16, 150 * 16);
                p.setPen(Qt::NoPen);
                p.setBrush(kGreen);
                p.drawPolygon(QPolygonF({QPointF(10, 1), QPointF(14.5, 3), QPointF(11, 6.5)}));
                // The first head turned half round the centre (8, 8): each point is 16 minus the
                // other's, as (10, 1) gives (6, 15). Move both together.
                p.drawPolygon(QPolygonF({QPointF(6, 15), QPointF(1.5, 13), QPointF(5, 9.5)}));
            });
        case ToolbarPicture::Portrait:
            return Drawn([](QPainter& p) {
                const QRectF r(3.5, 1, 9, 14);
                Sheet(p, r);
                // The rules lie at 3.5, 5.5 and so on to 13.5, which is just the limit of 15 -
                // 1.5, so all six appear.
                Lines(p, r, 6);
            });
        case ToolbarPicture::Landscape:
            return Drawn([](QPainter& p) {
                const QRectF r(1, 3.5, 14, 9);
                Sheet(p, r);
                // Only three of the four appear: they lie at 6, 8 and 10, and the next, at 12, is
                // past the limit of 12.5 - 1.5 = 11.
                Lines(p, r, 4);
            });
        case ToolbarPicture::WholePage:
            return Drawn([](QPainter& p) {
                Sheet(p, QRectF(4, 2, 8, 12));
                p.setPen(QPen(kBlue, 1.2));
                p.setBrush(Qt::NoBrush);
                // Each entry is a corner and the signs that point inwards from it: (15, 1, -1, 1)
                // draws to (12, 1) and to (15, 4). The first entry names the tuple type for the
                // rest.
                for (const auto& [x, y, dx, dy] : {std::tuple{1.0, 1.0, 1, 1},
                                                   {15.0, 1.0, -1, 1},
                                                   {1.0, 15.0, 1, -1},
                                                   {15.0, 15.0, -1, -1}}) {
                    p.drawLine(QPointF(x, y), QPointF(x + 3 * dx, y));
                    p.drawLine(QPointF(x, y), QPointF(x, y + 3 * dy));
                }
            });
        case ToolbarPicture::ZoomIn:
            return Drawn([](QPainter& p) { Magnifier(p, true); });
        case ToolbarPicture::ZoomOut:
            return Drawn([](QPainter& p) { Magnifier(p, false); });
        case ToolbarPicture::Print:
            return Drawn([](QPainter& p) {
                p.setPen(QPen(kOutline, 0.8));
                p.setBrush(kPaper);
                p.drawRect(QRectF(4, 1, 8, 5));
                // The body goes over the lower edge of the sheet above it, and the printed sheet
                // then over the body, so paper seems to pass through.
                p.setBrush(QColor(0x9a, 0xa4, 0xb0));
                p.drawRoundedRect(QRectF(1, 5.5, 14, 6.5), 1, 1);
                p.setBrush(kPaper);
                p.drawRect(QRectF(3.5, 9.5, 9, 5.5));
                p.setPen(QPen(kOutline, 0.6));
                p.drawLine(QPointF(5, 11.5), QPointF(11, 11.5));
                p.drawLine(QPointF(5, 13.3), QPointF(9.5, 13.3));
            });
        // An ordinary picture, not a marker for the number of enumerators.
        case ToolbarPicture::End:
            return Drawn([](QPainter& p) {
                // An open door and an arrow leading out of it.
                p.setPen(QPen(kOutline, 0.8));
                p.setBrush(QColor(0xb0, 0x70, 0x30));
                p.drawRect(QRectF(2, 1.5, 8, 13));
                p.setBrush(QColor(0x60, 0x30, 0x10));
                p.drawPolygon(QPolygonF(
                    {QPointF(2, 1.5), QPointF(6.5, 3), QPointF(6.5, 16), QPointF(2, 14.5)}));
                p.setPen(QPen(kRed, 1.6));
                p.drawLine(QPointF(8.5, 8), QPointF(14.5, 8));
                p.setPen(Qt::NoPen);
                p.setBrush(kRed);
                p.drawPolygon(QPolygonF({QPointF(15.5, 8), QPointF(12, 5), QPointF(12, 11)}));
            });
    }
    // Reached only by a value that matches no enumerator, for instance one cast from an integer;
    // the result is a null icon.
    return {};
}

}  // namespace collavo
