// Antialiasing by supersampling: a page rendered at `factor` times the resolution is reduced
// by a box filter (the mean of each factor x factor square) as its rows arrive, before it is
// packed. On this library version that is several times faster than its own text
// antialiasing, and looks as smooth. Only the 24- and 32-bit formats are reduced.
#pragma once

#include "common/render/render_engine.h"

#include <vector>

namespace common::render {

// The resolution factor for antialiasing at `resolution` dots per inch: 4 up to 150 dpi, 2
// above (a page at 1200 dpi is drawn in bands, one at 2400 would take too long).
int SupersampleFactor(int resolution);

// Passes everything on to `next`; with a factor above 1 the pages' bands are reduced first.
class ReducingSink : public RenderSink {
public:
    explicit ReducingSink(RenderSink& next) : next_(next) {}
    void SetFactor(int factor) { factor_ = factor < 1 ? 1 : factor; }
    int Factor() const { return factor_; }

    void Text(Msg stream, std::string_view text) override { next_.Text(stream, text); }
    void Input(int len) override { next_.Input(len); }
    void Size(int width, int height, int raster, unsigned format) override;
    // Bands reduced here are copied first; plain ones go on as they are, so the next sink
    // may lend their memory.
    unsigned char* BandMemory(std::size_t bytes) override {
        return factor_ == 1 ? next_.BandMemory(bytes) : nullptr;
    }
    unsigned char* PageMemory(std::size_t bytes) override {
        return factor_ == 1 ? next_.PageMemory(bytes) : nullptr;
    }
    bool FreePageMemory(void* memory) override { return next_.FreePageMemory(memory); }
    void Band(const RasterBand& band) override;
    void Refused(int number, const std::string& why) override;

private:
    bool Reduces(const BitmapInfoHeader& header) const;
    // Adds the rows of groups that are complete to `out_`, keeping the rest in `carry_`.
    void ReduceRow(const unsigned char* const* rows, int count, int width, int bytesPerPixel,
                   unsigned char* out) const;

    RenderSink& next_;
    int factor_ = 1;
    int number_ = 0;  // the page whose rows are carried
    std::vector<unsigned char> carry_;
    int carried_ = 0;
    std::vector<unsigned char> out_;
};

}  // namespace common::render
