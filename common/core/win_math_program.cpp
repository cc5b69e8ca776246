// The plain ScaleEng, FloatToEng and FloatToSI of a program: the routines of its WinMath
// variant. Compiled once per variant (SUITE_ENG_VARIANT is Fine or Coarse); a program links
// the library of the variant it uses.
#include "common/core/win_math.h"

#include "platform/system_locale.h"

namespace common {

const EngVariant ProgramEngVariant = EngVariant::SUITE_ENG_VARIANT;

void ScaleEng(double& x, double& factor, int& index) {
    ScaleEng(ProgramEngVariant, x, factor, index);
}

std::string FloatToEng(char decChar, int digits, double x) {
    return FloatToEng(ProgramEngVariant, decChar, digits, x);
}

std::string FloatToSI(int width, int decimals, const std::string& unit, double x) {
    return FloatToSI(ProgramEngVariant, width, decimals, unit, x,
                     platform::SystemDecimalSeparator());
}

}  // namespace common
