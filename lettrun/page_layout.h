// The page layout of a text file: lines read through the line reader, tabs expanded, DOS
// characters converted, long lines broken at blanks with their indent kept, form feeds, and
// the three page layouts. Everything is drawn on a PageCanvas in units of 0.1 mm, so the
// layout runs the same on a printer and on a canvas of fixed metrics in the tests.
#pragma once

#include "common/core/buf_file.h"
#include "lettrun/text_code.h"

#include <string>
#include <string_view>

namespace lettrun {

enum class Align { Left, Center, Right };

// One printer document, in 0.1 mm: origin at the top-left corner of the printable area,
// y counted downwards. Text is drawn with the top of its cell at y; x is its left edge,
// its centre or its right edge, as `align` says.
class PageCanvas {
public:
    virtual ~PageCanvas() = default;

    // The chosen font, with its cell height (ascent + descent) set to `cellHeight`.
    virtual void SetFontHeight(int cellHeight) = 0;
    // No single character of the current font is wider than this.
    virtual int MaxCharWidth() = 0;
    virtual int TextWidth(std::string_view text, TextCode code) = 0;
    virtual void DrawText(int x, int y, std::string_view text, TextCode code, Align align) = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void NewPage() = 0;
};

// Told the progress through the file (0..100) after every line read.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void SetProgress(int percent) = 0;
};

// Charset values of the settings: the items of the "Umlaute" group.
inline constexpr int kCharsetWindows = 0;
inline constexpr int kCharsetDos = 1;
inline constexpr int kCharsetUtf8 = 2;

struct Margins {
    double left = 2.0, top = 1.5, right = 1.0, bottom = 1.5;  // cm
};

struct LayoutOptions {
    int layout = 0;  // 0 no head line, 1 head line, 2 page number only
    int charset = kCharsetWindows;
    int tabWidth = 8;                              // below 1 counts as 1
    int fontSize = 10;                             // points
    double factor = 1.0;                           // line spacing
    Margins margins;                               // already corrected by the paper feed
    double paperWidth = 20.0, paperHeight = 28.7;  // printable area, cm
    std::string name;                              // full path of the file, for the head line
    std::string date;  // the day's date in the user's short form, for the head line
};

// The page geometry in 0.1 mm.
struct PageGeometry {
    int x0 = 0;      // left edge
    int width = 0;   // text width W
    int top = 0;     // T
    int bottom = 0;  // B: a line whose top lies below starts a new page
    int fontHeight = 0;
    int lineAdvance = 0;  // L
    int headAdvance = 0;
};

PageGeometry ComputeGeometry(const LayoutOptions& options);

// The margins a print uses: the stored ones shifted by the paper feed F along the direction
// the paper runs through the printer (portrait: top - F, bottom + F; landscape: right - F,
// left + F).
Margins FeedCorrected(Margins m, double feed, int orientation);

// Tabs become blanks up to the next multiple of `tabWidth` (columns from 0, counted in
// characters of `code`).
std::string ExpandTabs(std::string_view line, int tabWidth, TextCode code);
void ExpandTabs(std::string_view line, int tabWidth, TextCode code, std::string& out);

// The word cutter of the line breaking: from `pos` over a word, then over the blanks, CRs
// and LFs behind it; returns that text and leaves `pos` after it. Empty at the end.
std::string NextWord(const std::string& s, std::size_t& pos);

struct PrintStats {
    int pages = 0;
    long long lines = 0;  // lines drawn (pieces of broken lines count one each)
};

// Prints the open file `f` as the body of the current document on `canvas`.
PrintStats PrintTextFile(common::TBufFile& f, const LayoutOptions& options, PageCanvas& canvas,
                         ProgressSink& progress);

}  // namespace lettrun
