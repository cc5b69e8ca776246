/*
 * Maps a screen depth to the display device's format flags, and such flags to the bitmap header of
 * a page. Every format requested here is little-endian with the bottom row first. HeaderFromFormat
 * tells layouts apart by the flags DisplayFormatArg sets, so a change to one must be matched in
 * the other.
 */
#include "common/render/display_format.h"

#include "common/render/gs_api.h"

namespace common::render {

namespace {
// The library's flags are enumerators of different types; as plain numbers they combine.
constexpr unsigned kNative = DISPLAY_COLORS_NATIVE;
constexpr unsigned kRgb = DISPLAY_COLORS_RGB;
constexpr unsigned kUnusedLast = DISPLAY_UNUSED_LAST;
constexpr unsigned kDepth1 = DISPLAY_DEPTH_1;
constexpr unsigned kDepth4 = DISPLAY_DEPTH_4;
constexpr unsigned kDepth8 = DISPLAY_DEPTH_8;
constexpr unsigned kDepth16 = DISPLAY_DEPTH_16;
constexpr unsigned kLittleEndian = DISPLAY_LITTLEENDIAN;
constexpr unsigned kCommon = kLittleEndian | static_cast<unsigned>(DISPLAY_BOTTOMFIRST);
}  // namespace

unsigned DisplayFormatArg(int depth) {
    if (depth == 32) return kRgb | kUnusedLast | kDepth8 | kCommon;
    if (depth == 16) return kNative | kDepth16 | kCommon;
    // The exact tests for 32 and 16 must come first: other depths above 8 end here, so 15 yields
    // 24-bit RGB.
    if (depth > 8) return kRgb | kDepth8 | kCommon;
    if (depth == 8) return kNative | kDepth8 | kCommon;
    if (depth >= 4) return kNative | kDepth4 | kCommon;
    return kNative | kDepth1 | kCommon;
}

BitmapInfoHeader HeaderFromFormat(unsigned format, int width, int height) {
    BitmapInfoHeader header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    const unsigned depth = format & DISPLAY_DEPTH_MASK;
    if (format & kNative) {
        if (depth == kDepth1) {
            header.biBitCount = 1;
            header.biClrUsed = 2;
        } else if (depth == kDepth4) {
            header.biBitCount = 4;
            header.biClrUsed = 16;
        } else if (depth == kDepth8) {
            header.biBitCount = 8;
            header.biClrUsed = 96;
        } else {
            header.biBitCount = 16;
        }
    } else if ((format & kUnusedLast) && (format & kLittleEndian)) {
        // The unused last byte makes the difference: 24-bit formats also carry kDepth8, which
        // counts bits per component here.
        header.biBitCount = 32;
    } else {
        header.biBitCount = 24;
    }
    header.biClrImportant = header.biClrUsed;
    return header;
}

}  // namespace common::render
