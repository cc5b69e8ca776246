#include "common/render/freed_memory.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace common::render {

void KeepFreedMemory() {
#if defined(__GLIBC__)
    // Blocks up to the allocator's largest threshold (32 MB, beyond any band and any page
    // raster drawn whole) come from the heap, not from a mapping of their own; the heap's top
    // is never trimmed. The thresholds also stop adapting, which is what made them unmap.
    constexpr int kLargestFromHeap = 32 << 20;
    constexpr int kNeverTrim = 1 << 30;
    mallopt(M_MMAP_THRESHOLD, kLargestFromHeap);
    mallopt(M_TRIM_THRESHOLD, kNeverTrim);
#endif
}

}  // namespace common::render
