/*
 * Shrinks a page by averaging squares of factor_ by factor_ pixels while its bands arrive. Size
 * announces the reduced dimensions, and Band groups rows, averages each group through ReduceRow
 * and hands the next sink a band of its own. Rows that do not fill a group are copied into carry_
 * and open the next band of the same page, so a page's bands have to come in order from the top.
 * Formats that Reduces turns down pass through unchanged.
 */
#include "common/render/supersample.h"

#include "common/render/display_format.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace common::render {

int SupersampleFactor(int resolution) {
    return resolution <= 150 ? 4 : 2;
}

bool ReducingSink::Reduces(const BitmapInfoHeader& header) const {
    return factor_ > 1 && (header.biBitCount == 24 || header.biBitCount == 32);
}

void ReducingSink::Size(int width, int height, int raster, unsigned format) {
    const BitmapInfoHeader header = HeaderFromFormat(format, width, height);
    if (!Reduces(header)) {
        next_.Size(width, height, raster, format);
        return;
    }
    // Rounded up, so a partial square at the right or bottom edge still gets a pixel: 10 pixels at
    // factor 4 give 3. Band rounds the same way.
    const int w = (width + factor_ - 1) / factor_;
    const int h = (height + factor_ - 1) / factor_;
    next_.Size(w, h, w * (header.biBitCount / 8), format);
}

void ReducingSink::Refused(int number, const std::string& why) {
    // Rows kept from a refused page are dropped, so they cannot open a later band that bears the
    // same number.
    if (number == number_) carried_ = 0;
    next_.Refused(number, why);
}

void ReducingSink::ReduceRow(const unsigned char* const* rows, int count, int width,
                             int bytesPerPixel, unsigned char* out) const {
    const int outWidth = (width + factor_ - 1) / factor_;
    // Text is mostly white paper: a square of white bytes stays white without sums.
    bool white = true;
    for (int r = 0; r < count && white; ++r) {
        const unsigned char* row = rows[r];
        if (bytesPerPixel == 3) {
            const std::size_t bytes = static_cast<std::size_t>(width) * 3;
            // Comparing the row with itself shifted by one byte shows that each byte equals its
            // neighbour, so with the first one 0xff all are.
            white = row[0] == 0xff && std::memcmp(row, row + 1, bytes - 1) == 0;
            continue;
        }
        // The fourth byte of a 32-bit pixel is unused: it may hold anything.
        std::uint32_t all = 0x00ffffff;
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + std::ptrdiff_t{4} * x, 4);
            all &= pixel;
        }
        white = (all & 0x00ffffff) == 0x00ffffff;
    }
    if (white) {
        std::memset(out, 0xff, static_cast<std::size_t>(outWidth) * bytesPerPixel);
        return;
    }
    for (int x = 0; x < outWidth; ++x) {
        const int left = x * factor_;
        // The last square may be narrower: at width 10 and factor 4 it starts at 8 and has 2
        // columns, so the mean divides by the samples really there.
        const int columns = std::min(factor_, width - left);
        const int samples = columns * count;
        for (int channel = 0; channel < bytesPerPixel; ++channel) {
            int sum = 0;
            for (int r = 0; r < count; ++r) {
                const unsigned char* p =
                    rows[r] + static_cast<std::ptrdiff_t>(left) * bytesPerPixel + channel;
                for (int c = 0; c < columns; ++c)
                    sum += p[static_cast<std::ptrdiff_t>(c) * bytesPerPixel];
            }
            // Half the divisor is added to round to nearest: two white and two black samples sum
            // to 510, and 512 / 4 gives 128 rather than 127.
            out[x * bytesPerPixel + channel] =
                static_cast<unsigned char>((sum + samples / 2) / samples);
        }
    }
}

void ReducingSink::Band(const RasterBand& band) {
    if (!Reduces(band.header)) {
        next_.Band(band);
        return;
    }
    const int bytesPerPixel = band.header.biBitCount / 8;
    const int width = band.header.biWidth;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
    const int outWidth = (width + factor_ - 1) / factor_;
    const int outRowBytes = outWidth * bytesPerPixel;
    if (band.number != number_) {
        number_ = band.number;
        carried_ = 0;
    }
    // The rows top first: the carried ones of the band before, then this band's.
    auto row = [&](int y) -> const unsigned char* {
        if (y < carried_) return carry_.data() + static_cast<std::size_t>(y) * rowBytes;
        const int own = y - carried_;
        const int index = band.bottomFirst ? band.rows - 1 - own : own;
        return band.bytes + static_cast<std::size_t>(index) * band.raster;
    };
    const int total = carried_ + band.rows;
    // Only the last band may close a short group. At factor 4 a first band of 10 rows gives 2
    // groups and carries 2; a last band of 5 then makes 7 rows, giving groups of 4 and 3.
    const int groups = band.last ? (total + factor_ - 1) / factor_ : total / factor_;
    out_.resize(static_cast<std::size_t>(std::max(groups, 1)) * outRowBytes);
    std::vector<const unsigned char*> rows(static_cast<std::size_t>(factor_));
    for (int g = 0; g < groups; ++g) {
        const int count = std::min(factor_, total - g * factor_);
        for (int r = 0; r < count; ++r) rows[static_cast<std::size_t>(r)] = row(g * factor_ + r);
        ReduceRow(rows.data(), count, width, bytesPerPixel,
                  out_.data() + static_cast<std::size_t>(g) * outRowBytes);
    }
    // What is left waits for the next band of the page.
    const int left = band.last ? 0 : total - groups * factor_;
    // Copied into a fresh buffer because row still reads carry_ and carried_; a band too short to
    // fill a group may leave rows that came from carry_ itself.
    std::vector<unsigned char> kept(static_cast<std::size_t>(left) * rowBytes);
    for (int r = 0; r < left; ++r)
        std::memcpy(kept.data() + static_cast<std::size_t>(r) * rowBytes, row(groups * factor_ + r),
                    rowBytes);
    carry_ = std::move(kept);
    carried_ = left;
    if (groups == 0 && !band.last) return;

    RasterBand reduced = band;
    reduced.header = band.header;
    reduced.header.biWidth = outWidth;
    reduced.header.biHeight = (band.header.biHeight + factor_ - 1) / factor_;
    reduced.raster = outRowBytes;
    reduced.rows = groups;
    reduced.bottomFirst = false;
    reduced.bytes = out_.data();
    next_.Band(reduced);
}

}  // namespace common::render
