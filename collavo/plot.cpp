/*
 * Draws lines, markers, text and axes on a QPainter from world coordinates in centimetres with y
 * pointing up. SetPage turns the page into a rectangle of logical units, and SetView, which reads
 * that rectangle and so must come after it, picks the window of it that fills the paint box.
 * PlotTo adds the movable origin and goes through MoveTo or LineTo to LineLogical, which clips and
 * draws; DrawText does its own placing. SetAxis derives an axis's scale from PlotFrame, and
 * DrawAxis then draws with it through PlotTo and DrawText. Without a Canvas the mapping, the
 * measuring and the pen position still work.
 */
#include "collavo/plot.h"

#include "common/core/win_math.h"
#include "common/core/win_sub.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace collavo {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The first test is written negated so that NaN is caught too and gives the lower limit;
// converting NaN or a value beyond int's range would be undefined.
int RoundInt(double v) {
    if (!(v > -2e9)) return -2000000000;
    if (v > 2e9) return 2000000000;
    return static_cast<int>(common::RoundHalfEven(v));
}

QString TextOf(const std::string& text, bool dos) {
    if (!dos) return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // DosToWin gives Windows-1252 bytes; their characters are the Latin-1 ones apart from
    // 0x80..0x9F, which DosToWin does not produce for letters.
    const std::string win = common::DosToWin(text);
    return QString::fromLatin1(win.data(), static_cast<qsizetype>(win.size()));
}

// The two characters are shift marks that DrawText acts on but does not draw, so they must not
// count in a width.
QString WithoutShifts(QString s) {
    s.remove(QLatin1Char('^'));
    s.remove(QLatin1Char('_'));
    return s;
}

}  // namespace

// Red sits in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue. Bits above the lower
// 24 are ignored.
QColor ToQColor(WinColor c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

WinColor FromQColor(const QColor& c) {
    return static_cast<WinColor>(c.red()) | static_cast<WinColor>(c.green()) << 8 |
           static_cast<WinColor>(c.blue()) << 16;
}

QString ScreenFontFamily(const std::string& name) {
    if (name == "Arial") return QStringLiteral("Liberation Sans");
    // Times-Roman and Times New Roman differ by some per cent in width; the printer sets the
    // first, so the preview measures with its URW twin, the font Ghostscript sets it with.
    if (name == "Times New Roman") return QStringLiteral("Nimbus Roman");
    if (name == "Courier New") return QStringLiteral("Liberation Mono");
    if (name == "Symbol") return QStringLiteral("Standard Symbols PS");
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

TPlot::TPlot(QPainter* canvas) : Canvas(canvas) {
    for (std::size_t i = 1; i < Axes.size(); ++i) Axes[i] = PlotAxis{};
    // Axis 0 doubles as the user scaling of plot modes 11..13: x0, y0 = 0, sx, sy = 1.
    Axes[0] = PlotAxis{true, true, 0, 0, 1, 1};
}

// --- text -------------------------------------------------------------------------------

QFont TPlot::MakeFont() const {
    QFont f(ScreenFontFamily(fontName_));
    // The size is in logical units, not screen pixels; DrawText scales the painter to the view. Qt
    // accepts no pixel size below 1.
    f.setPixelSize(std::max(1, RoundInt(TextHeight * ScaleY)));
    // TextStyle is a pair of bits: 1 is italic, 2 is bold, 3 is both.
    f.setWeight((TextStyle & 2) ? QFont::DemiBold : QFont::Normal);
    f.setItalic((TextStyle & 1) != 0);
    f.setStyleStrategy(QFont::PreferAntialias);
    // Unhinted outlines scale linearly, so widths measured in logical units hold at any zoom.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Rebuilds the cached font when height, style or name differ from those it was made for. The
// comparison is made here because TextHeight and TextStyle are also assigned directly, without a
// setter. The reference holds until a later call rebuilds the cache.
const QFontMetricsF& TPlot::Metrics() const {
    const int pixels = std::max(1, RoundInt(TextHeight * ScaleY));
    if (!fontCache_.metrics || fontCache_.pixels != pixels || fontCache_.style != TextStyle ||
        fontCache_.name != fontName_) {
        fontCache_.name = fontName_;
        fontCache_.pixels = pixels;
        fontCache_.style = TextStyle;
        fontCache_.font = MakeFont();
        fontCache_.metrics = std::make_unique<QFontMetricsF>(fontCache_.font);
    }
    return *fontCache_.metrics;
}

// The font is sized in logical units, so its advance divided by ScaleX is in centimetres whatever
// the view's zoom.
double TPlot::TextWidthCm(const std::string& text) const {
    const QFontMetricsF& fm = Metrics();
    return fm.horizontalAdvance(WithoutShifts(TextOf(text, DosText))) / ScaleX;
}

void TPlot::SetTextHeight(double cm) {
    TextHeight = static_cast<float>(cm);
}

void TPlot::SetTextStyle(int index) {
    TextStyle = index >= 0 && index <= 3 ? index : 0;
}

void TPlot::SetFontName(const std::string& name) {
    fontName_ = name;
}

void TPlot::DrawTextIndexed(const std::string& text, int alignment, int colorIndex, double x,
                            double y) {
    DrawText(text, alignment, PaletteColor(colorIndex), x, y);
}

// The font name stays set for the texts that follow.
void TPlot::DrawTextInFont(const std::string& text, int alignment, const std::string& fontName,
                           WinColor color, double x, double y) {
    SetFontName(fontName);
    DrawText(text, alignment, color, x, y);
}

void TPlot::DrawText(const std::string& text, int alignment, WinColor color, double x, double y) {
    const QString all = TextOf(text, DosText);
    const double angle = TextAngle * kPi / 180.0;
    const double s = std::sin(angle), c = std::cos(angle);
    // Metrics must run before fontCache_.font is used: it is what brings the cached font up to
    // date.
    const QFontMetricsF& fm = Metrics();
    const QFont& font = fontCache_.font;
    const double h = 0.9 * TextHeight;

    // Only the last digit counts, and a negative value wraps: 14 is 4, -1 is 9. 1 to 3 (and 0)
    // start at the point, 4 to 6 are centred on it, 7 to 9 end at it.
    const int a = ((alignment % 10) + 10) % 10;
    const double k = a <= 3 ? 0.0 : a <= 6 ? 0.5 : 1.0;
    // Text set from its left end needs no width (the view's labels and texts all are).
    const double w = k == 0 ? 0.0 : fm.horizontalAdvance(WithoutShifts(all)) / ScaleX;
    // The share of h by which the cell's top lies above the point: in each group of three the
    // first stands on the point, the second is centred on it, the third hangs from it. 0 leaves
    // the point as the top-left corner.
    double f = 0;
    if (a == 1 || a == 4 || a == 7) f = 1.0;
    if (a == 2 || a == 5 || a == 8) f = 0.55;
    if (a == 3 || a == 6 || a == 9) f = 0.1;
    // Moves the point back along the baseline and up across it to the cell's top-left corner. With
    // TextHeight 1, angle 0, alignment 4 and a width of 2, the point (5, 5) gives (4, 5.9).
    double sx = x - k * w * c + f * h * -s;
    double sy = y - k * w * s + f * h * c;
    if (!Canvas) return;

    QPainter& p = *Canvas;
    p.save();
    p.setFont(font);
    p.setPen(ToQColor(color));
    p.setBackgroundMode(Transparent ? Qt::TransparentMode : Qt::OpaqueMode);
    p.setBackground(ToQColor(BrushColor));
    // Device pixels per logical unit; the font is sized in logical units and scaled with it.
    const double scaleX = viewW_ / windowW_, scaleY = -viewH_ / windowH_;
    // TextAngle counts counter-clockwise with y up, while QPainter turns clockwise for positive
    // angles with y down, hence the minus sign unless MirrorAngle is set.
    const double turn = MirrorAngle ? TextAngle : -TextAngle;

    // The present shift across the baseline. Marks add up, and one undoes the other: in "x^2_y"
    // the 2 is raised by 0.4 h and the y is back on the line.
    double d = 0;
    qsizetype i = 0;
    while (i < all.size()) {
        if (all[i] == QLatin1Char('^')) {
            d += 0.4 * h;
            ++i;
            continue;
        }
        if (all[i] == QLatin1Char('_')) {
            d -= 0.4 * h;
            ++i;
            continue;
        }
        // all[i] is no mark here, so the segment has at least one character and the loop moves on.
        qsizetype j = i;
        while (j < all.size() && all[j] != QLatin1Char('^') && all[j] != QLatin1Char('_')) ++j;
        const QString segment = all.mid(i, j - i);
        i = j;
        // The shift runs at right angles to the baseline, along (-s, c). WorldToLogical clamps, so
        // a segment starting off the page is set at its edge.
        const QPoint logical = WorldToLogical(sx + d * -s + OriginX, sy + d * c + OriginY);
        const QPointF device = LogicalToDeviceF(logical);
        // A segment wholly outside the paint box is not drawn: at a high zoom its letters
        // would be a thousand pixels high, and they cost their size even when cut away. No
        // letter is wider than 1.5 times the cell's height.
        const double cell = fm.height() * std::fabs(scaleY);
        // A generous width, with two cells to spare: four letters give 8 cells. The box below
        // starts one cell to the left and above. Turned text skips the test, as the box holds for
        // level text only.
        const double reach = cell * (1.5 * static_cast<double>(segment.size()) + 2);
        if (turn != 0 || QRectF(device.x() - cell, device.y() - cell, reach, 3 * cell)
                             .intersects(QRectF(0, 0, viewW_, viewH_))) {
            p.save();
            // The painter applies the last transform first: letters are turned in logical units,
            // then scaled, so unequal zooms distort turned text just as they do the page.
            p.translate(device);
            p.scale(scaleX, std::fabs(scaleY));
            p.rotate(turn);
            // The point is the top-left corner of the text cell, as on the original canvas.
            p.drawText(QPointF(0, fm.ascent()), segment);
            p.restore();
        }
        if (i >= all.size()) break;  // nothing follows the last segment
        // Back to centimetres, so the next segment starts where this one ends, along the turned
        // baseline.
        const double advance = fm.horizontalAdvance(segment) / ScaleX;
        sx += advance * c;
        sy += advance * s;
    }
    p.restore();
}

// --- set-up and mapping -----------------------------------------------------------------

void TPlot::SetPage(double width, double height, double left, double top, double right,
                    double bottom) {
    // The margins are taken off the sheet, and y counts from its lower edge: 21 by 29.7 with
    // margins of 1 gives left 1, top 28.7, right 20, bottom 1. PlotFrame is set back to the whole
    // of this area.
    World = {left, height - top, width - right, bottom};
    PlotFrame = World;
    PageRect = {RoundInt(World.Left * ScaleX), RoundInt(World.Top * ScaleY),
                RoundInt(World.Right * ScaleX), RoundInt(World.Bottom * ScaleY)};
}

// Zoom shrinks the window and scroll, in per cent, moves it over what is left. With a page 2000
// units wide, zoom 2 gives a window of 1000, and scroll 50 starts it 500 from the left edge. A
// zoom of 0 or less counts as 1.
void TPlot::SetView(QSize paintSize, QPoint scroll, double zoomX, double zoomY) {
    const int width = PageRect.Right - PageRect.Left;
    const int height = PageRect.Bottom - PageRect.Top;  // negative
    int wx = zoomX > 0 ? RoundInt(width / zoomX) : width;
    int wy = zoomY > 0 ? RoundInt(height / zoomY) : height;
    if (wx == 0) wx = 1;  // an empty page still gives a mapping
    if (wy == 0) wy = -1;
    // The room left for scrolling, none when the window is larger than the page. Heights are
    // negative, so dy is zero or negative and scrolling moves down from the top.
    const int dx = width - wx > 0 ? width - wx : 0;
    const int dy = height - wy < 0 ? height - wy : 0;
    windowX_ = RoundInt(scroll.x() / 100.0 * dx) + PageRect.Left;
    windowY_ = RoundInt(scroll.y() / 100.0 * dy) + PageRect.Top;
    windowW_ = wx;
    windowH_ = wy;
    // At least 1, because DeviceToLogical divides by these.
    viewW_ = std::max(1, paintSize.width());
    viewH_ = std::max(1, paintSize.height());
}

// Mode 1 takes the edges as they are. Otherwise the values are insets from World's edges, and the
// origin is subtracted because PlotFrame is kept relative to it; PlotTo adds it again.
void TPlot::SetFrame(int mode, double left, double right, double bottom, double top) {
    if (mode == 1) {
        PlotFrame = {left, top, right, bottom};
        return;
    }
    PlotFrame.Left = World.Left + left - OriginX;
    PlotFrame.Right = World.Right - right - OriginX;
    PlotFrame.Bottom = World.Bottom + bottom - OriginY;
    PlotFrame.Top = World.Top - top - OriginY;
}

// windowH_ is negative for a page set by SetPage, which turns logical y (up) into device y (down).
QPointF TPlot::LogicalToDeviceF(QPointF l) const {
    return {(l.x() - windowX_) * viewW_ / windowW_, (l.y() - windowY_) * viewH_ / windowH_};
}

QPoint TPlot::LogicalToDevice(QPoint logical) const {
    const QPointF d = LogicalToDeviceF(logical);
    return {RoundInt(d.x()), RoundInt(d.y())};
}

QPoint TPlot::DeviceToLogical(QPoint device) const {
    return {RoundInt(device.x() * windowW_ / viewW_ + windowX_),
            RoundInt(device.y() * windowH_ / viewH_ + windowY_)};
}

QPoint TPlot::SizeToLogical(double x, double y) const {
    return {RoundInt(x * ScaleX), RoundInt(y * ScaleY)};
}

void TPlot::LogicalToSize(QPoint logical, double& x, double& y) const {
    x = logical.x() / ScaleX;
    y = logical.y() / ScaleY;
}

// Points off the page are moved to its edge, so a line that leaves the page can change its slope.
// The min and max give std::clamp its bounds in order, since the top is the larger y.
QPoint TPlot::WorldToLogical(double x, double y) const {
    const QPoint l = SizeToLogical(x, y);
    return {std::clamp(l.x(), std::min(PageRect.Left, PageRect.Right),
                       std::max(PageRect.Left, PageRect.Right)),
            std::clamp(l.y(), std::min(PageRect.Bottom, PageRect.Top),
                       std::max(PageRect.Bottom, PageRect.Top))};
}

QPoint TPlot::PointToLogical(double x, double y) const {
    return WorldToLogical(x + OriginX, y + OriginY);
}

// Reverses PointToLogical apart from the rounding and the clamping.
void TPlot::LogicalToPoint(QPoint logical, double& x, double& y) const {
    LogicalToSize(logical, x, y);
    x -= OriginX;
    y -= OriginY;
}

// --- drawing ----------------------------------------------------------------------------

WinColor TPlot::PaletteColor(int index) {
    return kPlotPalette[index >= 0 && index <= 15 ? static_cast<std::size_t>(index) : 15];
}

// Changes BackColor alone; BeginPage is what copies it to BrushColor.
void TPlot::SetColorIndex(int index) {
    if (index > 15 || index < 0) index = 15;
    BackColor = PaletteColor(index);
}

void TPlot::SetPen(WinColor color, PenStyle style, PenMode mode) {
    PenColor = color;
    PenKind = style;
    PenOp = mode;
}

// Hands the stored pen to the painter just before drawing. The composition mode it sets stays in
// force, so the callers here put SourceOver back afterwards. With xor, drawing the same line again
// restores the picture.
void TPlot::ApplyPen() const {
    if (!Canvas) return;
    QPen pen(ToQColor(PenColor));
    pen.setWidth(0);  // one device pixel at any zoom
    pen.setStyle(PenKind == PenStyle::Dash  ? Qt::DashLine
                 : PenKind == PenStyle::Dot ? Qt::DotLine
                                            : Qt::SolidLine);
    Canvas->setPen(pen);
    Canvas->setCompositionMode(PenOp == PenMode::Xor ? QPainter::RasterOp_SourceXorDestination
                                                     : QPainter::CompositionMode_SourceOver);
}

namespace {

// Cuts the line a-b to `r` (Liang-Barsky); false when nothing of it lies inside. A zoomed
// view draws lines far longer than the paint box, and a dashed pen walks their whole length.
bool ClipLine(QPointF& a, QPointF& b, const QRectF& r) {
    // t0 and t1 bound the part inside as fractions of the line. For a line from x = -10 to 10 and
    // a left edge at -4, p is -20 and q is -6, so t is 0.3 and the line starts at -4.
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The line runs parallel to this edge: it is either wholly outside or not cut by it.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the line enters across this edge and can raise t0; a positive one
        // means it leaves and can lower t1. When the two cross, nothing is inside.
        if (p[i] < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    const QPointF start = a;
    a = start + QPointF(dx, dy) * t0;
    b = start + QPointF(dx, dy) * t1;
    return true;
}

}  // namespace

void TPlot::LineLogical(QPoint from, QPoint to) {
    // Set before the early returns, so the next LineTo starts here even when nothing was drawn.
    current_ = to;
    if (!Canvas) return;
    QPointF a = LogicalToDeviceF(from), b = LogicalToDeviceF(to);
    // The 4 pixels of margin keep the cut ends outside the visible box.
    if (!ClipLine(a, b, QRectF(-4, -4, viewW_ + 8, viewH_ + 8))) return;
    ApplyPen();
    Canvas->drawLine(a, b);
    Canvas->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TPlot::BeginPage(bool clear, int colorIndex) {
    // PlotFrame is relative to the origin, so the origin is added before it is reset to 0; in the
    // other order the frame would lose its place on the page.
    PlotFrame.Left += OriginX;
    PlotFrame.Right += OriginX;
    PlotFrame.Top += OriginY;
    PlotFrame.Bottom += OriginY;
    OriginX = OriginY = CurX = CurY = 0;
    // Puts the user scaling of PlotTo's modes 11 to 13 back to no change: shift 0, divisors 1.
    Axes[0].Min = Axes[0].Max = 0;
    Axes[0].Factor = Axes[0].Offset = 1;
    PenState = 3;
    if (clear && Canvas) {
        SetColorIndex(colorIndex);
        const int index = colorIndex > 15 || colorIndex < 0 ? 15 : colorIndex;
        // The pen takes the mirrored palette entry of the background: index 15 gives pen 0.
        SetPen(PaletteColor(15 - index));
        TextHeight = 0.5f;
        TextStyle = 0;
        TextAngle = 0;
        fontName_ = "Arial";
        BrushColor = BackColor;
        MarkerSize = 0.2;
        const QPointF a = LogicalToDeviceF(QPointF(PageRect.Left, PageRect.Top));
        const QPointF b = LogicalToDeviceF(QPointF(PageRect.Right, PageRect.Bottom));
        Canvas->fillRect(QRectF(a, b).normalized(), ToQColor(BrushColor));
    }
    MoveTo(CurX, CurY);
}

// Takes world coordinates as they are; the origin is added by PlotTo, not here.
void TPlot::MoveTo(double x, double y) {
    current_ = WorldToLogical(x, y);
}

void TPlot::LineTo(double x, double y) {
    LineLogical(current_, WorldToLogical(x, y));
}

void TPlot::DrawMarker(int marker, double x, double y) {
    const double r = MarkerSize / 2;
    // Moves to the first point and draws to the others, so closed shapes repeat their first point
    // at the end.
    auto poly = [&](std::initializer_list<std::pair<double, double>> pts) {
        bool first = true;
        for (const auto& [px, py] : pts) {
            if (first) {
                MoveTo(x + px, y + py);
                first = false;
            } else {
                LineTo(x + px, y + py);
            }
        }
    };
    switch (marker) {
        case 1:
            poly({{-r, 0}, {r, 0}});
            poly({{0, -r}, {0, r}});
            break;
        case 2:
            poly({{-r, -r}, {r, r}});
            poly({{-r, r}, {r, -r}});
            break;
        case 3:
            poly({{-r, -r}, {r, -r}, {0, r}, {-r, -r}});
            break;
        case 4:
            poly({{-r, -r}, {r, -r}, {r, r}, {-r, r}, {-r, -r}});
            break;
        case 5: {
            // Makes the octagon regular: with r = 1 the straight sides are 0.828 long, and the
            // slanted ones, 0.586 across and up, are 0.828 too.
            const double q = r * 0.4142;
            poly(
                {{-q, -r}, {q, -r}, {r, -q}, {r, q}, {q, r}, {-q, r}, {-r, q}, {-r, -q}, {-q, -r}});
            break;
        }
        default:
            break;
    }
    // Back to the centre, so a curve drawn through markers goes on from the point itself.
    MoveTo(x, y);
}

// Mode 2 lowers the pen and draws, 3 raises it and moves, 1 does whichever came last. Ten more
// applies the user scaling first, and a negative mode makes the point the new origin afterwards.
void TPlot::PlotTo(int mode, int marker, double x, double y) {
    int m = std::abs(mode);
    if (m > 10) {
        m -= 10;
        // Axis 0's fields serve as shift (Min for x, Max for y) and divisor (Factor for x, Offset
        // for y): with Min 10 and Factor 5, x = 20 becomes 2. A divisor of 0 leaves the value
        // unscaled.
        const PlotAxis& u = Axes[0];
        if (u.Factor != 0) x = (x - u.Min) / u.Factor;
        if (u.Offset != 0) y = (y - u.Max) / u.Offset;
    }
    const double ax = x + OriginX, ay = y + OriginY;
    if (m == 2) PenState = 2;
    if (m == 3) PenState = 3;
    if (m >= 1 && m <= 3) {
        if (PenState == 2) {
            LineTo(ax, ay);
        } else {
            MoveTo(ax, ay);
        }
        if (marker >= 1 && marker <= 5) DrawMarker(marker, ax, ay);
    }
    CurX = ax;
    CurY = ay;
    if (mode < 0) {
        // The frame moves against the origin and so keeps its place on the page: going from origin
        // 0 to 2 turns a left edge of 1 into -1.
        const double dx = OriginX - ax, dy = OriginY - ay;
        PlotFrame.Left += dx;
        PlotFrame.Right += dx;
        PlotFrame.Top += dy;
        PlotFrame.Bottom += dy;
        OriginX = ax;
        OriginY = ay;
    }
}

// Corners are in logical units and are not clamped to the page. The pen set here stays for later
// lines.
void TPlot::DrawRect(int x1, int y1, int x2, int y2, WinColor color, PenMode mode, PenStyle style) {
    SetPen(color, style, mode);
    if (!Canvas) return;
    ApplyPen();
    // Four lines, not a rectangle primitive: with the xor pen no corner is drawn twice.
    QPainterPath path;
    path.moveTo(LogicalToDeviceF(QPointF(x1, y1)));
    path.lineTo(LogicalToDeviceF(QPointF(x2, y1)));
    path.lineTo(LogicalToDeviceF(QPointF(x2, y2)));
    path.lineTo(LogicalToDeviceF(QPointF(x1, y2)));
    path.closeSubpath();
    Canvas->setBrush(Qt::NoBrush);
    Canvas->drawPath(path);
    Canvas->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Fills one device pixel at any zoom.
void TPlot::SetPixel(QPoint logical, WinColor color) {
    if (!Canvas) return;
    const QPoint d = LogicalToDevice(logical);
    Canvas->fillRect(QRect(d, QSize(1, 1)), ToQColor(color));
}

// --- axes -------------------------------------------------------------------------------

void TPlot::SetAxis(int axis, int flags, double min, double max) {
    if (axis < 0 || axis > 8) return;
    PlotAxis& a = Axes[static_cast<std::size_t>(axis)];
    a.Horizontal = (flags & 8) == 0;
    a.Linear = (flags & 2) == 0;
    a.Min = min;
    a.Max = max;
    const double start = a.Horizontal ? PlotFrame.Left : PlotFrame.Bottom;
    const double length =
        a.Horizontal ? PlotFrame.Right - PlotFrame.Left : PlotFrame.Top - PlotFrame.Bottom;
    if (a.Linear) {
        // For 0 to 50 over a frame from 2 to 12 the factor is 0.2 and the offset 2, so 25 lands at
        // 7.
        a.Factor = max != min ? length / (max - min) : 1;
        a.Offset = start - min * a.Factor;
    } else {
        // A range without a usable logarithm gets factor 1, which keeps infinities out of the
        // mapping. For 1 to 1000 over a length of 9 the factor is 3 per decade.
        const bool valid = min > 0 && max > 0 && max != min;
        a.Factor = valid ? length / std::log10(max / min) : 1;
        a.Offset = start - (min > 0 ? std::log10(min) : 0) * a.Factor;
    }
}

double TPlot::AxisToWorld(int axis, double value) const {
    if (axis < 0 || axis > 8) return 1;
    const PlotAxis& a = Axes[static_cast<std::size_t>(axis)];
    if (a.Linear) return value * a.Factor + a.Offset;
    // A value of 0 or less has no logarithm and is placed where 1 would be.
    return (value > 0 ? std::log10(value) : 0) * a.Factor + a.Offset;
}

std::string TPlot::FormatTickValue(int digits, double value) {
    if (digits < 0) {
        // Negative digits round to the left of the point: with -2 the unit is 100, and 1250
        // becomes 1300.
        const double unit = std::pow(10.0, -digits);
        value = std::round(value / unit) * unit;  // halves away from zero
        digits = 0;
    }
    // With at most 30 decimals the longest double, 309 digits before the point, still fits the
    // buffer.
    if (digits > 30) digits = 30;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%10.*f", digits, value);
    std::string text = common::TrimLeading(buf);
    // A value that rounds to zero is "0", not "-0".
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

// Flags 0x30 put the label above or to the right of the axis instead of below or to the left. The
// alignment turns the text's near side to the axis; with 0x80 the text of a vertical axis is
// turned by 90 degrees, so it is centred along the axis.
void TPlot::DrawLabel(int axis, int flags, double value, double position, const std::string& text) {
    const PlotAxis& a = Axes[static_cast<std::size_t>(axis)];
    const double along = AxisToWorld(axis, value);
    const bool other = (flags & 0x30) != 0;
    const double off = other ? TickStyle.LabelOffset : -TickStyle.LabelOffset;
    if (a.Horizontal) {
        DrawText(text, other ? 4 : 6, PenColor, along, position + off);
    } else if (flags & 0x80) {
        DrawText(text, other ? 6 : 4, PenColor, position + off, along);
    } else {
        DrawText(text, other ? 2 : 8, PenColor, position + off, along);
    }
}

// half reaches to both sides of the axis line, so a tick is twice that long.
void TPlot::DrawTick(const PlotAxis& a, double along, double position, double half) {
    if (a.Horizontal) {
        PlotTo(3, 0, along, position - half);
        PlotTo(2, 0, along, position + half);
    } else {
        PlotTo(3, 0, position - half, along);
        PlotTo(2, 0, position + half, along);
    }
}

// Flag 1 adds a line across the frame at major ticks of a linear axis, 2 drops the labels, 4
// writes them through FloatToSI, and 0x100 leaves out the one at zero. Pen colour, text height,
// angle and style are put back at the end.
void TPlot::DrawAxis(int axis, int ticks, WinColor color, int flags, double step, double position) {
    if (axis < 0 || axis > 8) return;
    const PlotAxis& a = Axes[static_cast<std::size_t>(axis)];
    const WinColor savedPen = PenColor;
    const float savedHeight = TextHeight, savedAngle = TextAngle;
    const int savedStyle = TextStyle;
    PenColor = color;
    const bool labels = (flags & 2) == 0;
    if (labels) {
        SetTextHeight(TickStyle.LabelHeight);
        SetTextStyle(0);
        SetTextAngle(!a.Horizontal && (flags & 0x80) ? 90 : 0);
    }
    auto across = [&](double along) {
        if (a.Horizontal) {
            PlotTo(3, 0, along, PlotFrame.Bottom);
            PlotTo(2, 0, along, PlotFrame.Top);
        } else {
            PlotTo(3, 0, PlotFrame.Left, along);
            PlotTo(2, 0, PlotFrame.Right, along);
        }
    };

    const double st = std::fabs(step);
    if (!a.Linear) {
        DrawLogAxis(axis, flags, position, labels);
    } else if (st > 0 && std::isfinite(st) && std::isfinite(a.Min) && std::isfinite(a.Max)) {
        // ticks is the number of parts a step is divided into, 10 when 0: step 10 with 5 ticks
        // gives one every 2.
        const int n = ticks == 0 ? 10 : std::abs(ticks);
        const double b = st / n;
        // Widened by a tenth of a part so rounding cannot lose an end tick. Surplus ones fall to
        // the range test below: for a minimum of 0 the count starts at -1.
        const double first = std::floor(a.Min / b - 0.1), last = std::floor(a.Max / b + 0.1);
        // At most a few thousand ticks: a silly step must not hang the paint.
        if (last - first < 100000) {
            // -999 asks for digits from the step: 0.5 gives 1 decimal, 10 gives -1, which rounds
            // to tens.
            const int digits = TickStyle.Digits != -999
                                   ? TickStyle.Digits
                                   : static_cast<int>(-std::floor(std::log10(st)));
            const double slack = b * 1e-9;
            for (double i = first; i <= last; ++i) {
                double v = i * b;
                if (v < a.Min - slack || v > a.Max + slack) continue;
                // The remainder of v / step; i * b may miss a multiple of the step by a hair.
                const double r = std::fabs(std::fmod(v, st));
                // A remainder just under the step is a multiple missed by a hair: 19.9999999 at
                // step 10 leaves 9.9999999 and still counts as major.
                const bool major = r < b / 2 || st - r < b / 2;
                // Snapped to exact zero, which the 0x100 test below compares with.
                if (major && std::fabs(v) < b / 10) v = 0;
                const double along = AxisToWorld(axis, v);
                DrawTick(a, along, position, major ? TickStyle.MajorTick : TickStyle.MinorTick);
                if (!major) continue;
                if (flags & 1) across(along);
                if (labels && !(v == 0 && (flags & 0x100))) {
                    const std::string text =
                        (flags & 4)
                            ? common::FloatToSI(common::EngVariant::Coarse, 0, std::max(digits, 0),
                                                "", v, common::DecimalChar())
                            : FormatTickValue(digits, v);
                    DrawLabel(axis, flags, v, position, text);
                }
            }
        }
    }
    // The axis line itself is drawn even when the range or step allowed no ticks.
    if (a.Horizontal) {
        PlotTo(3, 0, PlotFrame.Left, position);
        PlotTo(2, 0, PlotFrame.Right, position);
    } else {
        PlotTo(3, 0, position, PlotFrame.Bottom);
        PlotTo(2, 0, position, PlotFrame.Top);
    }
    PenColor = savedPen;
    TextHeight = savedHeight;
    TextAngle = savedAngle;
    TextStyle = savedStyle;
}

void TPlot::DrawAxisIndexed(int axis, int ticks, int colorIndex, int flags, double step,
                            double position) {
    DrawAxis(axis, ticks, PaletteColor(colorIndex), flags, step, position);
}

void TPlot::DrawLogAxis(int axis, int flags, double position, bool labels) {
    const PlotAxis& a = Axes[static_cast<std::size_t>(axis)];
    // Written so that NaN limits are turned away as well.
    if (!(a.Min > 0) || !(a.Max > a.Min) || !std::isfinite(a.Max)) return;
    const double ratio = a.Max / a.Min;
    // Which multiples of each power of ten get a tick.
    std::vector<double> steps;
    // The wider the range, the fewer ticks per decade: 1 to 1000 gets 1, 2 and 5, while a range
    // within a factor of 2 gets tenths from 1.0 to 9.9.
    if (ratio > 500000) {
        steps = {1};
    } else if (ratio > 100) {
        steps = {1, 2, 5};
    } else if (ratio <= 2) {
        for (int k = 10; k < 100; ++k) steps.push_back(k / 10.0);
    } else {
        steps = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    }
    // Whole decades around the range; the test below drops what sticks out. For 3 to 2000 the
    // powers run from 0 to 4, and 1, 2 and 10000 are left out.
    const int low = static_cast<int>(std::floor(std::log10(a.Min)));
    const int high = static_cast<int>(std::ceil(std::log10(a.Max)));
    for (int e = low; e <= high && e - low < 400; ++e) {
        const double power = std::pow(10.0, e);
        for (const double m : steps) {
            const double v = m * power;
            // The small relative slack keeps a tick that equals a limit but for rounding in pow.
            if (v < a.Min * (1 - 1e-12) || v > a.Max * (1 + 1e-12)) continue;
            const bool major = m == 1;
            const double along = AxisToWorld(axis, v);
            DrawTick(a, along, position, major ? TickStyle.MajorTick : TickStyle.MinorTick);
            // Labels stand at whole powers of ten with just the decimals needed: 0.01 gets two,
            // 1000 none.
            if (major && labels)
                DrawLabel(axis, flags, v, position, FormatTickValue(e < 0 ? -e : 0, v));
        }
    }
}

}  // namespace collavo
