/*
 * Checks how a rectangle's position is corrected against the screen size.
 */
#include "common/core/win_desktop.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(ClampToScreen, MovesOnlyWhatReachesPastAnEdge) {
    int x = 900, y = 100;
    ClampToScreen(1024, 768, x, y, 200, 150);
    // 900 + 200 passes 1024, so x becomes 1024 - 200 - 20 = 804: a corrected position leaves 20
    // free.
    EXPECT_EQ(x, 804);
    EXPECT_EQ(y, 100);
    x = 10, y = 700;
    ClampToScreen(1024, 768, x, y, 200, 150);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 598);
    // Positions beyond the left and top edges stay as they are.
    x = -50, y = -5;
    ClampToScreen(1024, 768, x, y, 200, 150);
    EXPECT_EQ(x, -50);
    EXPECT_EQ(y, -5);
    x = 824, y = 618;  // touching the edges still fits
    ClampToScreen(1024, 768, x, y, 200, 150);
    EXPECT_EQ(x, 824);
    EXPECT_EQ(y, 618);
}

}  // namespace
}  // namespace common
