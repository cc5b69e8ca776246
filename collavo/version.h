// The version of Collavo, shown in its Info box and by --version.
#pragma once

namespace collavo {

inline constexpr const char* kVersion = "1.22";

}  // namespace collavo
