/*
 * Carries a Config to and from the INI sections Config, Form and Font. Reading starts from a
 * default-constructed Config and hands its present values to the readers as fallbacks, so a
 * default is changed in the struct, not here. Writing by file name opens the file and passes it to
 * the overload that does the work inside one ProfileUpdate. Key names are repeated on both sides
 * and must stay the same for a setting to survive a restart.
 */
#include "collavo/settings.h"

#include "collavo/sheet_file.h"
#include "common/core/win_sub.h"
#include "platform/profile_file.h"

namespace collavo {

namespace {

// `x` has no value until the parse succeeds, so it is read in that case alone. "29,6" and "29.6"
// both give 29.6; "1.029,6" mixes comma and point and gives `def`.
double ReadNumber(const platform::ProfileSnapshot& ini, const char* section, const char* key,
                  double def) {
    double x;
    return ParseSheetNumber(ini.ReadString(section, key, ""), x) ? x : def;
}

// Out of range means `def`, not the nearest limit: a font size of 0 gives the default size, not 1.
// The check comes before the callers' casts to 16 bits, where 65537 would turn into 1.
int ReadRanged(const platform::ProfileSnapshot& ini, const char* section, const char* key, int def,
               long long low, long long high) {
    const int v = ini.ReadInteger(section, key, def);
    return v >= low && v <= high ? v : def;
}

}  // namespace

std::string SettingsFileName(const std::string& documentsDir, const std::string& programName) {
    std::string base = programName;
    const std::size_t slash = base.rfind(common::PathDelim);
    if (slash != std::string::npos) base.erase(0, slash + 1);
    return common::CompleteFileName(documentsDir, common::RemoveExt(base), "INI");
}

Config ReadConfig(const std::string& fileName, const std::string& documentsDir) {
    const platform::ProfileFile file(fileName);
    const platform::ProfileSnapshot ini(file);
    Config c;
    c.workDir = ini.ReadString("Config", "WorkDir", documentsDir);
    c.filter = ini.ReadString("Config", "Filter", c.filter);
    c.printer = ini.ReadInteger("Config", "Printer", c.printer);
    c.printFile = ini.ReadString("Config", "PrintFile", c.printFile);
    c.landscape = ini.ReadInteger("Config", "Landscape", 0) != 0;
    // Unlike the font fields, a paper size out of range is pulled to the nearest limit.
    c.paperHeight = ClampPaper(ReadNumber(ini, "Config", "PaperHeight", c.paperHeight));
    c.paperWidth = ClampPaper(ReadNumber(ini, "Config", "PaperWidth", c.paperWidth));
    c.gridWidth = ini.ReadInteger("Config", "GridWidth", c.gridWidth);
    c.left = ini.ReadInteger("Form", "Left", c.left);
    c.top = ini.ReadInteger("Form", "Top", c.top);
    c.width = ini.ReadInteger("Form", "Width", c.width);
    c.height = ini.ReadInteger("Form", "Height", c.height);
    c.state = ini.ReadInteger("Form", "State", c.state);
    TPSFontRec& f = c.defaultFont;
    f.FontType = static_cast<std::uint16_t>(ReadRanged(ini, "Font", "FontType", f.FontType, 0, 3));
    f.FontSize =
        static_cast<std::uint16_t>(ReadRanged(ini, "Font", "FontSize", f.FontSize, 1, 65535));
    f.FontStyle =
        static_cast<std::uint16_t>(ReadRanged(ini, "Font", "FontStyle", f.FontStyle, 0, 3));
    // The colour passes through the file as a signed int: 0xFFFFFFFF is written as -1, and the
    // cast here gives the same bits back.
    f.FontColor = static_cast<std::uint32_t>(
        ini.ReadInteger("Font", "FontColor", static_cast<int>(f.FontColor)));
    return c;
}

void WriteConfig(const std::string& fileName, const Config& c, char decimalSeparator) {
    platform::ProfileFile ini(fileName);
    WriteConfig(ini, c, decimalSeparator);
}

void WriteConfig(platform::ProfileFile& ini, const Config& c, char decimalSeparator) {
    // Begun before the first write and committed after the last; a new setting belongs between the
    // two.
    platform::ProfileUpdate update(ini);
    ini.WriteString("Config", "WorkDir", c.workDir);
    ini.WriteString("Config", "Filter", c.filter);
    ini.WriteInteger("Config", "Printer", c.printer);
    ini.WriteString("Config", "PrintFile", c.printFile);
    ini.WriteInteger("Config", "Landscape", c.landscape ? 1 : 0);
    ini.WriteString("Config", "PaperHeight", SheetNumber(c.paperHeight, decimalSeparator));
    ini.WriteString("Config", "PaperWidth", SheetNumber(c.paperWidth, decimalSeparator));
    ini.WriteInteger("Config", "GridWidth", c.gridWidth);
    ini.WriteInteger("Form", "Left", c.left);
    ini.WriteInteger("Form", "Top", c.top);
    ini.WriteInteger("Form", "Width", c.width);
    ini.WriteInteger("Form", "Height", c.height);
    ini.WriteInteger("Form", "State", c.state);
    ini.WriteInteger("Font", "FontType", c.defaultFont.FontType);
    ini.WriteInteger("Font", "FontSize", c.defaultFont.FontSize);
    ini.WriteInteger("Font", "FontStyle", c.defaultFont.FontStyle);
    ini.WriteInteger("Font", "FontColor", static_cast<int>(c.defaultFont.FontColor));
    update.Commit();
}

}  // namespace collavo
