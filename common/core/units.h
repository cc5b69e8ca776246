// The unit of the printed page: centimetres and PostScript points.
#pragma once

namespace common {

// Centimetres and PostScript points are converted with this factor everywhere, both ways (the
// programs' own rounded 72 / 2.54).
inline constexpr double kPointsPerCm = 28.35;

}  // namespace common
