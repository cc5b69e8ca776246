// TPlot: a drawing surface measured in centimetres on a QPainter. World centimetres (y up,
// relative to a movable origin) become logical units of 0.1 mm, which the plot's own
// anisotropic mapping turns into device pixels; the mapping lives in the plot, so pixel
// conversions work while no painter is active. Lines, rectangles, text with "^"/"_" sub- and
// superscripts at any angle, and scaled axes with ticks and labels.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPoint>
#include <QSize>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QPainter;
class QColor;

namespace collavo {

using WinColor = std::uint32_t;  // 0x00BBGGRR

inline constexpr std::array<WinColor, 16> kPlotPalette = {
    0x000000, 0xCC0000, 0x00B200, 0x808000, 0x0000FF, 0xC400C4, 0x004080, 0x808080,
    0xC0C0C0, 0xFF7575, 0x00FF00, 0xFFFF00, 0x0080FF, 0xFF80FF, 0x00FFFF, 0xFFFFFF};

QColor ToQColor(WinColor c);
WinColor FromQColor(const QColor& c);

// The installed font that stands for a screen font name: the metric twins of the Windows
// fonts (Liberation), the URW symbol font for "Symbol"; other names are kept.
QString ScreenFontFamily(const std::string& name);

enum class PenMode { Copy, Xor };
enum class PenStyle { Solid, Dash, Dot };

struct PlotAxis {
    bool Linear = true;
    bool Horizontal = true;
    double Min = 0, Max = 10, Factor = 1, Offset = 0;
};

struct PlotTickStyle {
    int Digits = -999;  // -999: from the step
    double LabelOffset = 0.25, MajorTick = 0.17, MinorTick = 0.08, LabelHeight = 0.4;  // cm
};

struct WorldRect {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct LogicalRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;  // Top > Bottom
};

class TPlot {
public:
    explicit TPlot(QPainter* canvas = nullptr);
    virtual ~TPlot() = default;

    // The painter drawn on; set for the time of one paint, null in between.
    void SetCanvas(QPainter* canvas) { Canvas = canvas; }

    virtual double TextHeightCm() const { return TextHeight; }
    // Width of `text` (UTF-8) in the current font without its "^" and "_", in cm.
    virtual double TextWidthCm(const std::string& text) const;
    virtual void SetTextHeight(double cm);
    virtual void SetTextStyle(int index);  // 0 normal, 1 italic, 2 bold, 3 bold italic
    virtual void SetTextAngle(double angle) { TextAngle = static_cast<float>(angle); }
    virtual void DrawTextIndexed(const std::string& text, int alignment, int colorIndex, double x,
                                 double y);
    virtual void DrawText(const std::string& text, int alignment, WinColor color, double x,
                          double y);

    void SetFontName(const std::string& name);
    const std::string& FontName() const { return fontName_; }
    void DrawTextInFont(const std::string& text, int alignment, const std::string& fontName,
                        WinColor color, double x, double y);

    // Set-up and mapping.
    void SetPage(double width, double height, double left, double top, double right, double bottom);
    // Scroll positions 0..100; zoom factors above 1 show a part of the page.
    void SetView(QSize paintSize, QPoint scroll, double zoomX, double zoomY);
    void SetFrame(int mode, double left, double right, double bottom, double top);
    QPoint DeviceToLogical(QPoint device) const;
    QPoint LogicalToDevice(QPoint logical) const;
    QPointF LogicalToDeviceF(QPointF logical) const;
    QPoint SizeToLogical(double x, double y) const;
    void LogicalToSize(QPoint logical, double& x, double& y) const;
    QPoint WorldToLogical(double x, double y) const;  // limited to the page
    QPoint PointToLogical(double x, double y) const;
    void LogicalToPoint(QPoint logical, double& x, double& y) const;

    // Drawing.
    void BeginPage(bool clear, int colorIndex);
    void PlotTo(int mode, int marker, double x, double y);
    void MoveTo(double x, double y);  // absolute world cm
    void LineTo(double x, double y);
    void DrawRect(int x1, int y1, int x2, int y2, WinColor color, PenMode mode, PenStyle style);
    void SetPixel(QPoint logical, WinColor color);
    void SetPen(WinColor color, PenStyle style = PenStyle::Solid, PenMode mode = PenMode::Copy);
    void SetColorIndex(int index);
    static WinColor PaletteColor(int index);

    // Axes 0..8.
    void SetAxis(int axis, int flags, double min, double max);
    double AxisToWorld(int axis, double value) const;
    void DrawAxis(int axis, int ticks, WinColor color, int flags, double step, double position);
    void DrawAxisIndexed(int axis, int ticks, int colorIndex, int flags, double step,
                         double position);
    static std::string FormatTickValue(int digits, double value);

    // The fields, as a plain object keeps them.
    bool DosText = false;
    double ScaleX = 100, ScaleY = 100;
    int PenState = 3;
    WinColor BackColor = 0xFFFFFF;
    double CurX = 0, CurY = 0;
    double OriginX = 0, OriginY = 0;
    std::array<PlotAxis, 9> Axes{};
    int TextStyle = 0;
    float TextHeight = 0.5f;
    float TextAngle = 0;
    bool MirrorAngle = false;
    bool Transparent = false;
    QPainter* Canvas = nullptr;
    WorldRect World;
    WorldRect PlotFrame;
    LogicalRect PageRect;
    PlotTickStyle TickStyle;
    double MarkerSize = 0.2;

    WinColor PenColor = 0;
    PenStyle PenKind = PenStyle::Solid;
    PenMode PenOp = PenMode::Copy;
    WinColor BrushColor = 0xFFFFFF;

private:
    QFont MakeFont() const;  // the current font, its pixel size in logical units
    // The current font and its metrics, made again only when name, height or style changed:
    // a view draws hundreds of texts in a handful of fonts.
    const QFontMetricsF& Metrics() const;
    void ApplyPen() const;
    void LineLogical(QPoint from, QPoint to);
    void DrawMarker(int marker, double x, double y);  // absolute world cm
    void DrawTick(const PlotAxis& a, double along, double position, double half);
    void DrawLogAxis(int axis, int flags, double position, bool labels);
    void DrawLabel(int axis, int flags, double value, double position, const std::string& text);

    std::string fontName_ = "Arial";
    struct FontCache {
        std::string name;
        int pixels = -1;
        int style = -1;
        QFont font;
        std::unique_ptr<QFontMetricsF> metrics;
    };
    mutable FontCache fontCache_;
    QPoint current_;  // the current point, logical
    // The mapping: window origin and extents (logical), viewport extents (pixels).
    double windowX_ = 0, windowY_ = 0, windowW_ = 1, windowH_ = 1;
    double viewW_ = 1, viewH_ = 1;
};

}  // namespace collavo
