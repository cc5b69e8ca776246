/*
 * Turns rows of pixels into LZ4 bands and bands back into rows. Pack first tries to squeeze a band
 * to one bit per byte or pixel and falls back to the raw bytes; AddPacked compresses the result
 * onto the end of data_ and records its row count, size and packing in bands_. ExpandInto walks
 * bands_ in the same order, so the two vectors must stay in step. Bands are added top first until
 * rowsHeld_ reaches the layout's height, and ExpandInto refuses a page that has not got that far.
 * Serialise and Deserialise carry the same state as a flat byte string and check it on the way in.
 */
#include "common/render/compressed_page.h"

#include <lz4.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace common::render {

namespace {

// Bands keep every LZ4 call well inside its input limit, whatever the page size.
constexpr std::size_t kBandBytes = 64u << 20;

// LZ4's speed step: pages arrive as fast as the interpreter renders them, and held pages
// stay far below a tenth of their raw size even when the compressor looks less hard.
constexpr int kAcceleration = 4;

// Buffers reused from page to page: allocating them afresh for every page costs more in page
// faults than the compression itself (at 600 dpi, freeing them after every page doubled the
// time of a whole document). Only a buffer beyond kKeptBytes, a page far larger than any
// paper, is given back after use.
constexpr std::size_t kKeptBytes = 256u << 20;

// One pair of buffers per thread, so pages can be packed, compressed and expanded on several
// threads without a lock.
std::array<std::vector<unsigned char>, 2>& Buffers() {
    static thread_local std::array<std::vector<unsigned char>, 2> buffers;
    return buffers;
}

// Slot 0 takes the rows ExpandInto decompresses, slot 1 the output of AddPacked. The buffer may be
// longer than asked for and still holds bytes from earlier use, so callers must go by their own
// size. A later call for the same slot can move the memory.
std::vector<unsigned char>& Scratch(int which, std::size_t size) {
    std::vector<unsigned char>& buffer = Buffers()[static_cast<std::size_t>(which)];
    if (buffer.size() < size) buffer.resize(size);
    return buffer;
}

// Runs at scope exit, also when an exception leaves the function. Swapping with an empty vector
// gives the memory back, which clear() would not do.
struct TrimScratch {
    ~TrimScratch() {
        for (std::vector<unsigned char>& buffer : Buffers())
            if (buffer.size() > kKeptBytes) std::vector<unsigned char>().swap(buffer);
    }
};

// Bytes needed for that many bits, rounded up: 16 give 2, 17 to 24 give 3.
std::ptrdiff_t PackedBytes(std::ptrdiff_t bytes) {
    return (bytes + 7) / 8;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same over 32 bytes at a time, where the processor has them: at 600 dpi packing reads
// every byte of the page on the library's thread.
__attribute__((target("avx2"))) std::ptrdiff_t PackBitPerByteWide(const unsigned char* in,
                                                                  std::ptrdiff_t count,
                                                                  unsigned char* out, bool& valid) {
    // Built for AVX2 whatever the rest of the file is built for, so it may be called only after
    // HasWideVectors() has said yes. It handles whole blocks of 64 and returns how many bytes it
    // has done; the caller finishes the rest. For a row of 150 bytes it returns 128.
    const __m256i ones = _mm256_set1_epi8(static_cast<char>(0xff));
    const __m256i zeros = _mm256_setzero_si256();
    // Collects the verdict for all blocks without a branch: a byte that is neither 0x00 nor 0xff
    // clears its lane here, and the lane stays cleared. The bits already written are then
    // meaningless, which is why `valid` must be looked at before they are used.
    __m256i good = ones;
    std::ptrdiff_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 32));
        // The AND of both halves is all ones only if every one of the 64 bytes is 0xff. Such a
        // block is valid by itself, so skipping the update of `good` loses nothing.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(a, b), ones)) == -1) {
            std::memset(out + i / 8, 0xff, 8);
            continue;
        }
        const __m256i setA = _mm256_cmpeq_epi8(a, ones);
        const __m256i setB = _mm256_cmpeq_epi8(b, ones);
        good = _mm256_and_si256(good, _mm256_or_si256(setA, _mm256_cmpeq_epi8(a, zeros)));
        good = _mm256_and_si256(good, _mm256_or_si256(setB, _mm256_cmpeq_epi8(b, zeros)));
        // One mask bit per input byte, lowest address in the lowest bit. If byte i+9 is white, bit
        // 9 of maskA is set, which lands in out[i/8 + 1] as its bit 1.
        const auto maskA = static_cast<std::uint32_t>(_mm256_movemask_epi8(setA));
        const auto maskB = static_cast<std::uint32_t>(_mm256_movemask_epi8(setB));
        std::memcpy(out + i / 8, &maskA, 4);  // little-endian: byte k holds bytes 8k..8k+7
        std::memcpy(out + i / 8 + 4, &maskB, 4);
    }
    valid = _mm256_movemask_epi8(good) == -1;
    return i;
}

// The processor is asked once per process, as the packing functions run for every row.
bool HasWideVectors() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// Packs `count` bytes, each 0x00 or 0xff, into bits (bit j of out[k] is byte 8k+j);
// false as soon as another byte value turns up.
bool PackBitPerByte(const unsigned char* in, std::ptrdiff_t count, unsigned char* out) {
    // `i` carries on through the three stages below, from the widest to the narrowest, and is a
    // multiple of 8 at the start of each, so each stage begins on a whole output byte.
    std::ptrdiff_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (HasWideVectors()) {
        bool valid = true;
        i = PackBitPerByteWide(in, count, out, valid);
        if (!valid) return false;
    }
#endif
#if defined(__SSE2__)
    const __m128i ones = _mm_set1_epi8(static_cast<char>(0xff));
    const __m128i zeros = _mm_setzero_si128();
    // As in the wide version, bad bytes are gathered here and tested once after the loops. A byte
    // of 0x80 equals neither constant, so its lane becomes zero and the row is refused.
    __m128i valid = ones;
    auto sixteen = [&](std::ptrdiff_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
        const __m128i set = _mm_cmpeq_epi8(v, ones);
        valid = _mm_and_si128(valid, _mm_or_si128(set, _mm_cmpeq_epi8(v, zeros)));
        const int mask = _mm_movemask_epi8(set);
        out[at / 8] = static_cast<unsigned char>(mask);
        out[at / 8 + 1] = static_cast<unsigned char>(mask >> 8);
    };
    for (; i + 64 <= count; i += 64) {
        // Most of a page is paper: 64 white bytes are recognised with one test.
        const auto* v = reinterpret_cast<const __m128i*>(in + i);
        const __m128i all =
            _mm_and_si128(_mm_and_si128(_mm_loadu_si128(v), _mm_loadu_si128(v + 1)),
                          _mm_and_si128(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(all, ones)) == 0xffff) {
            std::memset(out + i / 8, 0xff, 8);
            continue;
        }
        for (std::ptrdiff_t k = 0; k < 64; k += 16) sixteen(i + k);
    }
    for (; i + 16 <= count; i += 16) sixteen(i);
    if (_mm_movemask_epi8(valid) != 0xffff) return false;
#endif
    // Takes what the vector loops left, at most 15 bytes with SSE2, or the whole row without it.
    // The last output byte may cover fewer than eight inputs; its unused high bits stay 0. For 20
    // bytes, out[2] uses bits 0 to 3.
    for (; i < count; i += 8) {
        unsigned char bits = 0;
        for (std::ptrdiff_t j = 0; j < 8 && i + j < count; ++j) {
            const unsigned char byte = in[i + j];
            if (byte == 0xff)
                bits |= static_cast<unsigned char>(1u << j);
            else if (byte != 0)
                return false;
        }
        out[i / 8] = bits;
    }
    return true;
}

// The reverse of PackBitPerByte, eight bytes for each table lookup. Bits 0x05 look up
// 0x0000000000ff00ff, which in memory reads ff 00 ff followed by five zeros. The table is built on
// the first call.
void UnpackBitPerByte(const unsigned char* in, std::ptrdiff_t count, unsigned char* out) {
    static const std::array<std::uint64_t, 256> spread = [] {
        std::array<std::uint64_t, 256> table{};
        for (unsigned bits = 0; bits < 256; ++bits)
            for (unsigned j = 0; j < 8; ++j)
                if (bits & (1u << j))
                    table[bits] |= std::uint64_t{0xff} << (8 * j);  // little-endian
        return table;
    }();
    std::ptrdiff_t i = 0;
    for (; i + 8 <= count; i += 8) std::memcpy(out + i, &spread[in[i / 8]], 8);
    // The last one to seven bytes are written singly, because a full 8-byte copy would run past
    // the end of the row.
    for (; i < count; ++i) out[i] = (in[i / 8] >> (i % 8)) & 1 ? 0xff : 0x00;
}

constexpr std::uint32_t kColourBytes = 0x00ffffffu;  // of a little-endian 32-bit pixel

// Packs `count` 32-bit pixels, each black or white in its three colour bytes, into bits (bit
// j of out[k] is pixel 8k+j, set for white); false as soon as another colour turns up.
bool PackBitPerPixel(const unsigned char* in, std::ptrdiff_t count, unsigned char* out) {
    // Counts pixels, not bytes: the input offset is 4 * i and the output offset i / 8. The fourth
    // byte is masked off before each comparison, so its value is not kept and the unpacked pixel
    // gets 0xff there.
    std::ptrdiff_t i = 0;
#if defined(__SSE2__)
    const __m128i colour = _mm_set1_epi32(static_cast<int>(kColourBytes));
    const __m128i zeros = _mm_setzero_si128();
    __m128i valid = _mm_set1_epi8(static_cast<char>(0xff));
    // Gives four bits, one for each white pixel from `at` on, and notes in `valid` any pixel that
    // is neither black nor white. Two calls make a byte: four white pixels followed by four black
    // ones give 0x0f.
    auto four = [&](std::ptrdiff_t at) {
        const __m128i v =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * at)), colour);
        const __m128i white = _mm_cmpeq_epi32(v, colour);
        valid = _mm_and_si128(valid, _mm_or_si128(white, _mm_cmpeq_epi32(v, zeros)));
        return _mm_movemask_ps(_mm_castsi128_ps(white));
    };
    for (; i + 16 <= count; i += 16) {
        // Sixteen white pixels, the common case, are recognised with one test.
        const auto* v = reinterpret_cast<const __m128i*>(in + 4 * i);
        const __m128i all =
            _mm_and_si128(_mm_and_si128(_mm_loadu_si128(v), _mm_loadu_si128(v + 1)),
                          _mm_and_si128(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, colour), colour)) == 0xffff) {
            out[i / 8] = out[i / 8 + 1] = 0xff;
            continue;
        }
        out[i / 8] = static_cast<unsigned char>(four(i) | four(i + 4) << 4);
        out[i / 8 + 1] = static_cast<unsigned char>(four(i + 8) | four(i + 12) << 4);
    }
    // Runs at most once, for a remainder of 8 to 15 pixels; the plain loop below then has fewer
    // than eight left.
    for (; i + 8 <= count; i += 8)
        out[i / 8] = static_cast<unsigned char>(four(i) | four(i + 4) << 4);
    if (_mm_movemask_epi8(valid) != 0xffff) return false;
#endif
    for (; i < count; i += 8) {
        unsigned char bits = 0;
        for (std::ptrdiff_t j = 0; j < 8 && i + j < count; ++j) {
            std::uint32_t pixel;
            std::memcpy(&pixel, in + 4 * (i + j), 4);
            pixel &= kColourBytes;
            if (pixel == kColourBytes)
                bits |= static_cast<unsigned char>(1u << j);
            else if (pixel != 0)
                return false;
        }
        out[i / 8] = bits;
    }
    return true;
}

// Unpacks into opaque pixels: 0xffffffff for white, 0xff000000 for black.
void UnpackBitPerPixel(const unsigned char* in, std::ptrdiff_t count, unsigned char* out) {
    // Each of the 256 entries holds eight finished pixels, 32 bytes, so a full group costs one
    // lookup and one copy.
    static const std::vector<std::array<std::uint32_t, 8>> spread = [] {
        std::vector<std::array<std::uint32_t, 8>> table(256);
        for (unsigned bits = 0; bits < 256; ++bits)
            for (unsigned j = 0; j < 8; ++j)
                table[bits][j] = (bits & (1u << j)) ? 0xffffffffu : 0xff000000u;
        return table;
    }();
    std::ptrdiff_t i = 0;
    for (; i + 8 <= count; i += 8) std::memcpy(out + 4 * i, spread[in[i / 8]].data(), 32);
    for (; i < count; ++i) {
        const std::uint32_t pixel = (in[i / 8] >> (i % 8)) & 1 ? 0xffffffffu : 0xff000000u;
        std::memcpy(out + 4 * i, &pixel, 4);
    }
}

}  // namespace

// The checks read layout_, since `layout` has been moved from by then. A row must fit its expanded
// line because ExpandInto clears the difference as padding, and it must fit a single LZ4 call
// because a band cannot hold less than one row.
CompressedPage::CompressedPage(PageLayout layout, std::ptrdiff_t rowBytes)
    : layout_(std::move(layout)), rowBytes_(rowBytes) {
    if (layout_.height > 0 && rowBytes_ > layout_.bytesPerLine)
        throw std::runtime_error("The page raster is not usable");
    if (rowBytes_ > static_cast<std::ptrdiff_t>(LZ4_MAX_INPUT_SIZE))
        throw std::runtime_error("The page is too wide to be held");
}

CompressedPage CompressedPage::Compress(PageLayout layout, const unsigned char* top,
                                        std::ptrdiff_t stride, std::ptrdiff_t rowBytes) {
    // With no rows or no bytes there is nothing to compress: the page keeps its layout and has no
    // bands. A page of height 0 counts as complete at once.
    if (layout.height <= 0 || rowBytes <= 0) {
        CompressedPage page;
        page.layout_ = std::move(layout);
        page.rowBytes_ = rowBytes;
        return page;
    }
    CompressedPage page(std::move(layout), rowBytes);
    // The height comes from the page, as `layout` was moved into it on the line above.
    page.AddRows(top, stride, page.layout_.height);
    return page;
}

// Splits the rows into bands and runs both steps, Pack and AddPacked, on the calling thread. Calls
// continue where the last one ended; more rows than the layout has left are refused before
// anything is added. Each call starts a band of its own.
void CompressedPage::AddRows(const unsigned char* top, std::ptrdiff_t stride, int count) {
    if (count <= 0) return;
    if (rowsHeld_ + count > layout_.height || rowBytes_ <= 0)
        throw std::runtime_error("The page raster is not usable");
    const TrimScratch trim;
    // With rows of 5000 bytes a band takes 67108864 / 5000 = 13421 rows, so 30000 rows become
    // bands of 13421, 13421 and 3158. A row longer than kBandBytes would give 0, hence the minimum
    // of 1.
    const int rowsPerBand = static_cast<int>(
        std::max<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(kBandBytes) / rowBytes_));
    static thread_local PackedRows packed;
    for (int done = 0; done < count; done += rowsPerBand) {
        Pack(layout_.format, rowBytes_, top + static_cast<std::ptrdiff_t>(done) * stride, stride,
             std::min(rowsPerBand, count - done), packed);
        AddPacked(packed);
    }
    // This buffer is not one of Buffers(), so TrimScratch does not reach it.
    if (packed.bytes.capacity() > kKeptBytes) decltype(packed.bytes)().swap(packed.bytes);
}

void CompressedPage::Pack(PixelFormat format, std::ptrdiff_t rowBytes, const unsigned char* top,
                          std::ptrdiff_t stride, int count, PackedRows& out) {
    // First as bits, which text is; on the first other colour, as the bytes themselves. Each
    // band decides for itself, so a picture packs only the rows it covers as bytes.
    const bool pixels32 = format == PixelFormat::RGB32;
    // Only 32-bit pages are packed by pixel; the other formats are tested byte by byte. A 32-bit
    // row of 400 bytes is 100 pixels and packs to 13 bytes, while 400 bytes of another format pack
    // to 50.
    const std::ptrdiff_t pixels = pixels32 ? rowBytes / 4 : 0;
    const std::ptrdiff_t packedRow = PackedBytes(pixels32 ? pixels : rowBytes);
    out.rows = count;
    const std::size_t bytes = static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(count);
    // Sized for the raw bytes even though bits are tried first, so the fallback below always has
    // room.
    if (out.bytes.size() < bytes) out.bytes.resize(bytes);  // only grows: no clearing per band
    bool packed = true;
    // Rows are read in the order they lie in memory, which keeps the prefetcher ahead.
    for (int i = 0; i < count && packed; ++i) {
        // With a negative stride the last row has the lowest address, so it is read first. Its
        // place in `out` still follows y, and the band comes out top first either way.
        const int y = stride < 0 ? count - 1 - i : i;
        const unsigned char* row = top + y * stride;
        unsigned char* to = out.bytes.data() + y * packedRow;
        packed = pixels32 ? PackBitPerPixel(row, pixels, to) : PackBitPerByte(row, rowBytes, to);
    }
    if (packed) {
        out.packing = static_cast<int>(pixels32 ? Packing::BitPerPixel : Packing::BitPerByte);
        out.used = static_cast<std::size_t>(packedRow) * static_cast<std::size_t>(count);
        return;
    }
    // Starts again from row 0 of the source: the failed attempt may have left bits of several rows
    // in the buffer, and these copies overwrite them.
    out.packing = static_cast<int>(Packing::Bytes);
    out.used = bytes;
    for (int y = 0; y < count; ++y)
        std::memcpy(out.bytes.data() + y * rowBytes, top + y * stride,
                    static_cast<std::size_t>(rowBytes));
}

// Must be called in page order, as rows carry no position of their own. The size check ties the
// rows to this page: rows packed for a different row length normally do not match BandRowBytes.
// The page is changed only after compression has succeeded.
void CompressedPage::AddPacked(const PackedRows& rows) {
    const auto packing = static_cast<Packing>(rows.packing);
    if (rows.rows <= 0 || rowsHeld_ + rows.rows > layout_.height ||
        rows.used != static_cast<std::size_t>(BandRowBytes(packing)) * rows.rows ||
        rows.used > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE))
        throw std::runtime_error("The page raster is not usable");
    const int inBytes = static_cast<int>(rows.used);
    // LZ4_compressBound covers input that does not shrink at all, so a noisy picture band fits
    // too.
    std::vector<unsigned char>& out =
        Scratch(1, static_cast<std::size_t>(LZ4_compressBound(inBytes)));
    Band band{rows.rows, 0, packing};
    band.bytes = LZ4_compress_fast(reinterpret_cast<const char*>(rows.bytes.data()),
                                   reinterpret_cast<char*>(out.data()), inBytes,
                                   static_cast<int>(out.size()), kAcceleration);
    if (band.bytes <= 0) throw std::runtime_error("The page could not be compressed");
    data_.insert(data_.end(), out.data(), out.data() + band.bytes);
    bands_.push_back(band);
    rowsHeld_ += rows.rows;
    // The last band is in, so the spare capacity left by the repeated inserts can go.
    if (rowsHeld_ == layout_.height) data_.shrink_to_fit();
}

// Must agree with the row length Pack computes, because AddPacked checks against it and ExpandInto
// steps through the decompressed rows by it.
std::ptrdiff_t CompressedPage::BandRowBytes(Packing packing) const {
    switch (packing) {
        case Packing::BitPerByte:
            return PackedBytes(rowBytes_);
        case Packing::BitPerPixel:
            return PackedBytes(rowBytes_ / 4);
        case Packing::Bytes:
            break;
    }
    return rowBytes_;
}

void CompressedPage::ExpandInto(const std::vector<char>& data, unsigned char* first) const {
    // The band sizes must add up to exactly the data given, so that stepping `in` by band.bytes
    // stays within it. The data is passed in because it may have been taken out with TakeData and
    // kept elsewhere.
    std::size_t total = 0;
    for (const Band& band : bands_) total += static_cast<std::size_t>(band.bytes);
    if (total != data.size() || rowsHeld_ != layout_.height)
        throw std::runtime_error("A held page is damaged");
    const TrimScratch trim;
    const std::ptrdiff_t line = layout_.bytesPerLine;
    const char* in = data.data();
    int top = 0;
    for (const Band& band : bands_) {
        const std::ptrdiff_t packedRow = BandRowBytes(band.packing);
        // Rows without padding are expanded where they belong.
        const bool inPlace = band.packing == Packing::Bytes && rowBytes_ == line;
        const int outBytes = static_cast<int>(packedRow * band.rows);
        unsigned char* rows =
            inPlace ? first + top * line : Scratch(0, static_cast<std::size_t>(outBytes)).data();
        // Writes no more than outBytes and returns a negative number on malformed input. A shorter
        // result is refused as well, since the rows after it would be left over from earlier use
        // of the buffer.
        const int got =
            LZ4_decompress_safe(in, reinterpret_cast<char*>(rows), band.bytes, outBytes);
        if (got != outBytes) throw std::runtime_error("A held page is damaged");
        in += band.bytes;
        for (int i = 0; i < band.rows; ++i) {
            unsigned char* to = first + (top + i) * line;
            const unsigned char* from = rows + i * packedRow;
            switch (band.packing) {
                case Packing::BitPerPixel:
                    UnpackBitPerPixel(from, rowBytes_ / 4, to);  // opaque already
                    continue;
                case Packing::BitPerByte:
                    UnpackBitPerByte(from, rowBytes_, to);
                    break;
                case Packing::Bytes:
                    if (!inPlace) std::memcpy(to, from, static_cast<std::size_t>(rowBytes_));
                    break;
            }
            // Clears the padding up to the full line; the length cannot be negative, since
            // rowBytes_ is at most bytesPerLine for a page with rows.
            std::memset(to + rowBytes_, 0, static_cast<std::size_t>(line - rowBytes_));
            if (layout_.fillFourthByte) {
                auto* pixels = reinterpret_cast<std::uint32_t*>(to);
                for (int x = 0; x < layout_.width; ++x) pixels[x] |= 0xff000000u;
            }
        }
        top += band.rows;
    }
}

namespace {

// Writes the value in the machine's own byte order, so the reader must share it. Callers name T
// explicitly, which fixes the width of the field whatever the type of the member.
template <typename T>
void Append(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The reading side of Append: checks the length first, then moves the view past the value. It
// copies with memcpy because a field can lie at any alignment.
template <typename T>
T Take(std::string_view& in) {
    if (in.size() < sizeof(T))
        throw std::runtime_error("A page from the render process is damaged");
    T value;
    std::memcpy(&value, in.data(), sizeof value);
    in.remove_prefix(sizeof value);
    return value;
}

}  // namespace

// The order and widths here must match Deserialise field by field. With no colours and one band
// the header takes 25 + 12 + 9 = 46 bytes, and the compressed data follows without a length of its
// own. The data must still be in the page: after TakeData the band sizes no longer match what is
// written.
void CompressedPage::Serialise(std::string& out) const {
    Append<std::int32_t>(out, layout_.width);
    Append<std::int32_t>(out, layout_.height);
    Append<std::int32_t>(out, static_cast<std::int32_t>(layout_.format));
    Append<std::int64_t>(out, layout_.bytesPerLine);
    Append<std::uint8_t>(out, layout_.fillFourthByte ? 1 : 0);
    Append<std::uint32_t>(out, static_cast<std::uint32_t>(layout_.colorTable.size()));
    for (std::uint32_t colour : layout_.colorTable) Append<std::uint32_t>(out, colour);
    Append<std::int64_t>(out, rowBytes_);
    Append<std::uint32_t>(out, static_cast<std::uint32_t>(bands_.size()));
    for (const Band& band : bands_) {
        Append<std::int32_t>(out, band.rows);
        Append<std::int32_t>(out, band.bytes);
        Append<std::uint8_t>(out, static_cast<std::uint8_t>(band.packing));
    }
    out.append(data_.data(), data_.size());
}

CompressedPage CompressedPage::Deserialise(std::string_view in) {
    CompressedPage page;
    PageLayout& layout = page.layout_;
    layout.width = Take<std::int32_t>(in);
    layout.height = Take<std::int32_t>(in);
    const std::int32_t format = Take<std::int32_t>(in);
    // The enum values are part of the byte format, and RGB555 is the highest one accepted. A
    // format added after it needs this limit moved; the same goes for BitPerPixel below.
    if (format < 0 || format > static_cast<std::int32_t>(PixelFormat::RGB555))
        throw std::runtime_error("A page from the render process is damaged");
    layout.format = static_cast<PixelFormat>(format);
    layout.bytesPerLine = static_cast<std::ptrdiff_t>(Take<std::int64_t>(in));
    layout.fillFourthByte = Take<std::uint8_t>(in) != 0;
    const std::uint32_t colours = Take<std::uint32_t>(in);
    if (colours > 256) throw std::runtime_error("A page from the render process is damaged");
    for (std::uint32_t i = 0; i < colours; ++i)
        layout.colorTable.push_back(Take<std::uint32_t>(in));
    page.rowBytes_ = static_cast<std::ptrdiff_t>(Take<std::int64_t>(in));
    // Nothing is reserved from this count. Each band has to be backed by its nine bytes, so a
    // count that is too high ends in Take's exception, not in a huge allocation.
    const std::uint32_t bands = Take<std::uint32_t>(in);
    std::size_t total = 0;
    std::int64_t rows = 0;
    for (std::uint32_t i = 0; i < bands; ++i) {
        Band band;
        band.rows = Take<std::int32_t>(in);
        band.bytes = Take<std::int32_t>(in);
        const std::uint8_t packing = Take<std::uint8_t>(in);
        if (band.rows <= 0 || band.bytes <= 0 ||
            packing > static_cast<std::uint8_t>(Packing::BitPerPixel))
            throw std::runtime_error("A page from the render process is damaged");
        band.packing = static_cast<Packing>(packing);
        page.bands_.push_back(band);
        total += static_cast<std::size_t>(band.bytes);
        rows += band.rows;
    }
    // The sum is kept in 64 bits so that many bands cannot wrap it round to a plausible height;
    // the check below compares that full sum, not the clamped one.
    page.rowsHeld_ = static_cast<int>(std::min<std::int64_t>(rows, INT32_MAX));
    // By now `in` has shrunk to what follows the header, so its size must equal the sum of the
    // band sizes: both missing and surplus bytes are refused.
    const bool sane = layout.width >= 0 && layout.height >= 0 && page.rowBytes_ >= 0 &&
                      page.rowBytes_ <= layout.bytesPerLine && total == in.size() &&
                      (layout.height == 0 || rows == layout.height);
    if (!sane) throw std::runtime_error("A page from the render process is damaged");
    page.data_.assign(in.begin(), in.end());
    return page;
}

}  // namespace common::render
