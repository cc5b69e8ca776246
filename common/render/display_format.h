// The raster formats of the interpreter's display device: which format a screen of a given
// depth asks for, and the bitmap header that describes a page delivered in that format.
#pragma once

#include <cstdint>

namespace common::render {

// The device-independent bitmap header through which the display callbacks describe a page.
struct BitmapInfoHeader {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;  // 0: uncompressed RGB
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40, "the header is the 40-byte record");

// What the display callbacks know of the page being delivered.
struct DisplayInfo {
    void* handle = nullptr;
    void* device = nullptr;
    std::int32_t raster = 0;               // bytes per row as the library lays the raster out
    std::uint32_t format = 0;              // display format flags
    const unsigned char* image = nullptr;  // the library's raster, bottom row first
    BitmapInfoHeader header;
};

// The display format number for a screen of `depth` bits per pixel.
unsigned DisplayFormatArg(int depth);

// The header of a page of `width` x `height` pixels delivered in `format`.
BitmapInfoHeader HeaderFromFormat(unsigned format, int width, int height);

}  // namespace common::render
