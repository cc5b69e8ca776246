/*
 * Makes, measures, refreshes and removes the boxes of a Sheet, and turns font records into screen
 * and PostScript names. An insertion finishes its box before appending it, so a failed EPS file
 * leaves the list untouched. Boxes are known by their index, which shifts on removal; RemoveBox
 * therefore corrects the caller's moving index. Insertions set Modified, while removing and
 * refreshing leave that to the caller.
 */
#include "collavo/sheet.h"

#include "collavo/eps_file.h"
#include "common/core/win1252.h"

namespace collavo {

// Rows are indexed by FontType and names by FontStyle, and both numbers are saved in files, so the
// order must not change. Symbol repeats its one name to keep each style index valid.
const std::array<TFontType, 4> PSFontNames = {{
    {"Times New Roman", {"Times-Roman", "Times-Italic", "Times-Bold", "Times-BoldItalic"}},
    {"Arial", {"Helvetica", "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique"}},
    {"Courier New", {"Courier", "Courier-Oblique", "Courier-Bold", "Courier-BoldOblique"}},
    {"Symbol", {"Symbol", "Symbol", "Symbol", "Symbol"}},
}};

TEPSBox TEPSBox::Create(SizeCm standardSize) {
    TEPSBox box;
    box.XSize = standardSize.x;
    box.YSize = standardSize.y;
    return box;
}

const TFontType& FontTypeOf(const TPSFontRec& font) {
    return PSFontNames[font.FontType < PSFontNames.size() ? font.FontType : 0];
}

// Type 1 with style 3 gives "Helvetica-BoldOblique"; type 9 with style 2 falls back to row 0 and
// gives "Times-Bold".
const char* PSNameOf(const TPSFontRec& font) {
    return FontTypeOf(font).PSName[font.FontStyle < 4 ? font.FontStyle : 0];
}

std::string PrintedText(const TEPSBox& box) {
    // The std::string makes this compare the characters, not two pointers.
    const bool symbol = FontTypeOf(box.Font).PSName[0] == std::string("Symbol");
    std::string shown;
    // Going through the bytes limits the text to what the job can print. A euro sign becomes byte
    // 0x80: an ordinary font shows it, a Symbol text drops it.
    for (const char ch : common::Utf8ToWin1252(box.Name)) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7F) continue;  // no glyph in either encoding
        if (!symbol) {
            const char32_t c = common::Win1252ToChar(b);
            if (c >= 0x80 && c < 0xA0) continue;  // the five bytes without a character
            common::AppendUtf8(shown, c);
        } else if (b < 0x80 || b >= 0xA0) {  // 0x80..0x9F: no glyph in Symbol's encoding
            // The font's own codes: the screen's symbol font maps them as the printer's does.
            common::AppendUtf8(shown, b);
        }
    }
    return shown;
}

void MeasureTextItem(TEPSBox& box, TextMeasure& measure) {
    const int style = box.Font.FontStyle < 4 ? box.Font.FontStyle : 0;
    // Points to centimetres: 18 / 72 * 2.54 = 0.635 cm.
    const SizeCm size = measure.Measure(FontTypeOf(box.Font).ScreenName,
                                        box.Font.FontSize / 72.0 * 2.54, style, PrintedText(box));
    box.XSize = size.x;
    box.YSize = size.y;
}

int InsertEpsFile(Sheet& sheet, const std::string& fileName, SheetMessages& messages) {
    sheet.LastEpsFile = fileName;
    TEPSBox box = TEPSBox::Create(sheet.StdBoxSize);
    // Preset with the box's standard values, which stay where the header reader changes nothing.
    SizeCm size{box.XSize, box.YSize};
    SizeCm origin{box.XOrigin, box.YOrigin};
    if (!ReadEpsHeader(fileName, box.BBox, size, origin, messages)) return -1;
    box.XSize = size.x;
    box.YSize = size.y;
    box.XOrigin = origin.x;
    box.YOrigin = origin.y;
    box.Name = fileName;
    sheet.Boxes.push_back(std::move(box));
    sheet.Modified = true;
    return static_cast<int>(sheet.Boxes.size()) - 1;
}

int InsertTextItem(Sheet& sheet, const std::string& text, TextMeasure& measure) {
    sheet.LastText = text;
    TEPSBox box = TEPSBox::Create(sheet.StdBoxSize);
    box.Font = sheet.DefaultFont;
    // The default font may carry a preview angle; a new item starts level.
    box.Font.Angle = 0;
    box.Name = text;
    box.BBox = bkText;
    MeasureTextItem(box, measure);
    sheet.Boxes.push_back(std::move(box));
    sheet.Modified = true;
    return static_cast<int>(sheet.Boxes.size()) - 1;
}

void RemoveBox(Sheet& sheet, int index, int* movingIndex) {
    if (index < 0 || index >= static_cast<int>(sheet.Boxes.size())) return;
    sheet.Boxes.erase(sheet.Boxes.begin() + index);
    if (movingIndex && *movingIndex >= 0) {
        // `index` is a copy, so a caller may pass its moving index for both arguments. Otherwise,
        // removing box 2 turns a moving index of 5 into 4 and leaves 1 alone.
        if (*movingIndex == index) {
            *movingIndex = -1;
        } else if (*movingIndex > index) {
            --*movingIndex;
        }
    }
}

void RefreshBoxes(Sheet& sheet, SheetMessages& messages, int* movingIndex) {
    // Backwards, because a removal shifts just the boxes already visited.
    for (int i = static_cast<int>(sheet.Boxes.size()) - 1; i >= 0; --i) {
        TEPSBox& box = sheet.Boxes[static_cast<std::size_t>(i)];
        if (box.IsText()) continue;
        SizeCm size{box.XSize, box.YSize};
        // Takes the origin from the header and is dropped, so the box stays where the user put it.
        SizeCm scratch;
        std::uint8_t kind = box.BBox;
        if (!ReadEpsHeader(box.Name, kind, size, scratch, messages)) {
            // `box` refers into the vector and is no longer valid after this.
            RemoveBox(sheet, i, movingIndex);
            continue;
        }
        box.BBox = kind;
        box.XSize = size.x;
        box.YSize = size.y;
    }
}

}  // namespace collavo
