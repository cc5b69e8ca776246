// The plain ScaleEng, FloatToEng and FloatToSI of a program: the routines of the variant its
// main chose at start-up.
#include "common/core/win_math.h"

#include "platform/system_locale.h"

#include <optional>
#include <stdexcept>

namespace common {

namespace {
std::optional<EngVariant> g_programVariant;
}  // namespace

void SetProgramEngVariant(EngVariant variant) {
    g_programVariant = variant;
}

EngVariant ProgramEngVariant() {
    if (!g_programVariant)
        throw std::logic_error("no WinMath variant chosen (SetProgramEngVariant at start-up)");
    return *g_programVariant;
}

bool ProgramEngVariantChosen() {
    return g_programVariant.has_value();
}

void ScaleEng(double& x, double& factor, int& index) {
    ScaleEng(ProgramEngVariant(), x, factor, index);
}

std::string FloatToEng(char decChar, int digits, double x) {
    return FloatToEng(ProgramEngVariant(), decChar, digits, x);
}

std::string FloatToSI(int width, int decimals, const std::string& unit, double x) {
    return FloatToSI(ProgramEngVariant(), width, decimals, unit, x,
                     platform::SystemDecimalSeparator());
}

}  // namespace common
