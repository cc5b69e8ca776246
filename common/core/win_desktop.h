// The path of a shell special folder, and keeping a window on the screen.
#pragma once

#include <string>

namespace common {

// The CSIDL number of the user's documents folder, the one special folder the programs ask for.
inline constexpr int CSIDL_PERSONAL = 5;

// The path of the special folder `csidl`, or empty when the platform has none for it.
std::string GetSpecialFolder(int csidl);

// Keeps a window of width x height at (x, y) on a screen of screenWidth x screenHeight:
// a window that would reach past the right or bottom edge is moved to 20 pixels inside it.
// Positions that fit, and negative ones, stay.
void ClampToScreen(int screenWidth, int screenHeight, int& x, int& y, int width, int height);

}  // namespace common
