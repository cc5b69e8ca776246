// How the bytes of a printed line become characters: Windows-1252 (also after the DOS
// conversion) or UTF-8. Under UTF-8 every byte that is not part of a valid sequence counts as
// one character and is drawn as U+FFFD, so no byte of a document is dropped. So are the
// five bytes of Windows-1252 that are no character, and control characters (below 0x20,
// and 0x7F), which the page layout shows as ^X (ShowControls) before they get here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lettrun {

enum class TextCode { Windows1252, Utf8 };

// The end of the character that starts at byte `i` (< s.size()).
inline std::size_t CharEnd(std::string_view s, std::size_t i, TextCode code);

// Number of characters in `s`.
std::size_t CountChars(std::string_view s, TextCode code);

// True when `s` holds only bytes below 0x80.
bool IsAscii(std::string_view s);
// True when `s` holds only the printable ASCII bytes 0x20..0x7E, which stand for themselves.
bool IsPrintableAscii(std::string_view s);

// Control characters (below 0x20, and 0x7F) as ^X: ESC becomes "^[", DEL "^?". False, and
// `out` untouched, when `s` holds none.
bool ShowControls(std::string_view s, std::string& out);

// Appends `s` as UTF-16 to `out`.
void AppendUtf16(std::u16string& out, std::string_view s, TextCode code);

// The length of the valid UTF-8 sequence at s[i], or 0 when s[i] starts none.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i);

inline std::size_t CharEnd(std::string_view s, std::size_t i, TextCode code) {
    if (code == TextCode::Windows1252 || static_cast<unsigned char>(s[i]) < 0x80) return i + 1;
    const std::size_t n = Utf8SequenceLength(s, i);
    return i + (n == 0 ? 1 : n);
}

}  // namespace lettrun
