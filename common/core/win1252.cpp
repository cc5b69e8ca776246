/*
 * Converts text between UTF-8 and Windows-1252 with one table for the bytes 0x80..0x9F; the other
 * bytes equal their code points. Decode does the strict checking of multi-byte sequences, and
 * DecodeUtf8 puts the ASCII case in front of it. Its result 0 means "not UTF-8": Utf8ToWin1252
 * then keeps the byte, while IsValidUtf8 gives up.
 */
#include "common/core/win1252.h"

#include <cstdint>

namespace common {

namespace {

// The characters of 0x80..0x9F; 0 where the byte has none.
constexpr char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char ToByte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    // The 0 of an unassigned byte never matches, because U+0000 has already returned above.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

// Decodes one UTF-8 sequence of two to four bytes at s[i]; its length, or 0 when it is not
// valid UTF-8.
std::size_t Decode(std::string_view s, std::size_t i, char32_t& c) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char lead = b(0);
    std::size_t n;
    char32_t min;
    // 0xC0 and 0xC1 could only start overlong forms, so they fall through to the 0 below, as do
    // stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2, c = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3, c = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4, c = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which would otherwise read past the end of a sequence that is cut
    // off.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 over 0x82 to 0x20AC, the
        // euro sign, which ToByte turns into 0x80.
        c = c << 6 | (b(k) & 0x3F);
    }
    // `min` catches the overlong forms the lead byte cannot show: E0 80 80 decodes to 0, below
    // 0x800.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

char32_t Win1252ToChar(unsigned char b) {
    if (b < 0x80 || b >= 0xA0) return b;
    return kHigh[b - 0x80] != 0 ? kHigh[b - 0x80] : b;
}

std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& c) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    return Decode(s, i, c);
}

std::string Utf8ToWin1252(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        char32_t c = 0;
        // ASCII takes length 0 too, so it shares the branch that copies the byte unchanged.
        const std::size_t n = lead < 0x80 ? 0 : Decode(utf8, i, c);
        if (n == 0) {
            out.push_back(static_cast<char>(lead));
            // Only one byte is passed over, so a valid sequence right behind a stray byte is still
            // decoded.
            ++i;
        } else {
            out.push_back(ToByte(c));
            i += n;
        }
    }
    return out;
}

std::string Win1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char ch : bytes) AppendUtf8(out, Win1252ToChar(static_cast<unsigned char>(ch)));
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t c;
        const std::size_t n = DecodeUtf8(s, i, c);
        // Returning here also keeps the loop from standing still, since i would not advance by 0.
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace common
