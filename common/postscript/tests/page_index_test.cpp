#include "common/postscript/page_index.h"

#include <gtest/gtest.h>

namespace common::postscript {
namespace {

TEST(LineEndLength, EachKindOfEnd) {
    EXPECT_EQ(LineEndLength("a\r\n"), 2u);
    EXPECT_EQ(LineEndLength("a\n"), 1u);
    EXPECT_EQ(LineEndLength("a\r"), 1u);
    EXPECT_EQ(LineEndLength("a"), 0u);
}

}  // namespace
}  // namespace common::postscript
