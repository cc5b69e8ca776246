/*
 * Reads settings as text and lets the item parsers of win_sub convert them, so a number ends at
 * the first blank and text that does not convert gives the caller's default. Reals pass through
 * the current decimal character both when read and when written. A load problem reported by the
 * base class becomes a German sentence for the user, or an empty string when there is none.
 */
#include "common/core/ini_file_ext.h"

#include "common/core/win_sub.h"

namespace common {

// "12 mm" reads as 12, but "12mm" gives def because nothing may follow the digits within the first
// word.
int TIniFileExt::ReadInteger(const std::string& section, const std::string& ident, int def) const {
    std::string value = ReadString(section, ident, "");
    bool error = false;
    return NextIntItem(value, ' ', def, error);
}

bool TIniFileExt::ReadBool(const std::string& section, const std::string& ident, bool def) const {
    std::string value = ReadString(section, ident, "");
    bool error = false;
    const int n = NextIntItem(value, ' ', 0, error);
    // Empty text does not convert either, so it ends here and not as false.
    if (error) return def;
    // Only the low byte decides: 2 and -1 are true, 256 is false.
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

std::string TIniFileExt::ProblemMessage() const {
    std::string reason;
    switch (Problem()) {
        case platform::ProfileProblem::None:
            return {};
        case platform::ProfileProblem::NotAFile:
            reason = "keine gewöhnliche Datei";
            break;
        case platform::ProfileProblem::TooLarge:
            reason = "größer als " + std::to_string(kMaxSize / (std::size_t{1024} * 1024)) + " MB";
            break;
        case platform::ProfileProblem::CannotRead:
            reason = "nicht lesbar";
            break;
        case platform::ProfileProblem::Link:
            reason = "ein symbolischer Link, dem nicht gefolgt wird";
            break;
    }
    return "Die Einstellungsdatei " + FileName() + " kann nicht gelesen werden (" + reason +
           "). Es gelten die Voreinstellungen; die Datei bleibt unverändert.";
}

}  // namespace common
