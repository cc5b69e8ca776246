#include "vellumor/page_cache.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vellumor {
namespace {

// A page of noise, some kilobytes compressed.
common::render::CompressedPage Page(unsigned seed) {
    common::render::PageLayout layout;
    layout.width = 64;
    layout.height = 16;
    layout.format = common::render::PixelFormat::RGB32;
    layout.bytesPerLine = 256;
    std::vector<unsigned char> bytes(256 * 16);
    std::mt19937 random(seed);
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
    return common::render::CompressedPage::Compress(layout, bytes.data(), 256, 256);
}

// Beyond the budget the page used least recently goes first; the pinned page (the one shown)
// and the one just put stay; a page asked for again counts as used.
TEST(PageCache, DropsTheLeastRecentlyUsedBeyondTheBudget) {
    const std::size_t one = Page(1).HeldBytes();
    PageCache cache(one * 3);
    cache.Pin(1);
    for (int n = 1; n <= 3; ++n) cache.Put(n, Page(static_cast<unsigned>(n)));
    EXPECT_EQ(cache.Count(), 3u);
    ASSERT_NE(cache.Find(2), nullptr);  // 2 is now the most recent
    cache.Put(4, Page(4));              // 3 goes: the least recently used that is not pinned
    EXPECT_TRUE(cache.Has(1));
    EXPECT_TRUE(cache.Has(2));
    EXPECT_FALSE(cache.Has(3));
    EXPECT_TRUE(cache.Has(4));
    EXPECT_LE(cache.Bytes(), one * 3);
    cache.SetBudget(0);  // only the pinned page stays
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_TRUE(cache.Has(1));
    EXPECT_EQ(cache.Find(1)->Expand(), Page(1).Expand());
    cache.Clear();
    EXPECT_EQ(cache.Bytes(), 0u);
    EXPECT_EQ(cache.Find(1), nullptr);
}

}  // namespace
}  // namespace vellumor
