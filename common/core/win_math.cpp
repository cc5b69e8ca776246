/*
 * Holds checked real-number helpers and the number formatters for axes and fields. ScaleEng picks
 * a power of 1000 from a range table; FloatToEng writes it as an exponent, while FloatToSI turns
 * the range index into a prefix and leaves the digits to FormatFixed. FormatFixed rounds on
 * decimal digit strings rather than on the binary value, so its second rounding works on the
 * digits that the first one produced.
 */
#include "common/core/win_math.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace common {

namespace {

const double kLn10 = std::log(10.0);

// `from` is the smallest |x| of the range, inclusive, and `factor` brings x near 1..1000: 1500
// lies in the range from 999 and becomes 1.5.
struct Range {
    double from;
    double factor;
};

// Lower limits of ranges 1..10; the upper limit of range 10 is 1e15 inclusive.
constexpr Range kFine[10] = {{1e-15, 1e15},  {9.99e-14, 1e12}, {9.99e-11, 1e9}, {9.99e-8, 1e6},
                             {9.99e-5, 1e3}, {0.0999, 1},      {999, 1e-3},     {999000, 1e-6},
                             {9.99e8, 1e-9}, {9.99e11, 1e-12}};
constexpr Range kCoarse[10] = {{1e-15, 1e15},  {1e-13, 1e12},   {1e-10, 1e9}, {1e-7, 1e6},
                               {1e-4, 1e3},    {0.1, 1},        {999, 1e-3},  {999000, 1e-6},
                               {9.99e8, 1e-9}, {9.99e11, 1e-12}};

std::string DigitsOf(double wholeNumber) {
    // The largest double has 309 digits before the point, so the buffer holds every finite value.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, wholeNumber, std::chars_format::fixed, 0);
    return std::string(buf, r.ptr);
}

// Adds one unit in the last place of the decimal digit string; may grow it by one digit.
void IncrementDigits(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    // Reached only when every digit was 9: "99" has become "00" and now "100".
    digits.insert(0, 1, '1');
}

}  // namespace

// The remainder takes the sign of x: ModReal(-7, 3) is -7 + 6 = -1.
double ModReal(double x, double y) {
    if (y == 0) throw std::domain_error("ModReal: division by zero");
    return x - y * std::trunc(x / y);
}

double Log10(double x) {
    if (x < 0) throw std::domain_error("Log10: invalid operation (negative argument)");
    if (x == 0) throw std::domain_error("Log10: division by zero (argument 0)");
    return std::log(x) / kLn10;
}

double PowerReal(double x, double y) {
    if (x < 0) throw std::domain_error("PowerReal: invalid operation (negative base)");
    if (x == 0) throw std::domain_error("PowerReal: division by zero (base 0)");
    return std::exp(y * std::log(x));
}

// The ranges are tried from the largest down, so the first lower limit that |x| reaches is the
// right one. 2500 stops at index 7 and becomes 2.5 with factor 1e-3.
void ScaleEng(EngVariant variant, double& x, double& factor, int& index) {
    const Range* table = variant == EngVariant::Fine ? kFine : kCoarse;
    const double a = std::fabs(x);
    index = 6;
    // NaN fails both comparisons and so keeps index 6 with factor 1.
    if (a >= 1e-15 && a <= 1e15)
        for (int i = 10; i >= 1; --i)
            if (a >= table[i - 1].from) {
                index = i;
                break;
            }
    factor = table[index - 1].factor;
    x *= factor;
}

// Builds the number from an integer of `digits` digits and then inserts the decimal character
// after the n integer digits. With Coarse, 1234 and 3 digits: q = 1.234, n = 1, m = 123, text
// "1.23E3".
std::string FloatToEng(EngVariant variant, char decChar, int digits, double x) {
    double q = x, factor;
    int c;
    ScaleEng(variant, q, factor, c);
    if (digits < 1) digits = 1;
    if (digits > 8) digits = 8;
    const double a = std::fabs(q);
    int n;
    if (variant == EngVariant::Fine)
        n = (a >= 0.99999) + (a >= 9.9999) + (a >= 99.999);
    else
        n = (a >= 1) + (a >= 10) + (a >= 100);
    double m = std::nearbyint(a * std::pow(10.0, digits - n));
    // With more integer digits than asked for, the rounded-off places come back as zeros: 345 with
    // 1 digit gives 3, then 300.
    if (n > digits) m *= std::pow(10.0, n - digits);
    std::string text = std::isfinite(m) ? DigitsOf(m) : "inf";
    if (n == 0) {
        std::string withPoint = "0";
        withPoint += decChar;
        withPoint += text;
        text.swap(withPoint);
    } else if (n < digits && static_cast<std::size_t>(n) <= text.size())
        text.insert(static_cast<std::size_t>(n), 1, decChar);
    if (q < 0) text.insert(0, 1, '-');
    if (c != 6) {
        text += 'E';
        // Index 6 is the unscaled range, and each step is worth three powers of ten: 7 gives 3, 1
        // gives -15.
        text += std::to_string(3 * c - 18);
    }
    return text;
}

std::string FormatFixed(double x, int precision, int decimals, char decChar) {
    if (precision < 1) precision = 1;
    if (precision > 17) precision = 17;
    if (decimals < 0) decimals = 0;
    if (!std::isfinite(x)) return std::isnan(x) ? "NAN" : (x < 0 ? "-INF" : "INF");
    const bool negative = std::signbit(x);
    const double a = std::fabs(x);

    // The significant digits and the decimal exponent of the leading one.
    std::string digits = "0";
    int exponent = 0;
    if (a != 0) {
        char buf[64];
        // The exponent is read back from this text because rounding can raise it: 9.99 with 2
        // digits becomes 1.0e+01. One digit stands before the point, hence precision - 1.
        const auto r =
            std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, precision - 1);
        const std::string s(buf, r.ptr);
        const std::size_t e = s.find('e');
        digits.clear();
        for (std::size_t i = 0; i < e; ++i)
            if (s[i] != '.') digits += s[i];
        exponent = std::atoi(s.c_str() + e + 1);
    }
    std::string text;
    // exponent + 1 is the number of integer digits. Past this test they all lie within `digits`,
    // which the substr calls below rely on.
    if (exponent + 1 > precision) {
        text = digits.substr(0, 1);
        if (digits.size() > 1) text += decChar + digits.substr(1);
        text += "E+" + std::to_string(exponent);
    } else {
        // Integer and fraction digits of the rounded value, then rounded to `decimals`
        // places, halves away from zero.
        std::string whole, fraction;
        if (exponent >= 0) {
            whole = digits.substr(0, static_cast<std::size_t>(exponent) + 1);
            fraction = digits.substr(static_cast<std::size_t>(exponent) + 1);
        } else {
            whole = "0";
            // The zeros between the point and the first significant digit: 0.05 has exponent -2
            // and needs one.
            fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        }
        if (fraction.size() > static_cast<std::size_t>(decimals)) {
            const bool up = fraction[static_cast<std::size_t>(decimals)] >= '5';
            fraction.resize(static_cast<std::size_t>(decimals));
            if (up) {
                std::string all = whole + fraction;
                IncrementDigits(all);
                // Split from the end, since a carry may lengthen the number: 9.996 with 4 digits
                // and 2 decimals goes from "999" to "1000", giving "10" and "00".
                whole = all.substr(0, all.size() - fraction.size());
                fraction = all.substr(all.size() - fraction.size());
            }
        }
        fraction.resize(static_cast<std::size_t>(decimals), '0');
        text = whole;
        if (decimals > 0) text += decChar + fraction;
    }
    // No minus sign on a result of zeros only: -0.004 with 2 decimals is "0.00".
    if (negative && text.find_first_not_of(std::string{'0', decChar}) != std::string::npos)
        text.insert(0, 1, '-');
    return text;
}

std::string FloatToSI(EngVariant variant, int width, int decimals, const std::string& unit,
                      double x, char decChar) {
    const std::string u = unit.substr(0, 5);
    double q = x, factor;
    int c;
    ScaleEng(variant, q, factor, c);
    const char prefix = EngPrefixes[c - 1];
    const double a = std::fabs(q);
    // A negative value asks for that many significant digits: with -3, a scaled 1.5 gets 2
    // decimals, 15 gets 1 and 150 none.
    if (decimals < 0) {
        decimals = -decimals - 3 + (a < 100) + (a < 10) + (a < 1);
        if (a < 0.1 || decimals < 0) decimals = 0;
    }
    if (width == 0) width = decimals + 3 + (decimals > 0) - (q < 100) - (q < 10);
    if (q < 0) ++width;
    // `width` serves here as the count of significant digits, not as a column width; nothing is
    // padded.
    const std::string t = FormatFixed(q, width, decimals, decChar);
    if (u.empty()) return prefix == ' ' ? t : t + prefix;
    // Without a prefix a blank follows the unit, so "1.50 V " is as long as "1.50 kV".
    return prefix == ' ' ? t + " " + u + " " : t + " " + prefix + u;
}

}  // namespace common
