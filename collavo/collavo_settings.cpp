/*
 * Carries the settings between the INI file and a CollavoSettings value, and converts the decimal
 * numbers of that file. ReadSettings starts from a default-filled value and passes its current
 * fields as fallbacks, so a missing key leaves the default standing. WriteSettings stores the same
 * keys under the same three sections, so a key added to one function must be added to the other.
 * Paper sizes travel as text through FloatValueText and ParseFloatValue, which share the system's
 * decimal separator.
 */
#include "collavo/collavo_settings.h"

#include "common/core/win_math.h"
#include "common/core/win_sub.h"
#include "platform/profile_file.h"
#include "platform/system_locale.h"

#include <charconv>

namespace collavo {
namespace {

const std::string kConfig = "Config";
const std::string kForm = "Form";
const std::string kFont = "Font";

double ReadFloat(const platform::ProfileFile& ini, const std::string& section,
                 const std::string& key, double def) {
    // A missing key arrives as an empty text, which ParseFloatValue turns into `def`.
    return ParseFloatValue(ini.ReadString(section, key, ""), def);
}

std::uint16_t ReadWord(const platform::ProfileFile& ini, const std::string& key,
                       std::uint16_t def) {
    const int value = ini.ReadInteger(kFont, key, def);
    // A value outside 16 bits gives the default instead of wrapping: a plain cast would turn 70000
    // into 4464.
    return value >= 0 && value <= 0xFFFF ? static_cast<std::uint16_t>(value) : def;
}

}  // namespace

std::string FloatValueText(double value) {
    return common::FormatFixed(value, 6, 1, platform::SystemDecimalSeparator());
}

double ParseFloatValue(const std::string& text, double def) {
    const char separator = platform::SystemDecimalSeparator();
    std::string s = text;
    if (separator != '.') {
        // Where the separator is a comma, "29,6" is read as 29.6, but "29.6" is refused before the
        // replacement below could make the two forms look alike.
        if (s.find('.') != std::string::npos) return def;
        for (char& c : s)
            if (c == separator) c = '.';
    }
    double value = 0;
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    // from_chars takes no leading plus sign, so it is stepped over here.
    if (begin != end && *begin == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text must be used up: "21 cm" gives `def`, and so do an empty text, a lone "+" and
    // a number out of range.
    if (ec != std::errc() || ptr != end || begin == end) return def;
    return value;
}

std::string SettingsFileName(const std::string& personalFolder, const std::string& programName) {
    // The directory goes first, so the last path component alone decides the name; a path ending
    // in a slash leaves nothing and gets the name "collavo".
    std::string name = programName;
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    name = common::RemoveExt(name);
    if (name.empty()) name = "collavo";
    return common::CompleteFileName(personalFolder, name, "INI");
}

CollavoSettings ReadSettings(const std::string& fileName, const std::string& personalFolder) {
    const platform::ProfileFile ini(fileName);
    CollavoSettings s;
    s.WorkDir = ini.ReadString(kConfig, "WorkDir", personalFolder);
    s.Filter = ini.ReadString(kConfig, "Filter", s.Filter);
    s.Printer = ini.ReadInteger(kConfig, "Printer", s.Printer);
    s.PrintFile = ini.ReadString(kConfig, "PrintFile", s.PrintFile);
    s.Landscape = ini.ReadBool(kConfig, "Landscape", s.Landscape);
    s.PaperHeight = ReadFloat(ini, kConfig, "PaperHeight", s.PaperHeight);
    s.PaperWidth = ReadFloat(ini, kConfig, "PaperWidth", s.PaperWidth);
    s.GridWidth = ini.ReadInteger(kConfig, "GridWidth", s.GridWidth);
    if (s.GridWidth < 1 || s.GridWidth > 25) s.GridWidth = 5;
    s.Left = ini.ReadInteger(kForm, "Left", s.Left);
    s.Top = ini.ReadInteger(kForm, "Top", s.Top);
    s.Width = ini.ReadInteger(kForm, "Width", s.Width);
    s.Height = ini.ReadInteger(kForm, "Height", s.Height);
    s.State = ini.ReadInteger(kForm, "State", s.State);
    s.Font.FontType = ReadWord(ini, "FontType", s.Font.FontType);
    s.Font.FontSize = ReadWord(ini, "FontSize", s.Font.FontSize);
    s.Font.FontStyle = ReadWord(ini, "FontStyle", s.Font.FontStyle);
    // The colour is stored as a signed int and cast back here, so 0xFFFFFFFF, written as -1, comes
    // back unchanged.
    s.Font.FontColor =
        static_cast<std::uint32_t>(ini.ReadInteger(kFont, "FontColor", int(s.Font.FontColor)));
    return s;
}

void WriteSettings(const std::string& fileName, const CollavoSettings& s) {
    platform::ProfileFile ini(fileName);
    ini.WriteString(kConfig, "WorkDir", s.WorkDir);
    ini.WriteString(kConfig, "Filter", s.Filter);
    ini.WriteInteger(kConfig, "Printer", s.Printer);
    ini.WriteString(kConfig, "PrintFile", s.PrintFile);
    ini.WriteBool(kConfig, "Landscape", s.Landscape);
    // One decimal is kept: a height of 29.64 cm comes back as 29.6.
    ini.WriteString(kConfig, "PaperHeight", FloatValueText(s.PaperHeight));
    ini.WriteString(kConfig, "PaperWidth", FloatValueText(s.PaperWidth));
    ini.WriteInteger(kConfig, "GridWidth", s.GridWidth);
    ini.WriteInteger(kForm, "Left", s.Left);
    ini.WriteInteger(kForm, "Top", s.Top);
    ini.WriteInteger(kForm, "Width", s.Width);
    ini.WriteInteger(kForm, "Height", s.Height);
    ini.WriteInteger(kForm, "State", s.State);
    ini.WriteInteger(kFont, "FontType", s.Font.FontType);
    ini.WriteInteger(kFont, "FontSize", s.Font.FontSize);
    ini.WriteInteger(kFont, "FontStyle", s.Font.FontStyle);
    ini.WriteInteger(kFont, "FontColor", static_cast<int>(s.Font.FontColor));
}

}  // namespace collavo
