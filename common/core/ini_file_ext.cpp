#include "common/core/ini_file_ext.h"

#include "common/core/win_sub.h"

namespace common {

int TIniFileExt::ReadInteger(const std::string& section, const std::string& ident, int def) const {
    std::string value = ReadString(section, ident, "");
    bool error = false;
    return NextIntItem(value, ' ', def, error);
}

bool TIniFileExt::ReadBool(const std::string& section, const std::string& ident, bool def) const {
    std::string value = ReadString(section, ident, "");
    bool error = false;
    const int n = NextIntItem(value, ' ', 0, error);
    if (error) return def;
    return (n & 0xFF) != 0;
}

double TIniFileExt::ReadReal(const std::string& section, const std::string& ident,
                             double def) const {
    std::string value = ReadString(section, ident, "");
    bool error = false;
    return NextFloatItem(value, ' ', error, def);
}

void TIniFileExt::WriteReal(const std::string& section, const std::string& ident, double value,
                            int width, int decimals) {
    WriteString(section, ident, FloatToText(value, width, decimals));
}

}  // namespace common
