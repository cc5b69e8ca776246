// The composer's settings: collavo.INI in the user's documents folder, read once when the
// window is made and written once, in one replace of the file, when it goes.
#pragma once

#include "collavo/sheet.h"

#include <string>

namespace collavo {

struct CollavoSettings {
    // "Config"
    std::string WorkDir;  // default: the documents folder
    std::string Filter = "EPS-Dateien|*.eps";
    int Printer = 3;  // 1..4 LPT1..LPT4, 0 the print file
    std::string PrintFile = "KVD.PS";
    bool Landscape = false;
    double PaperHeight = 29.6;  // cm
    double PaperWidth = 21.0;   // cm
    int GridWidth = 5;          // mm
    // "Form": position and client size in pixels, state 0 normal, 1 minimised, 2 maximised
    int Left = 0, Top = 0, Width = 500, Height = 400, State = 0;
    // "Font": the font of new text items
    TPSFontRec Font;
};

// <personal folder>/<program name without directory and extension>.INI; the name is fixed
// before WorkDir is read, so the file stays there whatever WorkDir says.
std::string SettingsFileName(const std::string& personalFolder, const std::string& programName);

// Missing or unreadable values give the defaults; `personalFolder` is WorkDir's default. A
// grid width outside 1..25 mm (the grid dialog's range) gives 5: a width of 0 would leave
// nothing to snap to.
CollavoSettings ReadSettings(const std::string& fileName, const std::string& personalFolder);

// Writes every key of "Config", "Form" and "Font" in that order. Numbers with a fraction get
// one decimal and the user's decimal separator, as in the sheet files.
void WriteSettings(const std::string& fileName, const CollavoSettings& settings);

// Real numbers of the composer's files: fixed-point with one decimal, 6 significant digits,
// the user's decimal separator; reading takes the same form back, anything else gives `def`.
std::string FloatValueText(double value);
double ParseFloatValue(const std::string& text, double def);

}  // namespace collavo
