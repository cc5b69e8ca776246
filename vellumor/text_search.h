// Finding a text among a page's characters: the characters joined into lines by their
// position on the page, a blank put where a gap parts two words, compared without case unless
// asked for.
#pragma once

#include "common/render/page_text.h"

#include <string>
#include <string_view>
#include <vector>

namespace vellumor {

struct FindQuery {
    std::u32string text;  // blanks in a run count as one; empty finds nothing
    bool matchCase = false;
};

// The query of a text the user typed (UTF-8; a byte that is no UTF-8 as Windows-1252).
FindQuery QueryOf(std::string_view utf8, bool matchCase);

// The lower case of `c` for comparing without case: the Latin, Greek and Cyrillic letters.
char32_t FoldCase(char32_t c);

// One line of a page as it reads: its characters left to right and, for each, the index of
// its PageChar, or -1 for a blank put in a gap between words.
struct TextLine {
    std::u32string text;
    std::vector<int> chars;
};

std::vector<TextLine> LinesOf(const common::render::PageText& page);

// Each hit of `query` on the page, in reading order: the box around its characters (points,
// the page's coordinates). A hit lies within one line.
std::vector<common::render::TextBox> FindInPage(const common::render::PageText& page,
                                                const FindQuery& query);

}  // namespace vellumor
