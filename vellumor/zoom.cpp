/*
 * Turns a zoom into text and back, steps it, and works out the percentage and resolution a page is
 * shown at. A stored zoom comes in through ParseZoom; ShownPercent then resolves it against the
 * page and the room, and that percentage is what RenderDpi and ZoomCaption take. The functions
 * keep no state.
 */
#include "vellumor/zoom.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace vellumor {

namespace {

// Must stay in ascending order: ZoomIn takes the first step above from the front, ZoomOut the
// first below from the back.
constexpr std::array<double, 13> kSteps = {50,  67,  75,  90,  100, 110, 125,
                                           150, 175, 200, 250, 300, 400};
// A percentage this close to a step is on it (a fit or a resolution's zoom may be a hair off).
constexpr double kOnStep = 0.5;

constexpr const char* kFitWidth = "fit-width";
constexpr const char* kFitPage = "fit-page";

double Held(double percent) {
    return std::clamp(percent, kMinPercent, kMaxPercent);
}

// The result points into the caller's characters, so it must not outlive them.
std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string ZoomText(const Zoom& zoom) {
    switch (zoom.mode) {
        case Zoom::Mode::FitWidth:
            return kFitWidth;
        case Zoom::Mode::FitPage:
            return kFitPage;
        case Zoom::Mode::Fixed:
            break;
    }
    // The shortest text that reads back as the same number, in the C locale's form.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), zoom.percent);
    // to_chars writes no terminating null; its end pointer gives the length.
    return std::string(buffer.data(), result.ptr);
}

std::optional<Zoom> ParseZoom(std::string_view text) {
    text = Trimmed(text);
    if (text == kFitWidth) return Zoom::FitWidth();
    if (text == kFitPage) return Zoom::FitPage();
    // Trimmed a second time so that "125 %" also loses the blank before the sign.
    if (!text.empty() && text.back() == '%') text = Trimmed(text.substr(0, text.size() - 1));
    double percent = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, percent);
    // The end check refuses trailing text such as "125x", and from_chars accepts "inf" and "nan",
    // hence isfinite. Zero and below are refused, while a small 5 is raised to 10.
    if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(percent) ||
        percent <= 0)
        return std::nullopt;
    return Zoom::Fixed(Held(percent));
}

// From 99.7 the step 100 counts as already reached, so the answer is 110; from 500 it stays 500.
double ZoomIn(double percent) {
    for (double step : kSteps)
        if (step > percent + kOnStep) return step;
    return percent;
}

double ZoomOut(double percent) {
    for (auto step = kSteps.rbegin(); step != kSteps.rend(); ++step)
        if (*step < percent - kOnStep) return *step;
    return percent;
}

double ShownPercent(const Zoom& zoom, const ZoomView& view) {
    if (zoom.mode == Zoom::Mode::Fixed) return Held(zoom.percent);
    if (view.pageWidthPt <= 0 || view.pageHeightPt <= 0 || view.roomWidth <= 0 ||
        view.roomHeight <= 0)
        return 100;
    // Logical pixels a point at 100 %.
    constexpr double kPixelsPerPoint = kScreenDpi / 72.0;
    // A page 612 points wide takes 816 logical pixels at 100 %, so a room of 408 gives 0.5, that
    // is 50 %.
    const double byWidth = view.roomWidth / (view.pageWidthPt * kPixelsPerPoint);
    const double byHeight = view.roomHeight / (view.pageHeightPt * kPixelsPerPoint);
    // The smaller scale keeps both sides of the page inside the room.
    const double scale = zoom.mode == Zoom::Mode::FitWidth ? byWidth : std::min(byWidth, byHeight);
    return Held(scale * 100);
}

int RenderDpi(double percent, double devicePixelRatio, bool notAbove) {
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    // At 83 % and ratio 1 this is 79.68: 80 when rounded, 79 with `notAbove`.
    const double exact = kScreenDpi * percent / 100 * ratio;
    // A hair below a whole number is that number (a resolution's own zoom, 50 / 96 * 96).
    const double dpi = notAbove ? std::floor(exact + 1e-6) : std::round(exact);
    // 625 % at ratio 3 would be 1800 and is held to 1200.
    return static_cast<int>(std::clamp(dpi, 1.0, static_cast<double>(kMaxRenderDpi)));
}

// The number comes from `shownPercent`, since a fit's own `percent` is not the size on screen;
// 78.125 reads "78%".
std::string ZoomCaption(const Zoom& zoom, double shownPercent) {
    std::string percent = std::to_string(static_cast<int>(std::lround(shownPercent))) + "%";
    switch (zoom.mode) {
        case Zoom::Mode::FitWidth:
            return "Width " + percent;
        case Zoom::Mode::FitPage:
            return "Page " + percent;
        case Zoom::Mode::Fixed:
            break;
    }
    return percent;
}

}  // namespace vellumor
