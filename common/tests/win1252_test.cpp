#include "common/core/win1252.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(Utf8ToWin1252, MapsWhatTheCodePageHasAndMarksTheRest) {
    struct Case {
        std::string utf8, win;
    };
    const Case cases[] = {
        {"Abb. 1", "Abb. 1"},
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         "Gr\xF6\xDF"
         "e"},  // öß
        {"\xE2\x82\xAC 5 \xE2\x80\x93 \xE2\x80\x9Ex\xE2\x80\x9C", "\x80 5 \x96 \x84x\x93"},
        {"\xC5\xB8\xC5\xBE", "\x9F\x9E"},      // Ÿž
        {"\xCE\xB1 \xF0\x9F\x98\x80", "? ?"},  // α and an emoji: no byte
        {"\xC2\x81", "?"},                     // U+0081: 0x81 is unassigned
        {"caf\xE9", "caf\xE9"},                // already Windows-1252
        {"\xE2\x82", "\xE2\x82"},              // cut-off sequence: kept bytes
        {"\xC0\xAF", "\xC0\xAF"},              // overlong form: not UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToWin1252(c.utf8), c.win) << c.utf8;
}

}  // namespace
}  // namespace common
