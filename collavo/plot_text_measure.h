// Measures text items through a TPlot: the sheet's TextMeasure on the plot's fonts (the
// metric twins of the screen fonts), so that the preview and the stored sizes agree.
#pragma once

#include "collavo/plot.h"
#include "collavo/sheet.h"

#include <memory>

namespace collavo {

class PlotTextMeasure : public TextMeasure {
public:
    // Measures through `plot` (the view's), leaving its text settings as they were.
    explicit PlotTextMeasure(TPlot& plot) : plot_(plot) {}
    // Measures through a plot of its own (no view, as in a batch run).
    PlotTextMeasure() : own_(std::make_unique<TPlot>()), plot_(*own_) {}

    SizeCm Measure(const std::string& screenName, double heightCm, int style,
                   const std::string& text) override;

private:
    std::unique_ptr<TPlot> own_;
    TPlot& plot_;
};

}  // namespace collavo
