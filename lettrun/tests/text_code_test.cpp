/*
 * Checks the text code functions at their edges: malformed UTF-8, bytes without a character, and
 * control characters. Counting and conversion run on the same table, so both must split invalid
 * input at the same places.
 */
#include "lettrun/text_code.h"

#include <gtest/gtest.h>

namespace lettrun {
namespace {

TEST(TextCode, Utf8CharactersAndInvalidBytes) {
    struct Case {
        std::string bytes;
        std::size_t chars;
        std::u16string utf16;
    };
    // An invalid sequence is not swallowed whole: the surrogate's three bytes count as three
    // characters, and in the last row the two stray bytes leave the "z" intact.
    const Case cases[] = {
        {"abc", 3, u"abc"},
        {"\xC3\xA4x", 2, u"\u00E4x"},
        {"\xE2\x82\xAC", 1, u"\u20AC"},
        {"\xF0\x9F\x98\x80", 1, u"\U0001F600"},
        {"\xC3", 1, u"\uFFFD"},                                // cut off at the end
        {"\x80\xBF", 2, u"\uFFFD\uFFFD"},                      // stray continuation bytes
        {"\xC0\xAF", 2, u"\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", 3, u"\uFFFD\uFFFD\uFFFD"},            // surrogate
        {"\xF4\x90\x80\x80", 4, u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xE2\x82z", 3, u"\uFFFD\uFFFDz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(CountChars(c.bytes, TextCode::Utf8), c.chars);
        std::u16string out;
        AppendUtf16(out, c.bytes, TextCode::Utf8);
        EXPECT_EQ(out, c.utf16);
    }
}

TEST(TextCode, EveryByteIsDrawnAsSomething) {
    std::u16string out;
    AppendUtf16(out, "\x80\x81\x9F\xE4\xA7", TextCode::Windows1252);
    EXPECT_EQ(out, u"\u20AC\uFFFD\u0178\u00E4\u00A7");
    // Filled beforehand so that a write to `out` would show when there is no control character to
    // replace.
    std::string shown = "unchanged";
    EXPECT_FALSE(ShowControls("plain \xE4", shown));
    EXPECT_EQ(shown, "unchanged");
    EXPECT_TRUE(ShowControls("a\x01\x1B[1m\x7F", shown));
    EXPECT_EQ(shown, "a^A^[[1m^?");
    EXPECT_TRUE(IsPrintableAscii("Zeile 1 ~"));
    EXPECT_FALSE(IsPrintableAscii("a\x1B"));
    EXPECT_FALSE(IsPrintableAscii("\xE4"));
    // The same two bytes are one character under UTF-8.
    EXPECT_EQ(CountChars("\xC3\xA4", TextCode::Windows1252), 2u);
}

}  // namespace
}  // namespace lettrun
