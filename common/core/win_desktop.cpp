#include "common/core/win_desktop.h"

#include "platform/special_folder.h"

namespace common {

std::string GetSpecialFolder(int csidl) {
    return platform::SpecialFolderPath(csidl);
}

void ClampToScreen(int screenWidth, int screenHeight, int& x, int& y, int width, int height) {
    if (x + width > screenWidth) x = screenWidth - width - 20;
    if (y + height > screenHeight) y = screenHeight - height - 20;
}

}  // namespace common
