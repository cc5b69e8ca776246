// Prints the decimal separator that platform::SystemDecimalSeparator reads, and the locale
// Qt took it from; the locale test runs it under chosen environments.
#include "platform/system_locale.h"

#include <QLocale>

#include <cstdio>

int main() {
    std::printf("%c %s\n", platform::SystemDecimalSeparator(),
                QLocale::system().name().toUtf8().constData());
    return 0;
}
