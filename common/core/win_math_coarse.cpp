// The program's WinMath variant: limits from 1e-13, integer digits counted from 1.
#include "common/core/win_math.h"

#include "platform/system_locale.h"

namespace common {

const EngVariant ProgramEngVariant = EngVariant::Coarse;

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
