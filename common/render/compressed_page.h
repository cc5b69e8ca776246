// A rendered page held LZ4-compressed in bands of rows, as the render process makes it and
// the host program holds it. Standard C++ only, so that the render process links no Qt; the
// two calls that give the page as a QImage belong to the host side (page_store.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QImage;

namespace common::render {

// The pixel formats of the pages, each one of QImage's (ImageFormat in page_store.h).
enum class PixelFormat : std::int32_t { Invalid, Mono, Indexed8, RGB32, BGR888, RGB555 };

// How an expanded page is laid out: rows top first, in a QImage of this format.
struct PageLayout {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Invalid;
    std::ptrdiff_t bytesPerLine = 0;        // as QImage lays out a row of this width and format
    std::vector<std::uint32_t> colorTable;  // for the indexed formats, 0xAARRGGBB
    bool fillFourthByte = false;            // the rows leave the fourth byte of a pixel unset

    std::size_t RawBytes() const { return static_cast<std::size_t>(bytesPerLine) * height; }
};

// Leaves the elements a vector grows by unset: for buffers that are written before they are
// read, where zeroing them first (6 MB at 150 dpi, 100 MB at 600 dpi) touches every page of
// memory that packing text writes an eighth of.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <typename U>
    explicit UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// One page, compressed in bands of rows.
class CompressedPage {
public:
    CompressedPage() = default;
    // A page to be filled band by band with AddRows: `layout.height` rows of `rowBytes` bytes.
    CompressedPage(PageLayout layout, std::ptrdiff_t rowBytes);
    // Compresses `layout.height` rows of `rowBytes` bytes (the rest of an expanded row is
    // padding); row y starts at `top + y * stride`, so a bottom-up raster has a negative stride.
    static CompressedPage Compress(PageLayout layout, const unsigned char* top,
                                   std::ptrdiff_t stride, std::ptrdiff_t rowBytes);

    // Adds the next `count` rows, top first; row y starts at `top + y * stride`.
    void AddRows(const unsigned char* top, std::ptrdiff_t stride, int count);

    // The same in two steps, which may run on two threads: rows packed for compression (by
    // the format and row length of the page they belong to), then compressed onto the page.
    struct PackedRows {
        int rows = 0;
        int packing = 0;
        std::size_t used = 0;  // bytes of `bytes` that hold the rows, all of them written
        // Only grows, so that a buffer can be reused; what it grows by is not cleared.
        std::vector<unsigned char, UnsetAllocator<unsigned char>> bytes;
    };
    static void Pack(PixelFormat format, std::ptrdiff_t rowBytes, const unsigned char* top,
                     std::ptrdiff_t stride, int count, PackedRows& out);
    void AddPacked(const PackedRows& rows);
    bool Complete() const { return rowsHeld_ == layout_.height; }

    QImage Expand() const;
    const PageLayout& Layout() const { return layout_; }
    std::ptrdiff_t RowBytes() const { return rowBytes_; }
    std::size_t HeldBytes() const { return data_.size(); }

    // The page as bytes for the render process's pipe, and back; Deserialise throws on bytes
    // that are not such a page.
    void Serialise(std::string& out) const;
    static CompressedPage Deserialise(std::string_view in);

    // The compressed bands, handed out for a page file and taken back to expand the page.
    std::vector<char> TakeData() { return std::exchange(data_, {}); }
    void RestoreData(std::vector<char> data) { data_ = std::move(data); }
    QImage ExpandFrom(const std::vector<char>& data) const;
    // The rows of `data` into memory laid out as the page's layout says, from `first` on; the
    // layout's width and height are not 0. Throws on damaged data.
    void ExpandInto(const std::vector<char>& data, unsigned char* first) const;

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

    std::ptrdiff_t BandRowBytes(Packing packing) const;

    PageLayout layout_;
    std::ptrdiff_t rowBytes_ = 0;
    int rowsHeld_ = 0;
    std::vector<Band> bands_;  // top first
    std::vector<char> data_;   // the bands, one after the other
};

}  // namespace common::render
