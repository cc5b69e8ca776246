/*
 * Text helpers shared by the programs: taking list items apart, converting numbers, mapping DOS
 * text and handling file names. The item readers cut the next item off the front of the caller's
 * string and convert it with strict parsers that accept no trailing characters. Reals go through
 * one decimal character kept for the whole program; the parser itself knows only the point, so
 * text is translated before reading and after writing. SetDecimalChar therefore has to run before
 * the first real is read or written in the user's form.
 */
#include "common/core/win_sub.h"

#include "platform/system_locale.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace common {

namespace {

// Shared by PointToDecimal and DecimalToPoint, and through them by FloatToText and NextFloatItem;
// it stays a point until it is set.
char g_decimalChar = '.';

// Code page 437 bytes 80..FF as Windows-1252 bytes; a blank where the DOS character (a frame
// or block piece, a Greek letter, a mathematical sign) has no Windows counterpart.
constexpr unsigned char kDosToWin[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7,  // 80
    0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,  // 88
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9,  // 90
    0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x20, 0x20,  // 98
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0x61, 0x6F,  // A0
    0xBF, 0x20, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,  // A8
    0x20, 0x20, 0x20, 0xA6, 0x20, 0x20, 0x20, 0x20,  // B0
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // B8
    0x20, 0x20, 0x20, 0x20, 0xAD, 0x20, 0x20, 0x20,  // C0
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // C8
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // D0
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // D8
    0x20, 0xDF, 0xB6, 0x20, 0x20, 0x20, 0xB5, 0x20,  // E0
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // E8
    0x20, 0xB1, 0x20, 0x20, 0x20, 0x20, 0xF7, 0x20,  // F0
    0xB0, 0x20, 0xB7, 0x20, 0xB3, 0xB2, 0x20, 0x20,  // F8
};

// `value` is written only when the result is true. Letters count as digits in base 16 alone.
bool IsDigitOf(char c, int base, int& value) {
    if (c >= '0' && c <= '9') {
        value = c - '0';
        return true;
    }
    if (base == 16 && c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
        return true;
    }
    if (base == 16 && c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
        return true;
    }
    return false;
}

// The integer conversion of the list items: blanks, a sign, "$", "x" or "0x" for hexadecimal,
// digits, and nothing behind them.
bool ConvertInt(const std::string& t, int& result) {
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    int base = 10;
    // The prefix follows the sign, so "-$1F" is -31.
    if (i < t.size() && (t[i] == '$' || t[i] == 'x' || t[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A lone sign or prefix is not a number, nor is an empty item.
    if (i >= t.size()) return false;
    // The limit applies to the magnitude, which may be one larger for negative numbers:
    // "-2147483648" converts, "2147483648" does not.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long v = 0;
    for (; i < t.size(); ++i) {
        int d;
        if (!IsDigitOf(t[i], base, d)) return false;
        v = v * base + d;
        // Testing after each digit keeps v small enough that the next multiplication cannot
        // overflow long long, however long the item is.
        if (v > limit) return false;
    }
    result = static_cast<int>(negative ? -v : v);
    return true;
}

// The real-number conversion of the list items: blanks, a sign, digits with at most one
// point, an optional exponent, nothing behind. Independent of the C library's locale, which
// Qt sets from the environment.
bool ConvertReal(const std::string& t, double& result) {
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    }
    // Digits may stand on either side of the point, so "5." and ".5" pass, but "." alone does not.
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++expDigits;
        // An exponent mark needs digits behind it: "1e" and "1e+" are rejected.
        if (expDigits == 0) return false;
    }
    if (i != t.size()) return false;
    // from_chars wants no '+' in the exponent and a digit before a point.
    std::string number;
    if (t[start] == '.') number = "0";
    number.append(t, start, std::string::npos);
    double v = 0;
    const auto r = std::from_chars(number.data(), number.data() + number.size(), v);
    // A value outside the range of double, such as "1e999", fails here although its form is right.
    if (r.ec != std::errc() || r.ptr != number.data() + number.size()) return false;
    result = negative ? -v : v;
    return true;
}

// Returns the text before `sep` and removes both from s; without a separator the whole string is
// the item and s ends up empty.
std::string TakeItem(std::string& s, char sep) {
    const std::size_t pos = s.find(sep);
    std::string item = s.substr(0, pos);
    s.erase(0, pos == std::string::npos ? s.size() : pos + 1);
    return item;
}

}  // namespace

char DecimalChar() {
    return g_decimalChar;
}
void SetDecimalChar(char c) {
    g_decimalChar = c;
}
void InitDecimalCharFromLocale() {
    SetDecimalChar(platform::SystemDecimalSeparator());
}

// Works on DOS bytes, so it has to run before DosToWin, not after. Besides a..z only the three
// umlauts and sharp s are changed; the latter becomes "SS", so the result can be longer than s.
std::string UpperCaseDos(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (const char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z')
            out += static_cast<char>(c - 'a' + 'A');
        else if (c == 0x81)
            out += '\x9A';
        else if (c == 0x84)
            out += '\x8E';
        else if (c == 0x94)
            out += '\x99';
        else if (c == 0xE1)
            out += "SS";
        else
            out += ch;
    }
    return out;
}

// Each byte maps to exactly one byte, so the length and column positions stay the same.
std::string DosToWin(const std::string& s) {
    std::string out = s;
    for (char& ch : out) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x80)
            ch = static_cast<char>(kDosToWin[c - 0x80]);
        else if (c == 0x15)
            ch = '\xA7';
    }
    return out;
}

std::string TrimLeading(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b);
}

std::string RemoveExt(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ChangeExt(const std::string& name, const std::string& ext) {
    std::string base = name;
    const std::size_t dot = base.find('.');
    if (dot != std::string::npos)
        base.erase(dot + 1);
    else
        base += '.';
    const std::string e = !ext.empty() && ext[0] == '.' ? ext.substr(1) : ext;
    // An empty ext takes the dot away as well: "plot.ps" becomes "plot".
    if (e.empty()) {
        base.pop_back();
        return base;
    }
    return base + e;
}

// The extension is added first, and only to a name without any dot; then `dir` goes in front
// unless the name already carries a path or drive. "plot" with ".ps" and "out" gives "plot.ps"
// inside "out".
std::string CompleteFileName(const std::string& dir, const std::string& name,
                             const std::string& ext) {
    const std::string e = !ext.empty() && ext[0] == '.' ? ext.substr(1) : ext;
    std::string n = name;
    if (n.find('.') == std::string::npos && !e.empty()) n += "." + e;
    if (n.find(PathDelim) != std::string::npos ||
        (HasDriveMark && n.find(DriveDelim) != std::string::npos) || dir.empty())
        return n;
    return dir.back() == PathDelim ? dir + n : dir + PathDelim + n;
}

std::string AddBackslash(const std::string& path) {
    if (path.empty() || path.back() == PathDelim) return path;
    return path + PathDelim;
}

// Replaces directories before the file name by "...", starting with the last one and moving left,
// so as much of the beginning as possible stays. With "/" as delimiter and maxLen 14,
// "/aa/bb/cc/f.txt" would have 16 characters without "cc", then 13 without "bb/cc", giving
// "/aa/.../f.txt".
std::string ShortenPath(const std::string& path, int maxLen) {
    const long long len = static_cast<long long>(path.size());
    if (len < maxLen || path.empty()) return path;
    auto tail = [&] {
        const long long keep = maxLen - 2 > 0 ? maxLen - 2 : 0;
        return "..." + path.substr(static_cast<std::size_t>(len - keep));
    };
    const std::size_t last = path.rfind(PathDelim);
    // A delimiter at position 0 leaves no directory to drop, and last - 1 below would wrap round
    // to a search from the end.
    if (last == std::string::npos || last == 0) return tail();
    for (std::size_t k = path.rfind(PathDelim, last - 1);; k = path.rfind(PathDelim, k - 1)) {
        if (k == std::string::npos) break;
        const long long shortened = len - static_cast<long long>(last - k - 1) + 3;
        if (shortened <= maxLen) return path.substr(0, k + 1) + "..." + path.substr(last);
        // Stops before k - 1 wraps round, which would restart the search at the end of the path
        // and never finish.
        if (k == 0) break;
    }
    return tail();
}

// Empty items between separators are returned: "a,,b" gives "a", "" and "b". After "a," the string
// is empty, so a caller looping until then sees no last empty item.
std::string NextItem(std::string& s, char sep) {
    if (s.empty()) return {};
    return TakeItem(s, sep);
}

// `error` is only ever set, so one flag can cover several reads, but the caller must clear it
// first. The item is removed from s even when it does not convert.
int NextIntItem(std::string& s, char sep, int def, bool& error) {
    // With a blank as separator, a leading blank would otherwise yield an empty item and an error.
    s = TrimLeading(s);
    const std::string item = TakeItem(s, sep);
    int v;
    if (!ConvertInt(item, v)) {
        error = true;
        return def;
    }
    return v;
}

// The item is cut off before the decimal character is translated, so `sep` must differ from that
// character. With "," set, both "1,5" and "1.5" read as 1.5.
double NextFloatItem(std::string& s, char sep, bool& error, double def) {
    s = TrimLeading(s);
    const std::string item = DecimalToPoint(TakeItem(s, sep));
    double v;
    if (!ConvertReal(item, v)) {
        error = true;
        return def;
    }
    return v;
}

std::string FloatToText(double x, int width, int decimals) {
    if (decimals < 0) decimals = 0;
    // Room for a sign, the up to 309 integer digits of a double and the point, besides the
    // decimals.
    std::string buf(static_cast<std::size_t>(decimals) + 330, '\0');
    const auto r =
        std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, decimals);
    buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
    // A value that rounds to zero shows no minus sign.
    if (!buf.empty() && buf[0] == '-' && buf.find_first_not_of("-0.") == std::string::npos)
        buf.erase(0, 1);
    if (width > 0 && static_cast<int>(buf.size()) < width)
        buf.insert(0, static_cast<std::size_t>(width) - buf.size(), ' ');
    // Comes last because the zero test above looks for a point.
    return PointToDecimal(buf);
}

// Pads with blanks first so that the sign can take the leftmost one before the rest become zeros:
// -5 with width 4 goes from "   5" over "-  5" to "-005". With no blank free the text grows
// instead, so -1234 becomes "-1234".
std::string IntToZeroText(int n, int width) {
    // The wider type lets INT_MIN be negated.
    const long long v = n;
    std::string text = std::to_string(v < 0 ? -v : v);
    if (width > 0 && static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    if (n < 0) {
        if (text[0] == ' ')
            text[0] = '-';
        else
            text.insert(0, 1, '-');
    }
    for (int i = 0; i < width && i < static_cast<int>(text.size()); ++i)
        if (text[static_cast<std::size_t>(i)] == ' ') text[static_cast<std::size_t>(i)] = '0';
    return text;
}

std::string PointToDecimal(const std::string& s) {
    std::string out = s;
    const std::size_t p = out.find('.');
    if (p != std::string::npos) out[p] = g_decimalChar;
    return out;
}

// Only the first occurrence changes, so with "," set "1,2,3" becomes "1.2,3", which ConvertReal
// then rejects.
std::string DecimalToPoint(const std::string& s) {
    std::string out = s;
    const std::size_t p = out.find(g_decimalChar);
    if (p != std::string::npos) out[p] = '.';
    return out;
}

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
// NaN gives 0.
long long RoundHalfEven(double x) {
    if (std::isnan(x)) return 0;
    // The bounds lie just inside the range of long long, so the cast below cannot overflow;
    // infinities end here too.
    if (x >= 9.2e18) return LLONG_MAX;
    if (x <= -9.2e18) return LLONG_MIN;
    return static_cast<long long>(std::nearbyint(x));
}

}  // namespace common
