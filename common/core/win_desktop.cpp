/*
 * Corrects x and y independently, so a window can move on one axis alone.
 */
#include "common/core/win_desktop.h"

namespace common {

void ClampToScreen(int screenWidth, int screenHeight, int& x, int& y, int width, int height) {
    if (x + width > screenWidth) x = screenWidth - width - 20;
    if (y + height > screenHeight) y = screenHeight - height - 20;
}

}  // namespace common
