// The page window's zoom as a value: a fixed percentage or a fit to the window, its text form
// for settings files, the zoom steps, and the resolution a page is rendered at for a zoom.
// Standard C++ only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vellumor {

// 100 % shows a page at its printed size on a screen of 96 logical dots per inch, the
// resolution Qt lays its widgets out at (before the device pixel ratio), so a page at 100 %
// matches the window's own text.
inline constexpr double kScreenDpi = 96.0;

struct Zoom {
    enum class Mode { Fixed, FitWidth, FitPage };
    Mode mode = Mode::Fixed;
    double percent = 100;  // Fixed only; a fit computes its own

    bool operator==(const Zoom&) const = default;

    static Zoom Fixed(double percent) { return {Mode::Fixed, percent}; }
    static Zoom FitWidth() { return {Mode::FitWidth, 100}; }
    static Zoom FitPage() { return {Mode::FitPage, 100}; }
    // A page shown 1:1 at `dpi` dots per inch (one of the window's resolutions).
    static Zoom AtResolution(int dpi) { return Fixed(dpi * 100.0 / kScreenDpi); }
};

// The smallest and largest zoom (600 dpi shown 1:1); fixed zooms and fits are held inside.
inline constexpr double kMinPercent = 10;
inline constexpr double kMaxPercent = 625;

// "fit-width", "fit-page" or the percentage ("125", "78.125"); read back by ParseZoom.
std::string ZoomText(const Zoom& zoom);
// Takes the forms above, a percentage also with a trailing "%" and blanks around; nothing
// for anything else (a percentage outside kMinPercent..kMaxPercent is held inside them).
std::optional<Zoom> ParseZoom(std::string_view text);

// The next zoom step above or below `percent` (50 67 75 90 100 110 125 150 175 200 250 300
// 400); `percent` itself when there is none beyond.
double ZoomIn(double percent);
double ZoomOut(double percent);

// What a fit needs to know: the page in points as shown (turned already), the room for it in
// logical pixels.
struct ZoomView {
    double pageWidthPt = 0, pageHeightPt = 0;
    double roomWidth = 0, roomHeight = 0;
};

// The percentage a zoom shows a page at: a fixed one as it is, a fit the largest that lets the
// page's width (or the whole page) into the room; 100 without a page or room.
double ShownPercent(const Zoom& zoom, const ZoomView& view);

// The resolution (dots per inch) a page is rendered at to be shown at `percent` on a screen
// of `devicePixelRatio` device pixels a logical one, in whole dots per inch (rounded; for a
// fit, `notAbove`, rounded down, so that the page stays inside the room), held to
// 1..kMaxRenderDpi.
inline constexpr int kMaxRenderDpi = 1200;
int RenderDpi(double percent, double devicePixelRatio, bool notAbove = false);

// The text the window shows for a zoom: "125%", "Width 83%", "Page 61%".
std::string ZoomCaption(const Zoom& zoom, double shownPercent);

}  // namespace vellumor
