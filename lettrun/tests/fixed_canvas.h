// A page canvas of fixed metrics for the layout tests: every character is `charWidth` wide
// (a character of the text's code, so UTF-8 sequences count once), and every call is kept.
#pragma once

#include "lettrun/page_layout.h"

#include <string>
#include <vector>

namespace lettrun::testing {

struct DrawnText {
    int page, x, y;
    std::string text;
    Align align;
};

struct DrawnLine {
    int page, x1, y1, x2, y2;
};

class FixedCanvas : public PageCanvas {
public:
    explicit FixedCanvas(int charWidth = 20) : charWidth_(charWidth) {}

    void SetFontHeight(int h) override { fontHeight = h; }
    int MaxCharWidth() override { return charWidth_; }
    int TextWidth(std::string_view text, TextCode code) override;
    void DrawText(int x, int y, std::string_view text, TextCode, Align align) override {
        texts.push_back({page, x, y, std::string(text), align});
    }
    void DrawLine(int x1, int y1, int x2, int y2) override {
        lines.push_back({page, x1, y1, x2, y2});
    }
    void NewPage() override { ++page; }

    // The body texts (left-aligned at x0) in order, without head lines.
    std::vector<DrawnText> Body(int x0) const;

    int page = 1;
    int fontHeight = 0;
    int measured = 0;  // characters measured in all
    std::vector<DrawnText> texts;
    std::vector<DrawnLine> lines;

private:
    int charWidth_;
};

class NoProgress : public ProgressSink {
public:
    void SetProgress(int p) override { values.push_back(p); }
    std::vector<int> values;
};

}  // namespace lettrun::testing
