// What Lettrun's main does first, window or batch: broken pipes come back as write errors,
// and the fine WinMath variant (limits from 9.99e-14) is the program's.
#pragma once

#include "common/core/win_math.h"

namespace lettrun {

inline constexpr common::EngVariant kEngVariant = common::EngVariant::Fine;

void StartUp();

}  // namespace lettrun
