// The rendered pages of a document, held LZ4-compressed so that a long document at a high
// resolution fits in memory; beyond a budget they go to a private temporary file. The page
// asked for is expanded on demand and kept expanded.
#pragma once

#include <QImage>
#include <QList>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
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

    // The page as bytes for the render process's pipe, and back; Deserialise throws on bytes
    // that are not such a page.
    void Serialise(std::string& out) const;
    static CompressedPage Deserialise(std::string_view in);

    // The compressed bands, handed out for a page file and taken back to expand the page.
    std::vector<char> TakeData() { return std::exchange(data_, {}); }
    void RestoreData(std::vector<char> data) { data_ = std::move(data); }
    QImage ExpandFrom(const std::vector<char>& data) const;

private:
    void CompressRows(const unsigned char* rows, qsizetype rowBytes);
    void ExpandRows(const char* data, unsigned char* rows, qsizetype rowBytes) const;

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

// The page list: entry 0 holds page 1. Compressed pages beyond the memory budget are kept in
// an unnamed temporary file of the process's own, so memory does not grow with the document.
class PageStore {
public:
    PageStore();
    ~PageStore();
    PageStore(const PageStore&) = delete;
    PageStore& operator=(const PageStore&) = delete;

    // Puts `page` at `index`, replacing the entry there or appending it after the last one.
    void Put(std::size_t index, CompressedPage page);
    void Clear();
    // Drops the entries from `count` on.
    void Truncate(std::size_t count);
    std::size_t Count() const { return pages_.size(); }
    const PageLayout& Layout(std::size_t index) const { return pages_.at(index).page.Layout(); }
    // The page at `index`, expanded; the last page expanded is kept, so asking again is free.
    QImage Image(std::size_t index) const;

    // Compressed bytes held in memory beyond which pages go to the page file.
    void SetMemoryBudget(std::size_t bytes) { budget_ = bytes; }
    std::size_t MemoryBudget() const { return budget_; }

    std::size_t HeldBytes() const;    // compressed, in memory and in the page file
    std::size_t MemoryBytes() const;  // compressed, in memory
    std::size_t RawBytes() const;

private:
    struct Entry {
        CompressedPage page;
        bool inFile = false;
        long long offset = 0;  // in the page file
        std::size_t bytes = 0;
    };
    struct FileCloser {
        void operator()(std::FILE* file) const;
    };
    void Release(Entry& entry);

    std::vector<Entry> pages_;
    std::size_t budget_;
    std::size_t inMemory_ = 0;
    std::unique_ptr<std::FILE, FileCloser> file_;
    long long fileEnd_ = 0;
    mutable std::size_t cachedIndex_ = 0;
    mutable QImage cached_;  // null when nothing is kept
};

}  // namespace vellumor
