// A page raster that the library draws into at one address while the page drawn before is
// read at another: at the end of a page the memory under the library's raster is exchanged
// for a second set by moving page tables, not bytes, so the library's thread does not wait
// for the page to be read.
#pragma once

#include <cstddef>
#include <memory>

namespace common::render {

class RasterFlip {
public:
    // `bytes` of memory at Drawn(), and a second set to exchange it for; nullptr when the
    // system cannot give either.
    static std::unique_ptr<RasterFlip> Make(std::size_t bytes);
    ~RasterFlip();
    RasterFlip(const RasterFlip&) = delete;
    RasterFlip& operator=(const RasterFlip&) = delete;

    std::size_t Size() const { return bytes_; }
    // Where the library draws; the address stays the same across flips.
    unsigned char* Drawn() const { return slots_[kDrawn]; }
    // The contents that were at Drawn() before the last flip, until they are parked.
    const unsigned char* Handed() const { return slots_[kHanded]; }

    // Moves the contents at Drawn() to Handed(), and the parked memory (the page handed
    // before, or fresh zeroed memory) under Drawn(), with the bytes from `keepFrom` on (the
    // library's own data behind the raster, such as its row pointers) copied into it. False
    // when the system refused a move: the contents at Drawn() are then as they were, and the
    // caller reads them there.
    bool Flip(std::size_t keepFrom);
    // Parks the handed contents, once read, to be flipped in again. Meant for the thread that
    // read them: the flush of its address translations then holds the library's thread up
    // only for an interrupt. Refused, the next flip takes fresh memory. Not beside a Flip.
    void Park();

private:
    enum Slot { kDrawn, kHanded, kSpare, kSlots };
    explicit RasterFlip(std::size_t bytes);
    bool Move(Slot from, Slot to);

    std::size_t bytes_;   // as asked for
    std::size_t mapped_;  // whole pages
    unsigned char* slots_[kSlots] = {};
};

}  // namespace common::render
