/*
 * Checks through glibc's allocator statistics that, after KeepFreedMemory, a large block is cut
 * from the heap and its memory stays with the process once freed.
 */
#include "common/render/freed_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace common::render {
namespace {

TEST(FreedMemory, APageSizedBlockComesFromTheHeapAndStaysThere) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the C library's own allocator is not the one in use";
#else
    KeepFreedMemory();
    const struct mallinfo2 before = mallinfo2();
    void* block = std::malloc(std::size_t{8} << 20);  // a 150 dpi page raster and more
    ASSERT_NE(block, nullptr);
    static_cast<unsigned char*>(block)[0] = 1;
    const struct mallinfo2 holding = mallinfo2();
    // hblks counts blocks with mappings of their own; by default glibc would map 8 MiB separately.
    EXPECT_EQ(holding.hblks, before.hblks) << "the block got a mapping of its own";
    std::free(block);
    const struct mallinfo2 after = mallinfo2();
    EXPECT_GE(after.arena, holding.arena) << "the heap gave the block back to the system";
#endif
}

}  // namespace
}  // namespace common::render
