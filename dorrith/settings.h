// Dorrith's settings: the "Config" section of dorrith.INI in the current directory, read
// when the program starts (the window also writes it when it ends; the batch mode never).
#pragma once

#include <string>

namespace dorrith {

struct Config {
    int layout = 0;   // 0 " normal", 1 " 2 auf 1"
    int duplex = 0;   // 0 " aus", 1 " ein"
    int printer = 3;  // 0 the print file, 1..4 LPT1..LPT4
    std::string printFile = "KVD.PS";
    double paperHeight = 29.6;  // cm
    double paperWidth = 21.0;   // cm
    // Not empty when the file exists but cannot be read: the message to show once; the
    // values are then the defaults and the file must not be written.
    std::string problem;
};

// The settings file of `programName` in `directory`: <directory>/<programName without its
// extension>.INI.
std::string SettingsFileName(const std::string& directory, const std::string& programName);

// Reads the "Config" section without ever blocking or reading more than the settings limit;
// missing or unreadable values give the defaults, a layout or
// duplex index outside its radio group gives item 0, and a printer outside 0..4 gives 3.
// The file may have come with someone else's folder: a symbolic link in its place is not
// followed (and so never written through), but reported as a problem.
Config ReadConfig(const std::string& fileName);

}  // namespace dorrith
