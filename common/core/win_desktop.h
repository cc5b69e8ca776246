// Keeping a window on the screen.
#pragma once

namespace common {

// Keeps a window of width x height at (x, y) on a screen of screenWidth x screenHeight:
// a window that would reach past the right or bottom edge is moved to 20 pixels inside it.
// Positions that fit, and negative ones, stay.
void ClampToScreen(int screenWidth, int screenHeight, int& x, int& y, int width, int height);

}  // namespace common
