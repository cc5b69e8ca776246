// The rendered pages of a document, held LZ4-compressed so that a long document at a high
// resolution fits in memory; the page asked for is expanded on demand and kept expanded.
#pragma once

#include <QImage>
#include <QList>

#include <cstddef>
#include <vector>

namespace vellumor {

// How an expanded page is laid out: a QImage of this format, rows top first.
struct PageLayout {
    int width = 0;
    int height = 0;
    QImage::Format format = QImage::Format_Invalid;
    qsizetype bytesPerLine = 0;   // as QImage lays out a row of this width and format
    QList<QRgb> colorTable;       // for the indexed formats
    bool fillFourthByte = false;  // the rows leave the fourth byte of a pixel unset

    std::size_t RawBytes() const { return static_cast<std::size_t>(bytesPerLine) * height; }
};

// One page, compressed in bands of rows.
class CompressedPage {
public:
    CompressedPage() = default;
    // Compresses `layout.height` rows of `rowBytes` bytes (the rest of an expanded row is
    // padding); row y starts at `top + y * stride`, so a bottom-up raster has a negative stride.
    static CompressedPage Compress(PageLayout layout, const unsigned char* top, qsizetype stride,
                                   qsizetype rowBytes);

    QImage Expand() const;
    const PageLayout& Layout() const { return layout_; }
    std::size_t HeldBytes() const { return data_.size(); }

private:
    void CompressRows(const unsigned char* rows, qsizetype rowBytes);
    void ExpandRows(unsigned char* rows, qsizetype rowBytes) const;

    // How the rows are packed before compression. Text is black and white: held as one bit
    // a pixel (32-bit pages) or one bit a byte, it is many times cheaper to compress.
    enum class Packing {
        Bytes,        // the bytes themselves
        BitPerByte,   // every byte is 0x00 or 0xff: black, white and the pure colours
        BitPerPixel,  // 32-bit pixels that are all black or white (the fourth byte aside)
    };

    PageLayout layout_;
    qsizetype rowBytes_ = 0;
    Packing packing_ = Packing::Bytes;
    int rowsPerBand_ = 0;
    std::vector<int> bandSizes_;  // compressed size of each band, in order
    std::vector<char> data_;      // the bands, one after the other
};

// The page list: entry 0 holds page 1.
class PageStore {
public:
    // Puts `page` at `index`, replacing the entry there or appending it after the last one.
    void Put(std::size_t index, CompressedPage page);
    void Clear();
    std::size_t Count() const { return pages_.size(); }
    const PageLayout& Layout(std::size_t index) const { return pages_.at(index).Layout(); }
    // The page at `index`, expanded; the last page expanded is kept, so asking again is free.
    QImage Image(std::size_t index) const;

    std::size_t HeldBytes() const;
    std::size_t RawBytes() const;

private:
    std::vector<CompressedPage> pages_;
    mutable std::size_t cachedIndex_ = 0;
    mutable QImage cached_;  // null when nothing is kept
};

}  // namespace vellumor
