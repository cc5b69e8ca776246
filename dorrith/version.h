// The version of Dorrith, shown in its Info box and by --version.
#pragma once

namespace dorrith {

inline constexpr const char* kVersion = "2.11";

}  // namespace dorrith
