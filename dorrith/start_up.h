// What Dorrith's main does first, window or batch: broken pipes of a printer program come
// back as write errors, and the coarse WinMath variant is the program's.
#pragma once

#include "common/core/win_math.h"

namespace dorrith {

inline constexpr common::EngVariant kEngVariant = common::EngVariant::Coarse;

void StartUp();

}  // namespace dorrith
