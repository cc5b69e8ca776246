#include "vellumor/text_search.h"

#include "common/core/win1252.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vellumor {

using common::render::PageChar;
using common::render::PageText;
using common::render::TextBox;

namespace {

bool IsBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == 0xA0 || c == '\n' || c == '\r' || c == 0x2002 ||
           c == 0x2003 || c == 0x2009;
}

// Blanks in a run become one blank; the case folded unless asked to keep it.
std::u32string Normalised(std::u32string_view text, bool matchCase, std::vector<int>* keep) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (IsBlank(c)) {
            if (!out.empty() && out.back() == ' ') continue;
            c = ' ';
        } else if (!matchCase) {
            c = FoldCase(c);
        }
        out.push_back(c);
        if (keep) keep->push_back(static_cast<int>(i));
    }
    return out;
}

double Middle(const PageChar& c) {
    return (c.box.top + c.box.bottom) / 2;
}

}  // namespace

char32_t FoldCase(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    // Latin Extended-A: pairs of capital and small, the capital first, with two runs the
    // other way round.
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddCapitals) return (c % 2 == 1) ? c + 1 : c;
        if (c == 0x178) return 0xFF;
        return (c % 2 == 0) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;  // Greek
    if (c == 0x3C2) return 0x3C3;                               // final sigma
    if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

FindQuery QueryOf(std::string_view utf8, bool matchCase) {
    std::u32string text;
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = 0;
        const std::size_t length = common::DecodeUtf8(utf8, i, c);
        if (length == 0) {
            text.push_back(common::Win1252ToChar(static_cast<unsigned char>(utf8[i])));
            ++i;
        } else {
            text.push_back(c);
            i += length;
        }
    }
    return FindQuery{Normalised(text, true, nullptr), matchCase};
}

std::vector<TextLine> LinesOf(const PageText& page) {
    const std::vector<PageChar>& chars = page.chars;
    std::vector<int> order(chars.size());
    std::iota(order.begin(), order.end(), 0);
    // Top to bottom by the middle of the characters, then each line left to right: a line
    // goes on while the next middle lies within a third of the font size of the one before
    // (superscripts and a baseline that wanders by a dot stay on their line; lines are a
    // font size apart or more).
    // Producers mostly draw in reading order already: no sorting then.
    const auto byMiddle = [&](int a, int b) { return Middle(chars[a]) < Middle(chars[b]); };
    if (!std::is_sorted(order.begin(), order.end(), byMiddle))
        std::stable_sort(order.begin(), order.end(), byMiddle);
    std::vector<TextLine> lines;
    std::size_t start = 0;
    while (start < order.size()) {
        std::size_t end = start + 1;
        while (end < order.size()) {
            const PageChar& before = chars[order[end - 1]];
            const PageChar& next = chars[order[end]];
            if (Middle(next) - Middle(before) > std::max(before.size, next.size) / 3) break;
            ++end;
        }
        const auto first = order.begin() + static_cast<std::ptrdiff_t>(start);
        const auto last = order.begin() + static_cast<std::ptrdiff_t>(end);
        const auto byLeft = [&](int a, int b) { return chars[a].box.left < chars[b].box.left; };
        if (!std::is_sorted(first, last, byLeft)) std::stable_sort(first, last, byLeft);
        TextLine line;
        const PageChar* previous = nullptr;
        for (std::size_t k = start; k < end; ++k) {
            const PageChar& c = chars[order[k]];
            // Words the document places apart without a blank between them.
            if (previous && !IsBlank(previous->code) && !IsBlank(c.code) &&
                c.box.left - previous->box.right > std::min(previous->size, c.size) * 0.2) {
                line.text.push_back(' ');
                line.chars.push_back(-1);
            }
            line.text.push_back(c.code);
            line.chars.push_back(order[k]);
            previous = &c;
        }
        lines.push_back(std::move(line));
        start = end;
    }
    return lines;
}

std::vector<TextBox> FindInPage(const PageText& page, const FindQuery& query) {
    std::vector<TextBox> hits;
    if (query.text.empty()) return hits;
    const std::u32string wanted =
        query.matchCase ? query.text : Normalised(query.text, false, nullptr);
    for (const TextLine& line : LinesOf(page)) {
        std::vector<int> keep;  // the line's index of each character of `text`
        const std::u32string text = Normalised(line.text, query.matchCase, &keep);
        std::size_t at = 0;
        while ((at = text.find(wanted, at)) != std::u32string::npos) {
            TextBox box;
            bool any = false;
            for (std::size_t k = at; k < at + wanted.size(); ++k) {
                const int index = line.chars[static_cast<std::size_t>(keep[k])];
                if (index < 0) continue;
                const TextBox& b = page.chars[static_cast<std::size_t>(index)].box;
                if (!any) {
                    box = b;
                    any = true;
                } else {
                    box.left = std::min(box.left, b.left);
                    box.top = std::min(box.top, b.top);
                    box.right = std::max(box.right, b.right);
                    box.bottom = std::max(box.bottom, b.bottom);
                }
            }
            if (any) hits.push_back(box);
            at += wanted.size();
        }
    }
    return hits;
}

}  // namespace vellumor
