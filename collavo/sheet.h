// The sheet of the composer: its boxes (EPS files and one-line text items), the paper it is
// printed on, and the three operations that make or refresh boxes. Plain C++; messages and
// text measuring come in through the two small interfaces below.
#pragma once

#include "common/core/units.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace collavo {

using common::kPointsPerCm;

struct SizeCm {
    double x = 0;
    double y = 0;
};

enum BoxKind : std::uint8_t { bkStandard = 0, bkBoundingBox = 1, bkText = 2 };

// The font of a text item; the font dialog edits the same record.
struct TPSFontRec {
    std::uint16_t FontType = 1;   // 0 Times, 1 Helvetica, 2 Courier, 3 Symbol
    std::uint16_t FontSize = 18;  // points
    std::uint16_t Angle = 0;      // degrees; for the preview only, never saved or printed
    std::uint16_t FontStyle = 0;  // 0 normal, 1 italic, 2 bold, 3 bold italic
    std::uint32_t FontColor = 0;  // 0x00BBGGRR

    bool operator==(const TPSFontRec&) const = default;
};

struct TEPSBox {
    std::string Name;  // EPS box: the full file name; text item: the text (UTF-8)
    std::uint8_t BBox = bkStandard;
    double XOrigin = 0, YOrigin = 0;  // lower-left corner, cm
    double XSize = 0, YSize = 0;      // cm
    TPSFontRec Font;

    // A new box of the standard size at (0, 0), with the default font record.
    static TEPSBox Create(SizeCm standardSize);
    void Assign(const TEPSBox& other) { *this = other; }
    bool IsText() const { return BBox == bkText; }
    bool operator==(const TEPSBox&) const = default;
};

struct TFontType {
    const char* ScreenName;             // the font of the preview
    std::array<const char*, 4> PSName;  // by FontStyle
};

extern const std::array<TFontType, 4> PSFontNames;

// The table entry and PostScript name of a font record. Values outside 0..3 (only a sheet
// file can hold them) are read as 0, so they never index past the table.
const TFontType& FontTypeOf(const TPSFontRec& font);
const char* PSNameOf(const TPSFontRec& font);

// The sheet: what the main window holds of it.
struct Sheet {
    std::vector<TEPSBox> Boxes;  // drawing, printing and file order
    double PaperWidth = 21.0;    // cm, portrait sense
    double PaperHeight = 29.6;
    bool Landscape = false;  // the sheet is the paper turned
    SizeCm StdBoxSize{10.0, 10.0};
    TPSFontRec DefaultFont;
    bool Modified = false;
    std::string LastEpsFile;
    std::string LastText;
    std::string SheetFile;  // the sheet file loaded or saved last; empty for a new sheet

    double SheetWidth() const { return Landscape ? PaperHeight : PaperWidth; }
    double SheetHeight() const { return Landscape ? PaperWidth : PaperHeight; }
};

// Measures one line of text in a screen font: the width (without "^" and "_", which only
// shift what follows) and the height, both in cm, for a character height of `heightCm`.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual SizeCm Measure(const std::string& screenName, double heightCm, int style,
                           const std::string& text) = 0;
};

// Where the sheet's operations report a problem with a file: an error box in the window,
// stderr in a batch run.
class SheetMessages {
public:
    virtual ~SheetMessages() = default;
    virtual void ShowError(const std::string& message) = 0;
};

// The characters of a text item that the job prints, as UTF-8 for the screen: what Windows-1252
// has no byte for is "?", control characters print nothing, and a Symbol text keeps its bytes
// as the font's own codes (as Latin-1 characters, which a symbol font maps to its symbols). The
// view draws and measures this, so that preview and print show the same characters.
std::string PrintedText(const TEPSBox& box);

// Sets the size of a text item from its printed text and font.
void MeasureTextItem(TEPSBox& box, TextMeasure& measure);

// Inserts the EPS file `fileName` (chosen by the user): a new box of the standard size, its
// bounding box read from the file. Returns the new box's index, or -1 when the file cannot be
// opened or holds no PostScript (after its message; the sheet then stays as it was).
// LastEpsFile becomes `fileName` in either case.
int InsertEpsFile(Sheet& sheet, const std::string& fileName, SheetMessages& messages);

// Inserts a text item in the default font (angle 0) and measures it. Returns its index.
int InsertTextItem(Sheet& sheet, const std::string& text, TextMeasure& measure);

// "Aktualisieren": reads the bounding box of every EPS box again, from the last to the first;
// a box whose file is gone or holds no PostScript is removed after its message. Boxes keep
// their places; Modified is left alone. `movingIndex` (the box being placed, or -1) is kept
// pointing at the same box, or becomes -1 when that box was removed.
void RefreshBoxes(Sheet& sheet, SheetMessages& messages, int* movingIndex = nullptr);

// Removes the box at `index` and keeps `movingIndex` pointing at the same box (or -1).
void RemoveBox(Sheet& sheet, int index, int* movingIndex = nullptr);

}  // namespace collavo
