/*
 * Checks the numeric helpers: remainder, logarithm and power, scaling to steps of 1000, and the
 * text forms built on such scaling or on fixed decimals. Many cases run through tables, and those
 * for engineering notation name the Fine or Coarse variant, because the two choose ranges by
 * different limits near the lower end and count digits differently. Invalid arguments to the basic
 * functions are expected to raise std::domain_error.
 */
#include "common/core/win_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace common {
namespace {

constexpr EngVariant Fine = EngVariant::Fine, Coarse = EngVariant::Coarse;

TEST(WinMath, Mod) {
    EXPECT_EQ(ModReal(7, 3), 1);
    // The remainder takes the sign of the dividend, as the quotient is cut towards zero: -7 - (-2
    // * 3) = -1. The sign of the divisor has no effect on it, as the next case shows.
    EXPECT_EQ(ModReal(-7, 3), -1);
    EXPECT_EQ(ModReal(7.5, -2), 1.5);
    EXPECT_THROW(ModReal(1, 0), std::domain_error);
}

TEST(WinMath, LogAndPowerRaiseForNonPositiveArguments) {
    EXPECT_NEAR(Log10(1000), 3, 1e-12);
    EXPECT_NEAR(PowerReal(2, 10), 1024, 1e-9);
    EXPECT_NEAR(PowerReal(10, -2), 0.01, 1e-15);
    for (double x : {0.0, -1.0}) {
        EXPECT_THROW(Log10(x), std::domain_error) << x;
        // The base must be positive whatever the exponent is, so even -1 squared raises.
        EXPECT_THROW(PowerReal(x, 2), std::domain_error) << x;
    }
}

TEST(ScaleEng, FindsTheRangeOfTheMagnitude) {
    struct Case {
        EngVariant variant;
        double x;
        int index;
        double scaled;
    };
    // Index 6 is the unscaled range and each index up or down is a factor of 1000: 1234.5 becomes
    // 1.2345 at index 7, and 1e15 becomes 1000 at index 10. Zero and magnitudes outside 1e-15 to
    // 1e15 stay unscaled at index 6.
    for (const Case& c : std::vector<Case>{
             {Fine, 1234.5, 7, 1.2345},
             {Fine, -0.000012, 4, -12},
             {Fine, 0, 6, 0},
             {Fine, 1e-16, 6, 1e-16},
             {Fine, 2e15, 6, 2e15},
             {Fine, 1e15, 10, 1000},
             {Fine, 1e-15, 1, 1},
             {Fine, 999, 7, 0.999},
             {Fine, 0.0999, 6, 0.0999},  // the fine lower limits
             {Coarse, 0.0999, 5, 99.9},
             {Fine, 9.99e-5, 5, 0.0999},
             {Coarse, 9.99e-5, 4, 99.9},
             {Coarse, 0.1, 6, 0.1},
         }) {
        double x = c.x, factor = 0;
        // No case expects index 0, so an index that was never set is noticed.
        int index = 0;
        ScaleEng(c.variant, x, factor, index);
        EXPECT_EQ(index, c.index) << c.x;
        // The tolerance is relative, because a fixed one would accept almost anything for 1e-16.
        // For zero it is 0, so the result must be exact.
        EXPECT_NEAR(x, c.scaled, std::fabs(c.scaled) * 1e-12) << c.x;
        EXPECT_DOUBLE_EQ(x, c.x * factor);
    }
}

TEST(FloatToEng, WritesDigitsAndTheExponentOfItsRange) {
    struct Case {
        char dec;
        int digits;
        double x;
        std::string fine, coarse;
    };
    // The digits are significant ones, and a leading zero does not count: 0.5 with 3 digits gives
    // 0.500. The exponent is left out in the unscaled range, and zero is written as 0.0 although 3
    // digits are asked for.
    for (const Case& c : std::vector<Case>{
             {'.', 3, 1234.5, "1.23E3", "1.23E3"},
             {'.', 4, 0.000012, "12.00E-6", "12.00E-6"},
             {'.', 2, 500, "500", "500"},
             {'.', 3, 0.5, "0.500", "0.500"},
             {'.', 3, 0, "0.0", "0.0"},
             {',', 3, -0.25, "-0,250", "-0,250"},
             {'.', 0, 1234.5, "1E3", "1E3"},            // digits below 1 act as 1
             {'.', 12, 1.5, "1.5000000", "1.5000000"},  // above 8 as 8
             // Where the copies differ: the range limits ...
             {'.', 3, 0.0999, "0.100", "99.9E-3"},
             {'.', 3, 0.00005, "50.0E-6", "50.0E-6"},
             {'.', 3, 0.0000999, "0.100E-3", "99.9E-6"},
             // ... and the counting of integer digits.
             {'.', 3, 0.999995, "1.00", "0.1000"},
             {'.', 3, 9.99995, "10.0", "1.000"},
         }) {
        EXPECT_EQ(FloatToEng(Fine, c.dec, c.digits, c.x), c.fine) << c.x;
        EXPECT_EQ(FloatToEng(Coarse, c.dec, c.digits, c.x), c.coarse) << c.x;
    }
}

TEST(FloatToSI, ScalesToAPrefixAndKeepsTheWidth) {
    struct Case {
        int width, decimals;
        std::string unit;
        double x;
        std::string text;
    };
    // With a unit but no prefix, a blank takes the place of the prefix after the unit, so "15.00
    // Hz " is as long as "15.00 kHz" would be. Without a unit the prefix follows the number
    // directly, as in 5m.
    for (const Case& c : std::vector<Case>{
             {0, 2, "Hz", 1500, "1.50 kHz"},
             {0, 2, "Hz", 15, "15.00 Hz "},
             {0, -1, "", 0.0047, "5m"},
             {0, 0, "", 12, "12"},
             {0, 1, "Volt", -2500, "-2.5 kVolt"},
             {0, 0, "Sekunden", 3e-6, "3 \xB5Sekun"},  // the unit is cut to 5 characters
             {8, 2, "", 42, "42.00"},
         })
        for (EngVariant v : {Fine, Coarse})
            EXPECT_EQ(FloatToSI(v, c.width, c.decimals, c.unit, c.x, '.'), c.text) << c.x;
    EXPECT_EQ(FloatToSI(Coarse, 0, 2, "Hz", 1500, ','), "1,50 kHz");
}

TEST(FormatFixed, RoundsToSignificantDigitsThenPads) {
    EXPECT_EQ(FormatFixed(12.5, 6, 2, '.'), "12.50");
    EXPECT_EQ(FormatFixed(12.5, 6, 2, ','), "12,50");
    // Six significant digits leave 12345.7, and the second decimal is then filled with a zero
    // instead of the 7 of the input.
    EXPECT_EQ(FormatFixed(12345.678, 6, 2, '.'), "12345.70");
    EXPECT_EQ(FormatFixed(0, 6, 2, '.'), "0.00");
    EXPECT_EQ(FormatFixed(29.6, 5, 1, '.'), "29.6");
    // A negative value that rounds to zero loses its minus sign.
    EXPECT_EQ(FormatFixed(-0.004, 6, 2, '.'), "0.00");
    EXPECT_EQ(FormatFixed(-1.005, 6, 2, '.'), "-1.01");  // halves away from zero
    EXPECT_EQ(FormatFixed(9.996, 6, 2, '.'), "10.00");
    // Seven integer digits do not fit into six significant ones, so the exponent form is used and
    // the decimals setting does not apply.
    EXPECT_EQ(FormatFixed(1234567, 6, 1, '.'), "1.23457E+6");
}

// The number field and FloatToSI share this routine; values whose binary form lies just
// below a half are rounded to the precision first, as the field's format says.
TEST(FormatFixed, HalvesAfterTheSignificantDigitsRoundUpInFieldAndSI) {
    struct Case {
        double x;
        const char* fixed;  // 6 digits, 2 decimals
    };
    // 2.675 is stored slightly below the half; rounding to six digits first gives 2.67500, which
    // then goes up to 2.68. 1.0049 is still below the half after that step and gives 1.00.
    for (const Case& c : std::vector<Case>{{1.005, "1.01"},
                                           {2.675, "2.68"},
                                           {9.995, "10.00"},
                                           {0.045, "0.05"},
                                           {-2.675, "-2.68"},
                                           {1.0049, "1.00"}}) {
        EXPECT_EQ(FormatFixed(c.x, 6, 2, '.'), c.fixed) << c.x;
        // From 1 on there is no prefix, so FloatToSI with 6 places shows the same text.
        if (std::fabs(c.x) >= 1) {
            EXPECT_EQ(FloatToSI(Coarse, c.x < 0 ? 5 : 6, 2, "", c.x, '.'), c.fixed) << c.x;
        }
    }
}

}  // namespace
}  // namespace common
