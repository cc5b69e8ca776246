// Both WinMath variants live in one binary; the plain routines follow the variant that the
// program chose at start-up, and refuse to guess when none was chosen.
#include "common/core/win_math.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace common {
namespace {

struct VariantCase {
    EngVariant variant;
    int index;              // ScaleEng's range of 0.0999
    const char* nearlyOne;  // FloatToEng('.', 3, 0.999995)
};

class ProgramVariant : public ::testing::TestWithParam<VariantCase> {};

TEST_P(ProgramVariant, PlainRoutinesUseTheChosenVariant) {
    SetProgramEngVariant(GetParam().variant);
    EXPECT_EQ(ProgramEngVariant(), GetParam().variant);
    double x = 0.0999, factor;
    int index;
    ScaleEng(x, factor, index);
    EXPECT_EQ(index, GetParam().index);
    EXPECT_EQ(FloatToEng('.', 3, 0.999995), GetParam().nearlyOne);
    EXPECT_EQ(FloatToSI(0, 2, "Hz", 1500), "1.50 kHz");  // the tests run under C.UTF-8
}

INSTANTIATE_TEST_SUITE_P(Variants, ProgramVariant,
                         ::testing::Values(VariantCase{EngVariant::Fine, 6, "1.00"},
                                           VariantCase{EngVariant::Coarse, 5, "0.1000"}));

// ctest runs each test in a process of its own, where nothing has been chosen yet.
TEST(ProgramVariantUnset, PlainRoutinesRefuseToGuess) {
    if (ProgramEngVariantChosen()) GTEST_SKIP() << "an earlier test of this process chose one";
    double x = 1, factor;
    int index;
    EXPECT_THROW(ScaleEng(x, factor, index), std::logic_error);
    EXPECT_THROW(FloatToEng('.', 3, 1.0), std::logic_error);
}

}  // namespace
}  // namespace common
