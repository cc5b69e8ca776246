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
    return common::CompleteFileName(directory, programName, "INI");
}

Config ReadConfig(const std::string& fileName) {
    const common::TIniFileExt ini(fileName);
    Config c;
    c.layout = ItemOrFirst(ini.ReadInteger("Config", "Layout", 0), 2);
    c.duplex = ItemOrFirst(ini.ReadInteger("Config", "Duplex", 0), 2);
    c.printer = ini.ReadInteger("Config", "Printer", 3);
    c.printFile = ini.ReadString("Config", "PrintFile", "KVD.PS");
    c.paperHeight = ini.ReadReal("Config", "PaperHeight", 29.6);
    c.paperWidth = ini.ReadReal("Config", "PaperWidth", 21.0);
    return c;
}

}  // namespace dorrith
