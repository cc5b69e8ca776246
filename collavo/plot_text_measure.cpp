/*
 * Borrows the plot for one measurement: the caller's font name, height and style are saved, the
 * requested ones set, and the saved ones put back after the size is read.
 */
#include "collavo/plot_text_measure.h"

namespace collavo {

SizeCm PlotTextMeasure::Measure(const std::string& screenName, double heightCm, int style,
                                const std::string& text) {
    const std::string savedName = plot_.FontName();
    const double savedHeight = plot_.TextHeightCm();
    const int savedStyle = plot_.TextStyle;
    plot_.SetFontName(screenName);
    plot_.SetTextHeight(heightCm);
    plot_.SetTextStyle(style);
    // Both values depend on the settings just made, so they are read before the restore.
    const SizeCm size{plot_.TextWidthCm(text), plot_.TextHeightCm()};
    plot_.SetFontName(savedName);
    plot_.SetTextHeight(savedHeight);
    plot_.SetTextStyle(savedStyle);
    return size;
}

}  // namespace collavo
