/*
 * Measures text by counting its characters and picks the body lines out of the recorded draws.
 */
#include "lettrun/tests/fixed_canvas.h"

namespace lettrun::testing {

int FixedCanvas::TextWidth(std::string_view text, TextCode code) {
    const int n = static_cast<int>(CountChars(text, code));
    measured += n;
    return n * charWidth_;
}

std::vector<DrawnText> FixedCanvas::Body(int x0) const {
    std::vector<DrawnText> body;
    for (const DrawnText& t : texts) {
        // Searching from position 0 matches only a prefix, so a body text with "***   " further in
        // is kept.
        if (t.x == x0 && t.align == Align::Left && t.text.rfind("***   ", 0) != 0)
            body.push_back(t);
    }
    return body;
}

}  // namespace lettrun::testing
