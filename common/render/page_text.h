// The text device's output (TextArguments) read back: each page's characters with their
// boxes in points on the page.
#pragma once

#include "common/render/interpreter_args.h"

#include <string>
#include <string_view>
#include <vector>

namespace common::render {

// Points from the page's top left corner, x to the right and y downwards: the corner the
// shown image starts at, in the direction its rows go.
struct TextBox {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

struct PageChar {
    char32_t code = 0;
    // The glyph's cell: its advance along the baseline, from the font size's ascent above the
    // baseline to its descent below (the device gives the baseline only).
    TextBox box;
    double size = 0;  // the font size in points
};

struct PageText {
    std::vector<PageChar> chars;  // in the order the document drew them
};

// The share of the font size above the baseline and below it that a character's box takes:
// the ascenders and descenders of the common text faces lie within.
inline constexpr double kAscent = 0.8;
inline constexpr double kDescent = 0.22;

// One PageText for each <page> element of `output`, a page being drawn unfinished at the end
// left out. Coordinates are in dots of `resolution` per inch. The character texts are XML
// escaped (&lt; &#xe9;); an entity the device never writes and bytes that are no UTF-8 are
// taken as they stand (the bytes as Windows-1252), so that nothing is lost.
std::vector<PageText> ParsePageText(std::string_view output, int resolution = kTextResolution);

// The device's output of a whole document cut into pages as it arrives.
class PageTextSplitter {
public:
    void Feed(std::string_view bytes);
    // The next whole page's element, "<page>" to "</page>".
    bool Next(std::string& page);

private:
    std::string buffer_;
    std::size_t start_ = 0;    // of the page to come
    std::size_t scanned_ = 0;  // holds no page end before this
};

}  // namespace common::render
