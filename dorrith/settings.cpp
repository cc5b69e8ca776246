#include "dorrith/settings.h"

#include "common/core/ini_file_ext.h"
#include "common/core/win_sub.h"

namespace dorrith {

namespace {

int ItemOrFirst(int value, int items) {
    return value < 0 || value >= items ? 0 : value;
}

}  // namespace

std::string SettingsFileName(const std::string& directory, const std::string& programName) {
    // Without its extension: a program file called "dorrith.AppImage" would otherwise name
    // itself as its settings file, and the window would overwrite it when it ends.
    return common::CompleteFileName(directory, common::RemoveExt(programName), "INI");
}

Config ReadConfig(const std::string& fileName) {
    const common::TIniFileExt ini(fileName, platform::ProfileLinks::Refuse);
    Config c;
    c.problem = ini.ProblemMessage(platform::Language::German);
    if (!c.problem.empty()) return c;
    c.layout = ItemOrFirst(ini.ReadInteger("Config", "Layout", 0), 2);
    c.duplex = ItemOrFirst(ini.ReadInteger("Config", "Duplex", 0), 2);
    // An output the window's group cannot show would print somewhere the window does not
    // say; the window and the batch run both take the default port instead.
    c.printer = ini.ReadInteger("Config", "Printer", 3);
    if (c.printer < 0 || c.printer > 4) c.printer = Config{}.printer;
    c.printFile = ini.ReadString("Config", "PrintFile", "KVD.PS");
    c.paperHeight = ini.ReadReal("Config", "PaperHeight", 29.6);
    c.paperWidth = ini.ReadReal("Config", "PaperWidth", 21.0);
    return c;
}

}  // namespace dorrith
