// Built once against each variant library: the plain routines must use the linked variant.
#include "common/core/win_math.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(ProgramVariant, PlainRoutinesUseTheLinkedVariant) {
    EXPECT_EQ(ProgramEngVariant, SUITE_EXPECTED_VARIANT);
    double x = 0.0999, factor;
    int index;
    ScaleEng(x, factor, index);
    EXPECT_EQ(index, SUITE_EXPECTED_VARIANT == EngVariant::Fine ? 6 : 5);
    EXPECT_EQ(FloatToEng('.', 3, 0.999995),
              SUITE_EXPECTED_VARIANT == EngVariant::Fine ? "1.00" : "0.1000");
    EXPECT_EQ(FloatToSI(0, 2, "Hz", 1500), "1.50 kHz");  // the tests run under C.UTF-8
}

}  // namespace
}  // namespace common
