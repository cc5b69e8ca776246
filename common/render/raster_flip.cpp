#include "common/render/raster_flip.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace common::render {

namespace {

// Ranges aligned to this move by whole page tables.
constexpr std::size_t kTableSpan = std::size_t{2} << 20;

// Anonymous memory of `bytes` (whole pages) at an address aligned to kTableSpan, or nullptr.
unsigned char* Reserve(std::size_t bytes) {
    const std::size_t span = bytes + kTableSpan;
    void* got = mmap(nullptr, span, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (got == MAP_FAILED) return nullptr;
    auto* start = static_cast<unsigned char*>(got);
    const std::size_t past = reinterpret_cast<std::uintptr_t>(start) % kTableSpan;
    unsigned char* aligned = start + (past == 0 ? 0 : kTableSpan - past);
    if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
    unsigned char* end = aligned + bytes;
    if (start + span > end) munmap(end, static_cast<std::size_t>(start + span - end));
    return aligned;
}

}  // namespace

std::unique_ptr<RasterFlip> RasterFlip::Make(std::size_t bytes) {
    std::unique_ptr<RasterFlip> flip(new RasterFlip(bytes));
    for (unsigned char*& slot : flip->slots_) {
        slot = Reserve(flip->mapped_);
        if (slot == nullptr) return nullptr;
    }
    return flip;
}

RasterFlip::RasterFlip(std::size_t bytes) : bytes_(bytes) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    mapped_ = (std::max<std::size_t>(bytes, 1) + page - 1) / page * page;
}

RasterFlip::~RasterFlip() {
    for (unsigned char* slot : slots_)
        if (slot != nullptr) munmap(slot, mapped_);
}

bool RasterFlip::Move(Slot from, Slot to) {
    // The source stays mapped, empty: no other mapping of the process can take its place
    // between two moves.
    void* moved = mremap(slots_[from], mapped_, mapped_,
                         MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP, slots_[to]);
    return moved == slots_[to];
}

bool RasterFlip::Flip(std::size_t keepFrom) {
    // Both ranges of a move that fails are as they were.
    if (!Move(kDrawn, kHanded)) return false;
    if (!Move(kSpare, kDrawn)) {
        // The drawn page goes back where the library expects it.
        if (!Move(kHanded, kDrawn)) std::abort();
        return false;
    }
    if (keepFrom < bytes_)
        std::memcpy(slots_[kDrawn] + keepFrom, slots_[kHanded] + keepFrom, bytes_ - keepFrom);
    return true;
}

void RasterFlip::Park() {
    static_cast<void>(Move(kHanded, kSpare));
}

}  // namespace common::render
