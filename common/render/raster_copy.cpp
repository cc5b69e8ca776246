/*
 * Turns a device's bitmap rows into the rows a CompressedPage takes in. LayoutFor derives the
 * page's layout from the header, and PageCapture's constructor settles from the same header
 * whether rows pass through as they are or go through Convert first. Add puts rows on the
 * capture's own page; Pack leaves the capture unchanged and fills the caller's buffer, so threads
 * can pack strips through one capture. CapturePage does a whole page at once and then trims the
 * conversion buffer.
 */
#include "common/render/raster_copy.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace common::render {

namespace {

std::uint32_t Opaque(int r, int g, int b) {
    return 0xff000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b);
}

// One buffer a thread, so strips converted side by side do not overwrite each other. It never
// shrinks here, and the next call on the same thread may move or reuse it.
std::vector<unsigned char>& Scratch(std::size_t size) {
    static thread_local std::vector<unsigned char> buffer;
    if (buffer.size() < size) buffer.resize(size);
    return buffer;
}

}  // namespace

std::vector<std::uint32_t> NativePalette(int bitsPerPixel) {
    std::vector<std::uint32_t> table;
    switch (bitsPerPixel) {
        case 1:
            // A set bit is ink.
            table = {Opaque(255, 255, 255), Opaque(0, 0, 0)};
            break;
        case 4:
            // The classic 16-colour order: bit 2 red, bit 1 green, bit 0 blue, bit 3 bright.
            for (int index = 0; index < 16; ++index) {
                int r, g, b;
                // The bit rule would make 8 black, the same as 0, so 7 and 8 are set apart as the
                // two greys.
                if (index == 7) {
                    r = g = b = 192;
                } else if (index == 8) {
                    r = g = b = 128;
                } else {
                    // Index 4 gives 128, 0, 0 and index 12, with bit 3 set, 255, 0, 0.
                    const int on = (index & 8) ? 255 : 128;
                    r = (index & 4) ? on : 0;
                    g = (index & 2) ? on : 0;
                    b = (index & 1) ? on : 0;
                }
                table.push_back(Opaque(r, g, b));
            }
            break;
        case 8:
            // 0..63: a cube of two bits per component (00RRGGBB); 64..95: 32 shades of grey.
            for (int index = 0; index < 64; ++index)
                table.push_back(
                    Opaque(((index >> 4) & 3) * 85, ((index >> 2) & 3) * 85, (index & 3) * 85));
            for (int level = 0; level < 32; ++level) {
                // Spreads 0..31 over 0..255 with both ends exact; level 16 gives 131.
                const int grey = level * 255 / 31;
                table.push_back(Opaque(grey, grey, grey));
            }
            // The device never paints the rest; black keeps a stray index harmless.
            table.resize(256, Opaque(0, 0, 0));
            break;
        default:
            break;
    }
    return table;
}

PageLayout LayoutFor(const BitmapInfoHeader& header) {
    PageLayout layout;
    layout.width = header.biWidth;
    layout.height = header.biHeight;
    // The depth of the rows as kept, which for 4-bit pages differs from the header's.
    int bits = header.biBitCount;
    switch (header.biBitCount) {
        case 32:
            layout.format = PixelFormat::RGB32;
            layout.fillFourthByte = true;  // the device leaves it 0, QImage wants 0xff
            break;
        case 24:
            layout.format = PixelFormat::BGR888;
            break;
        case 16:
            layout.format = PixelFormat::RGB555;
            break;
        case 8:
        case 4:  // no QImage format holds 4 bits a pixel: each index gets a byte of its own
            layout.format = PixelFormat::Indexed8;
            layout.colorTable = NativePalette(header.biBitCount);
            bits = 8;
            break;
        case 1:
            layout.format = PixelFormat::Mono;
            layout.colorTable = NativePalette(1);
            break;
        default:
            throw std::runtime_error("Unknown page format");
    }
    // Rounded up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, so 8 words or 32 bytes.
    layout.bytesPerLine = ((static_cast<std::ptrdiff_t>(layout.width) * bits + 31) / 32) * 4;
    return layout;
}

// The source row is counted in whole bytes without padding: 10 pixels take 2 bytes at 1 bit and 5
// at 4 bits. An unknown depth throws out of LayoutFor.
PageCapture::PageCapture(const BitmapInfoHeader& header)
    : sourceBits_(header.biBitCount),
      width_(header.biWidth),
      sourceRowBytes_((static_cast<std::ptrdiff_t>(header.biWidth) * header.biBitCount + 7) / 8) {
    PageLayout layout = LayoutFor(header);
    // Each 4-bit index gets a byte of its own; of 1-bit rows, the bits past the last pixel,
    // which the library leaves unset, are cleared.
    partialByte_ = sourceBits_ == 1 && width_ % 8 != 0;
    converted_ = sourceBits_ == 4 || partialByte_;
    const std::ptrdiff_t rowBytes = sourceBits_ == 4 ? width_ : sourceRowBytes_;
    if (layout.width <= 0 || layout.height <= 0)
        page_ = CompressedPage::Compress(std::move(layout), nullptr, 0, 0);
    else
        page_ = CompressedPage(std::move(layout), rowBytes);
}

void PageCapture::Add(const unsigned char* top, std::ptrdiff_t stride, int count) {
    if (count <= 0) return;
    if (!converted_) {
        page_.AddRows(top, stride, count);
        return;
    }
    // Converted rows lie top down and `bytesPerLine` apart, whatever the sign of the source's
    // stride.
    page_.AddRows(Convert(top, stride, count), page_.Layout().bytesPerLine, count);
}

void PageCapture::Pack(const unsigned char* top, std::ptrdiff_t stride, int count,
                       CompressedPage::PackedRows& out) const {
    const PageLayout& layout = page_.Layout();
    if (!converted_) {
        CompressedPage::Pack(layout.format, page_.RowBytes(), top, stride, count, out);
        return;
    }
    CompressedPage::Pack(layout.format, page_.RowBytes(), Convert(top, stride, count),
                         layout.bytesPerLine, count, out);
}

// The result lies in the thread's scratch buffer and must be used before the next conversion
// there.
const unsigned char* PageCapture::Convert(const unsigned char* top, std::ptrdiff_t stride,
                                          int count) const {
    const std::ptrdiff_t rowBytes = page_.Layout().bytesPerLine;
    std::vector<unsigned char>& buffer = Scratch(static_cast<std::size_t>(rowBytes) * count);
    // Keeps the leading width % 8 bits: a width of 10 gives 0xc0, the top two.
    const auto lastBits = static_cast<unsigned char>(0xff00u >> (width_ % 8));
    for (int y = 0; y < count; ++y) {
        const unsigned char* from = top + y * stride;
        unsigned char* to = buffer.data() + static_cast<std::ptrdiff_t>(y) * rowBytes;
        if (partialByte_) {
            std::memcpy(to, from, static_cast<std::size_t>(sourceRowBytes_));
            to[sourceRowBytes_ - 1] &= lastBits;
        } else {
            // The high half of a byte is the left pixel: 0x3a becomes 3, then 10.
            for (int x = 0; x < width_; ++x)
                to[x] = (x & 1) ? (from[x / 2] & 0x0f) : (from[x / 2] >> 4);
        }
    }
    return buffer.data();
}

CompressedPage CapturePage(const DisplayInfo& info) {
    PageCapture capture(info.header);
    const int height = info.header.biHeight;
    // An empty page needs no raster, so this comes before the raster is checked.
    if (info.header.biWidth <= 0 || height <= 0) return capture.Take();
    if (info.image == nullptr || info.raster < capture.SourceRowBytes())
        throw std::runtime_error("The page raster is not usable");
    // The rows as the library reports them: `raster` bytes apart, the bottom one first.
    capture.Add(info.image + static_cast<std::ptrdiff_t>(height - 1) * info.raster,
                -static_cast<std::ptrdiff_t>(info.raster), height);
    CompressedPage page = capture.Take();
    TrimCaptureBuffer();
    return page;
}

void TrimCaptureBuffer() {
    // A page at a high resolution is not kept twice.
    std::vector<unsigned char>& buffer = Scratch(0);
    // Swapping with an empty vector gives the memory back, which clear() would not; only the
    // calling thread's buffer is affected.
    if (buffer.size() > (32u << 20)) std::vector<unsigned char>().swap(buffer);
}

}  // namespace common::render
