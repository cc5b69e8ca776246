/*
 * Carries a Config to and from an ini file, with the general values in the section "Config" and
 * the margins in a section for each orientation. Reading starts from a default Config and replaces
 * values key by key. Section and key names must match between the reading and writing functions,
 * or a stored value falls back to its default.
 */
#include "lettrun/settings.h"

#include "common/core/ini_file_ext.h"
#include "common/core/win_sub.h"

namespace lettrun {

namespace {

// With 3 items, 2 stays 2, while 3 and -1 both become 0.
int ItemOrFirst(int value, int items) {
    return value < 0 || value >= items ? 0 : value;
}

// `m` must already hold the defaults, since each margin is its own fallback: without LeftMargin, a
// portrait left margin stays 2.0.
void ReadMargins(const common::TIniFileExt& ini, const std::string& section, Margins& m) {
    m.left = ini.ReadReal(section, "LeftMargin", m.left);
    m.right = ini.ReadReal(section, "RightMargin", m.right);
    m.top = ini.ReadReal(section, "TopMargin", m.top);
    m.bottom = ini.ReadReal(section, "BottomMargin", m.bottom);
}

void WriteMargins(common::TIniFileExt& ini, const std::string& section, const Margins& m) {
    ini.WriteReal(section, "LeftMargin", m.left, 5, 2);
    ini.WriteReal(section, "RightMargin", m.right, 5, 2);
    ini.WriteReal(section, "TopMargin", m.top, 5, 2);
    ini.WriteReal(section, "BottomMargin", m.bottom, 5, 2);
}

}  // namespace

std::string SettingsFileName(const std::string& folder, const std::string& programName) {
    return common::CompleteFileName(folder, common::RemoveExt(programName), "ini");
}

Config ReadConfig(const std::string& fileName) {
    const common::TIniFileExt ini(fileName);
    Config c;
    c.problem = ini.ProblemMessage();
    // Returning before the first read keeps the defaults beside the message.
    if (!c.problem.empty()) return c;
    c.font = ini.ReadString("Config", "Font", c.font);
    c.fontSize = ini.ReadInteger("Config", "FontSize", c.fontSize);
    // A missing key keeps UTF-8, but a number outside the group selects item 0 instead.
    c.charset = ItemOrFirst(ini.ReadInteger("Config", "Charset", c.charset), kCharsetItems);
    c.topLine = ini.ReadReal("Config", "TopLine", 0);
    c.tabSpace = ini.ReadInteger("Config", "TabSpace", 8);
    c.filter = ini.ReadString("Config", "Filter", c.filter);
    c.layout = ItemOrFirst(ini.ReadInteger("Config", "Layout", 0), kLayoutItems);
    // Not checked against the printer list here, so the index may lie beyond its end.
    c.prtIndex = ini.ReadInteger("Config", "PrtIndex", -1);
    c.orientation = ini.ReadInteger("Config", "Orientation", 1);
    if (c.orientation != 0 && c.orientation != 1) c.orientation = 1;
    ReadMargins(ini, "Portrait", c.portrait);
    ReadMargins(ini, "Landscape", c.landscape);
    c.pdfDir = ini.ReadString("Config", "PdfDir", "");
    return c;
}

// Does not look at `c.problem`, so the caller must check it before writing.
void WriteConfig(common::TIniFileExt& ini, const Config& c) {
    ini.WriteString("Config", "Font", c.font);
    ini.WriteInteger("Config", "FontSize", c.fontSize);
    ini.WriteInteger("Config", "Charset", c.charset);
    ini.WriteReal("Config", "TopLine", c.topLine, 5, 2);
    ini.WriteInteger("Config", "TabSpace", c.tabSpace);
    ini.WriteString("Config", "Filter", c.filter);
    ini.WriteInteger("Config", "Layout", c.layout);
    ini.WriteInteger("Config", "PrtIndex", c.prtIndex);
    ini.WriteInteger("Config", "Orientation", c.orientation);
    WriteMargins(ini, "Portrait", c.portrait);
    WriteMargins(ini, "Landscape", c.landscape);
    if (!c.pdfDir.empty()) ini.WriteString("Config", "PdfDir", c.pdfDir);
}

}  // namespace lettrun
