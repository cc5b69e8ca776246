// Takes a page over from the library's raster: rows turned top first, the library's row
// padding dropped, pixels in a QImage format, then compressed for the page list.
#pragma once

#include "vellumor/display_format.h"
#include "vellumor/page_store.h"

#include <QList>
#include <QRgb>

namespace vellumor {

// The layout of the expanded page that a page described by `header` becomes.
PageLayout LayoutFor(const BitmapInfoHeader& header);

// The colours of the display device's native formats of 1, 4 and 8 bits per pixel.
QList<QRgb> NativePalette(int bitsPerPixel);

// Copies the raster of `info` (rows of `info.raster` bytes, bottom row first) and compresses it.
CompressedPage CapturePage(const DisplayInfo& info);

}  // namespace vellumor
