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
    unsigned char all = 0;
    for (const char c : s) all |= static_cast<unsigned char>(c);
    return all < 0x80;
}

void AppendUtf16(std::u16string& out, std::string_view s, TextCode code) {
    out.reserve(out.size() + s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t c = b;
        std::size_t n = 1;
        if (b >= 0x80) {
            if (code == TextCode::Windows1252) {
                c = common::Win1252ToChar(b);
            } else if ((n = common::DecodeUtf8(s, i, c)) == 0) {
                c = 0xFFFD;  // one replacement character for every invalid byte
                n = 1;
            }
        }
        if (c >= 0x10000) {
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
