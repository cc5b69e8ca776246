/*
 * Checks that pixels survive the way from a raw raster into a CompressedPage and back out as a
 * QImage, and that PageStore keeps such pages by number. The round trips fill a raster from a
 * formula, pack it with CapturePage or CompressedPage::Compress, call Expand and compare the image
 * with the same formula. Headers come from DisplayFormatArg through HeaderFromFormat, and
 * LayoutFor turns them into the layout where Compress is called directly. Row padding, where there
 * is some, holds a filler value, so that bytes taken from it show up as wrong pixels.
 */
#include "common/render/raster_copy.h"
#include "common/render/display_format.h"
#include "common/render/page_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace common::render {
namespace {

// Neighbouring columns differ in red and blue, neighbouring rows in green and blue, so a shifted
// or flipped page fails. Red equals blue in row 0 only, so swapped channels show from row 1 on:
// Probe(5, 1) is (5, 7, 6).
QRgb Probe(int x, int y) {
    return qRgb(x % 256, y * 7 % 256, (x + y) % 256);
}

// The library pads a 620-pixel row of 3 bytes to 1864 bytes; a copy at 1860 would skew.
TEST(CapturePage, UsesTheRasterStrideAndTurnsRowsTopFirst) {
    const int width = 620, height = 5, raster = 1864;
    std::vector<unsigned char> bits(static_cast<std::size_t>(raster) * height, 0xAB);
    for (int y = 0; y < height; ++y) {
        // Row 0 of the picture goes last in memory, at 4 * 1864 = 7456, because the raster holds
        // its bottom row first.
        unsigned char* row = bits.data() + static_cast<std::size_t>(height - 1 - y) * raster;
        for (int x = 0; x < width; ++x) {
            const QRgb c = Probe(x, y);
            row[3 * x] = static_cast<unsigned char>(qBlue(c));  // little-endian: blue first
            row[3 * x + 1] = static_cast<unsigned char>(qGreen(c));
            row[3 * x + 2] = static_cast<unsigned char>(qRed(c));
        }
    }
    DisplayInfo info;
    info.raster = raster;
    info.format = DisplayFormatArg(24);
    info.image = bits.data();
    info.header = HeaderFromFormat(info.format, width, height);

    const QImage page = CapturePage(info).Expand();
    ASSERT_EQ(page.size(), QSize(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ASSERT_EQ(page.pixel(x, y), Probe(x, y)) << x << "," << y;
}

// Ten pixels of 32 bits need 40 bytes, but the raster claims 10 a row. The buffer's 100 bytes
// would hold both full rows, so it is the stride that has to be refused.
TEST(CapturePage, RefusesARasterShorterThanARow) {
    std::vector<unsigned char> bits(100);
    DisplayInfo info;
    info.raster = 10;
    info.format = DisplayFormatArg(32);
    info.image = bits.data();
    info.header = HeaderFromFormat(info.format, 10, 2);
    EXPECT_THROW(CapturePage(info), std::runtime_error);
}

TEST(PageStore, ReplacesAppendsAndKeepsTheLastExpandedPage) {
    // An all-white page, four rows high, whose width tells it apart from the others. Its uniform
    // bytes pack well, which the HeldBytes comparison below relies on.
    auto page = [](int width) {
        BitmapInfoHeader header = HeaderFromFormat(DisplayFormatArg(32), width, 4);
        PageLayout layout = LayoutFor(header);
        std::vector<unsigned char> bits(layout.RawBytes(), 0xff);
        return CompressedPage::Compress(layout, bits.data(), layout.bytesPerLine,
                                        layout.bytesPerLine);
    };
    PageStore store;
    store.Put(0, page(10));
    store.Put(1, page(20));
    // Number 0 is taken, so this replaces the 10-pixel page and the count stays at 2.
    store.Put(0, page(30));
    ASSERT_EQ(store.Count(), 2u);
    EXPECT_EQ(store.Layout(0).width, 30);
    EXPECT_EQ(store.Layout(1).width, 20);
    // 50 pixels a row, 4 bytes each, 4 rows: 800 bytes, with nothing left over from the replaced
    // page.
    EXPECT_EQ(store.RawBytes(), (30u + 20u) * 4 * 4);
    EXPECT_LT(store.HeldBytes(), store.RawBytes());

    // An equal cacheKey means the same image data. Only the number is kept here, not the image, so
    // the store alone decides whether the expanded page lives on. Asking for page 0 displaces page
    // 1, which then has to be expanded afresh under a new key.
    const qint64 first = store.Image(1).cacheKey();
    EXPECT_EQ(store.Image(1).cacheKey(), first);  // not expanded again
    EXPECT_EQ(store.Image(0).width(), 30);
    EXPECT_NE(store.Image(1).cacheKey(), first);
    EXPECT_EQ(store.Image(1).pixel(19, 3), qRgb(255, 255, 255));
    store.Clear();
    EXPECT_EQ(store.Count(), 0u);
}

}  // namespace
}  // namespace common::render

namespace common::render {
namespace {

struct RoundTripCase {
    const char* name;
    int width;
    int height;
    // x counts bytes, not pixels, and runs to 3 * width - 1; y counts from the top row.
    unsigned char (*byte)(int x, int y);  // the byte at offset x of row y
};

class PageRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Pages of black, white and pure colours are packed as bits, others as bytes; the page that
// comes back is the page that went in, whatever the packing, width and row padding.
TEST_P(PageRoundTrip, ExpandsToTheRowsThatWentIn) {
    const RoundTripCase c = GetParam();
    BitmapInfoHeader header = HeaderFromFormat(DisplayFormatArg(24), c.width, c.height);
    const PageLayout layout = LayoutFor(header);
    const qsizetype rowBytes = qsizetype{3} * c.width;
    const qsizetype raster = rowBytes + 5;  // the library's own padding, bottom row first
    std::vector<unsigned char> bits(static_cast<std::size_t>(raster) * c.height, 0x5a);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < rowBytes; ++x)
            bits[static_cast<std::size_t>((c.height - 1 - y) * raster + x)] = c.byte(x, y);
    // Starts at the top row, which lies last in memory, and steps backwards by the raster. For
    // "text" that is 39 * 308 = 12012 bytes in, ending at offset 0. Passing rowBytes apart from
    // the stride keeps the five padding bytes out of the page.
    const CompressedPage page =
        CompressedPage::Compress(layout, bits.data() + (c.height - 1) * raster, -raster, rowBytes);
    const QImage image = page.Expand();
    ASSERT_EQ(image.size(), QSize(c.width, c.height));
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < rowBytes; ++x)
            ASSERT_EQ(image.constScanLine(y)[x], c.byte(x, y)) << c.name << " " << x << "," << y;
}

// The grey cases put one byte that is neither 0x00 nor 0xff where a check for pure colours could
// miss it: byte 149 is the last of a 150-byte row on the last row, byte 20 the last of a 21-byte
// row. Packing such a page as bits would lose that value.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageRoundTrip,
    ::testing::Values(
        RoundTripCase{"text", 101, 40,
                      [](int x, int y) -> unsigned char { return (x * 7 + y) % 5 ? 0xff : 0x00; }},
        RoundTripCase{"colours", 37, 9,
                      [](int x, int y) -> unsigned char { return (x + y) % 3 ? 0x00 : 0xff; }},
        RoundTripCase{
            "grey", 64, 20,
            [](int x, int y) -> unsigned char { return static_cast<unsigned char>(x * y); }},
        RoundTripCase{
            "grey in the last row", 50, 30,
            [](int x, int y) -> unsigned char { return y == 29 && x == 149 ? 0x80 : 0xff; }},
        RoundTripCase{
            "grey at the tail of a row", 7, 3,
            [](int x, int y) -> unsigned char { return y == 1 && x == 20 ? 0x01 : 0x00; }},
        // Mostly paper, so that whole runs of white take the short way.
        RoundTripCase{"paper with a mark", 200, 6,
                      [](int x, int y) -> unsigned char {
                          // Bytes 130 to 139 begin and end inside a pixel, so pixels 43 and 46 are
                          // coloured rather than black.
                          return y == 3 && x >= 130 && x < 140 ? 0x00 : 0xff;
                      }},
        RoundTripCase{
            "paper with a grey dot", 200, 6,
            [](int x, int y) -> unsigned char { return y == 4 && x == 300 ? 0x7f : 0xff; }}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so the
        // spaces have to go.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

}  // namespace
}  // namespace common::render

namespace common::render {
namespace {

// 32-bit pages: black-and-white ones are packed a bit a pixel, others as bytes; either way
// the fourth byte, which the library leaves 0, comes back as QImage's opaque 0xff.
TEST(PageRoundTrip32, BlackWhiteAndOtherPagesComeBackOpaque) {
    // The odd colour sits in the very last pixel: black keeps the page black and white, the brown
    // one forces the other packing. With 45 pixels a row, the last five do not fill a byte of
    // bits.
    for (const QRgb odd : {qRgb(0, 0, 0), qRgb(128, 64, 32)}) {
        for (const bool paper : {false, true}) {  // paper: mostly white, one mark
            const int width = 45, height = 12;
            auto colour = [&](int x, int y) {
                if (x == width - 1 && y == height - 1) return odd;
                if (paper) return x == 20 && y == 5 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                return (x / 3 + y) % 4 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            };
            const PageLayout layout =
                LayoutFor(HeaderFromFormat(DisplayFormatArg(32), width, height));
            std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height);
            // The rows lie top first without padding, so the stride is a plain width * 4 = 180.
            // The mask clears the 0xff that qRgb puts in the top byte, and comparing whole QRgb
            // values below checks that it comes back.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    bits[static_cast<std::size_t>(y * width + x)] = colour(x, y) & 0x00ffffffu;
            const QImage image =
                CompressedPage::Compress(layout, reinterpret_cast<unsigned char*>(bits.data()),
                                         width * 4, width * 4)
                    .Expand();
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x],
                              colour(x, y))
                        << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace common::render
