#include "common/render/pipe_sink.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

namespace common::render {
namespace {

// A pipe whose reading end nobody reads: the sink sends nothing in these tests.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
};

// As it sets its device up, the library frees its page raster and asks for one of the same
// size again: it gets the same memory back, its pages in place. A raster of another size is
// new memory, and one page raster is lent at a time.
TEST(PipeSink, LendsAPageRasterFreedAgainForTheSameSize) {
    constexpr std::size_t kBytes = 6'538'912;  // 150 dpi, letter, three bytes a pixel
    Pipe pipe;
    PipeSink sink(pipe.fds[1], 2);
    unsigned char* first = sink.PageMemory(kBytes);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(sink.PageMemory(kBytes), nullptr) << "a second raster while one is lent";
    std::fill(first, first + kBytes, 0x5a);
    ASSERT_TRUE(sink.FreePageMemory(first));
    EXPECT_FALSE(sink.FreePageMemory(first)) << "freed twice";

    unsigned char* again = sink.PageMemory(kBytes);
    ASSERT_EQ(again, first);
    EXPECT_TRUE(std::all_of(again, again + kBytes, [](unsigned char b) { return b == 0x5a; }));
    ASSERT_TRUE(sink.FreePageMemory(again));

    unsigned char* other = sink.PageMemory(kBytes / 2);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(std::all_of(other, other + kBytes / 2, [](unsigned char b) { return b == 0; }));
    EXPECT_TRUE(sink.FreePageMemory(other));
}

// Where the library's thread packs every page itself, it draws into its own memory.
TEST(PipeSink, LendsNoPageRasterWithoutPackThreads) {
    Pipe pipe;
    PipeSink sink(pipe.fds[1], 1);
    EXPECT_EQ(sink.PageMemory(4096), nullptr);
    int own = 0;
    EXPECT_FALSE(sink.FreePageMemory(&own));
}

}  // namespace
}  // namespace common::render
