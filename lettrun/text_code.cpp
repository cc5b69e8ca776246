/*
 * Splits bytes into characters for counting, and turns them into UTF-16 for drawing. UTF-8
 * decoding is left to common::DecodeUtf8, whose result 0 marks an invalid byte; callers then step
 * on by one byte, so their loops always advance.
 */
#include "lettrun/text_code.h"

#include "common/core/win1252.h"

namespace lettrun {

std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    char32_t c;
    return common::DecodeUtf8(s, i, c);
}

std::size_t CountChars(std::string_view s, TextCode code) {
    if (code == TextCode::Windows1252) return s.size();
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i = CharEnd(s, i, code)) ++n;
    return n;
}

bool IsAscii(std::string_view s) {
    // Gathers the bits of all bytes; a single byte with its top bit set lifts the result to 0x80
    // or more. Empty text counts as ASCII.
    unsigned char all = 0;
    for (const char c : s) all |= static_cast<unsigned char>(c);
    return all < 0x80;
}

bool IsPrintableAscii(std::string_view s) {
    bool ok = true;
    for (const char c : s) ok &= c >= 0x20 && c < 0x7F;
    return ok;
}

bool ShowControls(std::string_view s, std::string& out) {
    // Where char is signed, bytes from 0x80 up are negative; without `c >= 0` they would pass as
    // controls.
    const auto isControl = [](char c) { return (c >= 0 && c < 0x20) || c == 0x7F; };
    std::size_t i = 0;
    while (i < s.size() && !isControl(s[i])) ++i;
    if (i == s.size()) return false;
    std::string shown(s.substr(0, i));
    for (; i < s.size(); ++i) {
        if (isControl(s[i])) {
            shown += '^';
            // Flipping bit 0x40 gives the letter: 0x1B becomes 0x5B "[", 0x7F becomes 0x3F "?".
            shown += static_cast<char>(s[i] ^ 0x40);
        } else {
            shown += s[i];
        }
    }
    out = std::move(shown);
    return true;
}

void AppendUtf16(std::u16string& out, std::string_view s, TextCode code) {
    // Enough for any input, since no character takes more UTF-16 units than it has bytes.
    out.reserve(out.size() + s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t c = b;
        std::size_t n = 1;
        if (b < 0x20 || b == 0x7F) {
            c = 0xFFFD;  // would print as nothing (the layout shows them as ^X before)
        } else if (b >= 0x80) {
            if (code == TextCode::Windows1252) {
                c = common::Win1252ToChar(b);
                if (c < 0xA0) c = 0xFFFD;  // the five bytes that are no character
            } else if ((n = common::DecodeUtf8(s, i, c)) == 0) {
                c = 0xFFFD;  // one replacement character for every invalid byte
                n = 1;
            }
        }
        if (c >= 0x10000) {
            // Surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += n;
    }
}

}  // namespace lettrun
