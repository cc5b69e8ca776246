// The rendered pages of a document, held LZ4-compressed so that a long document at a high
// resolution fits in memory; beyond a budget they go to a private temporary file. The page
// asked for is expanded on demand and kept expanded.
#pragma once

#include <QImage>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace common::render {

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
    // A page to be filled band by band with AddRows: `layout.height` rows of `rowBytes` bytes.
    CompressedPage(PageLayout layout, qsizetype rowBytes);
    // Compresses `layout.height` rows of `rowBytes` bytes (the rest of an expanded row is
    // padding); row y starts at `top + y * stride`, so a bottom-up raster has a negative stride.
    static CompressedPage Compress(PageLayout layout, const unsigned char* top, qsizetype stride,
                                   qsizetype rowBytes);

    // Adds the next `count` rows, top first; row y starts at `top + y * stride`.
    void AddRows(const unsigned char* top, qsizetype stride, int count);

    // The same in two steps, which may run on two threads: rows packed for compression (by
    // the format and row length of the page they belong to), then compressed onto the page.
    struct PackedRows {
        int rows = 0;
        int packing = 0;
        std::size_t used = 0;              // bytes of `bytes` that hold the rows
        std::vector<unsigned char> bytes;  // only grows, so that a buffer can be reused
    };
    static void Pack(QImage::Format format, qsizetype rowBytes, const unsigned char* top,
                     qsizetype stride, int count, PackedRows& out);
    void AddPacked(const PackedRows& rows);
    bool Complete() const { return rowsHeld_ == layout_.height; }

    QImage Expand() const;
    const PageLayout& Layout() const { return layout_; }
    qsizetype RowBytes() const { return rowBytes_; }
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
    // How the rows of a band are packed before compression. Text is black and white: held as one
    // bit a pixel (32-bit pages) or one bit a byte, it is many times cheaper to compress.
    enum class Packing {
        Bytes,        // the bytes themselves
        BitPerByte,   // every byte is 0x00 or 0xff: black, white and the pure colours
        BitPerPixel,  // 32-bit pixels that are all black or white (the fourth byte aside)
    };

    struct Band {
        int rows = 0;
        int bytes = 0;  // compressed
        Packing packing = Packing::Bytes;
    };

    qsizetype BandRowBytes(Packing packing) const;

    PageLayout layout_;
    qsizetype rowBytes_ = 0;
    int rowsHeld_ = 0;
    std::vector<Band> bands_;  // top first
    std::vector<char> data_;   // the bands, one after the other
};

// The page list: entry 0 holds page 1. Compressed pages beyond the memory budget are kept in
// an unnamed file of the process's own in $TMPDIR, so memory does not grow with the document;
// a replaced or dropped page's place in it is used again, and it stays within a cap.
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
    // Bytes the page file may take at most; beyond them pages stay in memory.
    void SetFileCap(std::uint64_t bytes) { fileCap_ = bytes; }
    // Bytes the page file takes now (its freed places are used again first).
    std::uint64_t FileBytes() const { return static_cast<std::uint64_t>(fileEnd_); }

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
    long long Allocate(std::size_t bytes);  // -1: no place within the cap
    void Free(long long offset, std::size_t bytes);

    std::vector<Entry> pages_;
    std::size_t budget_;
    std::size_t inMemory_ = 0;
    std::unique_ptr<std::FILE, FileCloser> file_;
    long long fileEnd_ = 0;
    std::uint64_t fileCap_ = std::uint64_t{2048} << 20;
    std::map<long long, std::size_t> free_;  // freed places of the file: offset, bytes
    mutable std::size_t cachedIndex_ = 0;
    mutable QImage cached_;  // null when nothing is kept
};

}  // namespace common::render
