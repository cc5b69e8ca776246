// Small real-number routines and the two formatters that scale a value by a power of 1000:
// with an exponent ("1.23E3") for the number field, with an SI prefix ("1.50 kHz") for axes.
#pragma once

#include <string>

namespace common {

// The programs' copies differ in the lower range limits of ScaleEng and in how FloatToEng
// counts integer digits. Fine: limits 9.99e-14 ... 0.0999, counting from 0.99999 (the text
// printer); Coarse: limits 1e-13 ... 0.1, counting from 1 (the PostScript printer and the
// sheet composer).
enum class EngVariant { Fine, Coarse };

// "fpn\xB5m kMGT", indexed by ScaleEng's range index - 1 (\xB5 is the Windows-1252 micro sign).
inline constexpr char EngPrefixes[] = "fpn\xB5m kMGT";

double ModReal(double x, double y);  // x - y * trunc(x / y); y = 0 raises std::domain_error
// Both raise std::domain_error for x <= 0, where the logarithm is undefined, instead of
// handing NaN or infinity on to a caller that draws with it.
double Log10(double x);
double PowerReal(double x, double y);  // e^(y ln x)

// Index 1..10 of |x| in the range table (6 outside 1e-15 ... 1e15, zero included), its factor,
// and x multiplied by the factor.
void ScaleEng(EngVariant variant, double& x, double& factor, int& index);
std::string FloatToEng(EngVariant variant, char decChar, int digits, double x);
std::string FloatToSI(EngVariant variant, int width, int decimals, const std::string& unit,
                      double x, char decChar);

// The fixed format, the one routine behind the number field's ffFixed and ffNumber and
// behind FloatToSI: x first rounded to `precision` significant digits, then written with
// exactly `decimals` decimals (that second rounding halves away from zero, so 1.005 with 6
// digits and 2 decimals is 1.01); exponent form ("1.23457E+10") when the integer part has
// more than `precision` digits.
std::string FormatFixed(double x, int precision, int decimals, char decChar);

// The program's own variant, chosen once at start-up by the program's main (the text
// printer Fine, the PostScript printer and the sheet composer Coarse). The plain routines
// below use it; ProgramEngVariant raises std::logic_error while none has been chosen, so
// a forgotten choice shows at once instead of some default slipping through.
void SetProgramEngVariant(EngVariant variant);
EngVariant ProgramEngVariant();
bool ProgramEngVariantChosen();
void ScaleEng(double& x, double& factor, int& index);
std::string FloatToEng(char decChar, int digits, double x);
// With the decimal separator of the user's locale.
std::string FloatToSI(int width, int decimals, const std::string& unit, double x);

}  // namespace common
