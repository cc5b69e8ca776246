// The sheet file ("kvd"): paper, orientation and boxes of a sheet in INI form, section
// "Global" and one section "Frame01", "Frame02", ... per box.
#pragma once

#include "collavo/sheet.h"

#include <string>

namespace collavo {

// "Frame" + the box number with at least two digits.
std::string FrameSection(int number);

// A number with a fraction as the sheet file holds it: one decimal, six significant digits
// (exponent form from a million on), with `decimalSeparator`.
std::string SheetNumber(double x, char decimalSeparator);

// Reads such a number with either decimal separator, so a sheet moved between a comma and a
// point locale keeps its values; false for anything else.
bool ParseSheetNumber(const std::string& text, double& x);

// Saves the sheet into `fileName` as one atomic replace. An empty sheet writes nothing and
// leaves the file as it is. SheetFile := fileName; Modified is cleared once the file is
// written (a refused write raises platform::InOutError and leaves it set).
void SaveSheet(Sheet& sheet, const std::string& fileName, char decimalSeparator);

// Loads the sheet from `fileName`: paper and orientation from the file (the defaults where
// it has none), its boxes replace the sheet's, text items measured again with their own font.
// A missing or unreadable file gives an empty sheet on the default paper. Modified is left
// as it is.
void LoadSheet(Sheet& sheet, const std::string& fileName, TextMeasure& measure);

}  // namespace collavo
