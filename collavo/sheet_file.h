// The sheet file ("kvd"): paper, orientation and boxes of a sheet in INI form, section
// "Global" and one section "Frame01", "Frame02", ... per box.
#pragma once

#include "collavo/sheet.h"

#include <cstddef>
#include <string>

namespace collavo {

// The largest sheet file read: far more than a sheet of 100,000 boxes takes (about 12 MB).
inline constexpr std::size_t kMaxSheetFileSize = std::size_t{256} * 1024 * 1024;

// What a page can hold: values read from a sheet file are clamped to these, so that no file
// gives a job that an interpreter refuses (paper 1 cm to 10 m; box origins within 10 m of the
// page corner either way; sizes up to 10 m).
inline constexpr double kMinPaperCm = 1.0;
inline constexpr double kMaxPaperCm = 1000.0;
double ClampPaper(double cm);
double ClampOrigin(double cm);
double ClampSize(double cm);

// "Frame" + the box number with at least two digits.
std::string FrameSection(int number);

// A number with a fraction as the sheet file holds it: one decimal, six significant digits
// (exponent form from a million on), with `decimalSeparator`.
std::string SheetNumber(double x, char decimalSeparator);

// Reads such a number with either decimal separator, so a sheet moved between a comma and a
// point locale keeps its values; false for anything else.
bool ParseSheetNumber(const std::string& text, double& x);

// Why the sheet file `fileName` cannot be loaded, in a sentence for the user that names it
// as `shownName`; empty when it can. A file that is not there, is no regular file, cannot be
// read (with the system's reason), is larger than kMaxSheetFileSize, or holds no "[Global]".
std::string SheetFileProblem(const std::string& fileName, const std::string& shownName);

// Saves the sheet into `fileName` as one atomic replace, in time linear in the sheet. An empty
// sheet writes nothing and
// leaves the file as it is. SheetFile := fileName; Modified is cleared once the file is
// written (a refused write raises platform::InOutError and leaves it set).
void SaveSheet(Sheet& sheet, const std::string& fileName, char decimalSeparator);

// Loads the sheet from `fileName`: paper and orientation from the file (the defaults where
// it has none), its boxes replace the sheet's, text items measured again with their own font.
// Paper, origins and sizes are clamped to what a page can hold; a text item's text that is
// not valid UTF-8 is read as Windows-1252.
// A missing or unreadable file gives an empty sheet on the default paper. Modified is left
// as it is.
void LoadSheet(Sheet& sheet, const std::string& fileName, TextMeasure& measure);

}  // namespace collavo
