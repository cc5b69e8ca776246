// The version of Lettrun, shown in its Info box and by --version.
#pragma once

namespace lettrun {

inline constexpr const char* kVersion = "1.23";

}  // namespace lettrun
