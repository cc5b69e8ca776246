/*
 * Fits the system locale's decimal point into one char, held in a static that is set up once even
 * when threads call together.
 */
#include "platform/system_locale.h"

#include <QLocale>

namespace platform {

char SystemDecimalSeparator() {
    static const char separator = [] {
        const QString point = QLocale::system().decimalPoint();
        // Leaves out the space, control characters and DEL.
        if (point.size() == 1 && point.at(0).unicode() > 32 && point.at(0).unicode() < 127)
            return static_cast<char>(point.at(0).unicode());
        return '.';
    }();
    return separator;
}

}  // namespace platform
