#include "common/render/raster_flip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>

namespace {

using common::render::RasterFlip;

bool All(const unsigned char* from, const unsigned char* end, unsigned char value) {
    return std::all_of(from, end, [value](unsigned char byte) { return byte == value; });
}

// The library keeps its address and its data behind the raster; the page it drew is read
// at the other address until it is parked, and then comes back under the library's raster at
// the next flip, to be drawn over.
TEST(RasterFlip, HandsThePageDrawnOverAndKeepsTheLibrarysData) {
    for (const std::size_t bytes : {std::size_t{1}, std::size_t{4096}, std::size_t{6'311'250}}) {
        SCOPED_TRACE(std::to_string(bytes) + " bytes");
        const std::unique_ptr<RasterFlip> flip = RasterFlip::Make(bytes);
        ASSERT_NE(flip, nullptr);
        unsigned char* drawn = flip->Drawn();
        const std::size_t keep = bytes * 3 / 4;  // the row pointers behind the raster
        std::fill(drawn, drawn + keep, 1);
        std::fill(drawn + keep, drawn + bytes, 9);

        ASSERT_TRUE(flip->Flip(keep));
        EXPECT_EQ(flip->Drawn(), drawn);
        const unsigned char* handed = flip->Handed();
        EXPECT_TRUE(All(handed, handed + keep, 1));
        EXPECT_TRUE(All(handed + keep, handed + bytes, 9));
        EXPECT_TRUE(All(drawn, drawn + keep, 0));  // fresh memory the first time
        EXPECT_TRUE(All(drawn + keep, drawn + bytes, 9));

        std::fill(drawn, drawn + keep, 2);
        flip->Park();
        ASSERT_TRUE(flip->Flip(keep));
        EXPECT_EQ(flip->Drawn(), drawn);
        EXPECT_EQ(flip->Handed(), handed);
        EXPECT_TRUE(All(handed, handed + keep, 2));
        EXPECT_TRUE(All(drawn, drawn + keep, 1));  // the page before last
        EXPECT_TRUE(All(drawn + keep, drawn + bytes, 9));
    }
}

}  // namespace
