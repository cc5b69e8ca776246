// Takes a page over from the library's raster: rows turned top first, the library's row
// padding dropped, pixels in a QImage format, then compressed for the page list.
#pragma once

#include "common/render/compressed_page.h"
#include "common/render/display_format.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace common::render {

// The layout of the expanded page that a page described by `header` becomes.
PageLayout LayoutFor(const BitmapInfoHeader& header);

// The colours of the display device's native formats of 1, 4 and 8 bits per pixel.
std::vector<std::uint32_t> NativePalette(int bitsPerPixel);  // 0xAARRGGBB

// Takes a page over band by band, top first, as the library renders it.
class PageCapture {
public:
    explicit PageCapture(const BitmapInfoHeader& header);
    // The next `count` rows in the library's layout, top first: row y at `top + y * stride`.
    void Add(const unsigned char* top, std::ptrdiff_t stride, int count);
    // Add in two steps, which may run on two threads: the rows packed for compression, then
    // the packed rows taken onto the page.
    void Pack(const unsigned char* top, std::ptrdiff_t stride, int count,
              CompressedPage::PackedRows& out) const;
    void AddPacked(const CompressedPage::PackedRows& rows) { page_.AddPacked(rows); }
    bool Complete() const { return page_.Complete(); }
    CompressedPage Take() { return std::move(page_); }
    // The bytes of a row's pixels, the library's padding aside.
    std::ptrdiff_t SourceRowBytes() const { return sourceRowBytes_; }

private:
    // The rows in the layout of the page: 4-bit indexes a byte each, the tail of 1-bit rows
    // cleared. The result lives in a buffer of the calling thread's.
    const unsigned char* Convert(const unsigned char* top, std::ptrdiff_t stride, int count) const;

    int sourceBits_;
    int width_;
    std::ptrdiff_t sourceRowBytes_;
    bool partialByte_ = false;
    bool converted_ = false;  // the rows go through a buffer of their own first
    CompressedPage page_;
};

// Copies the raster of `info` (rows of `info.raster` bytes, bottom row first) and compresses it.
CompressedPage CapturePage(const DisplayInfo& info);

// Gives back the calling thread's conversion buffer when a page of a high resolution left it
// large.
void TrimCaptureBuffer();

}  // namespace common::render
