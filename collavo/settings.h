// Collavo's settings: the file collavo.INI in the user's documents folder, read when the
// program starts (the window writes it when it ends; a batch run never does).
#pragma once

#include "collavo/sheet.h"

#include <string>

namespace platform {
class ProfileFile;
}

namespace collavo {

struct Config {
    std::string workDir;  // EPS files and sheets; default the documents folder
    std::string filter = "EPS-Dateien|*.eps";
    int printer = 3;  // 1..4 LPT1..LPT4, 0 the print file
    std::string printFile = "KVD.PS";
    bool landscape = false;
    double paperHeight = 29.6;  // cm
    double paperWidth = 21.0;
    int gridWidth = 5;  // mm
    // Section "Form": the window's position, client size and state (0 normal, 1 minimised,
    // 2 maximised).
    int left = 0, top = 0, width = 500, height = 400, state = 0;
    TPSFontRec defaultFont;  // section "Font"
};

// <documentsDir>/<programName without directory and extension>.INI
std::string SettingsFileName(const std::string& documentsDir, const std::string& programName);

// Reads the settings; missing or unreadable values give the defaults (WorkDir: documentsDir),
// a font type or style outside 0..3 the default font's.
Config ReadConfig(const std::string& fileName, const std::string& documentsDir);

// Writes every setting as one replace (the history of sheet files is the window's).
// Raises platform::InOutError when the file cannot be written.
void WriteConfig(const std::string& fileName, const Config& config, char decimalSeparator);
// The same into `ini`, joining an update the caller has begun (the window writes its history
// of sheet files in the same replace).
void WriteConfig(platform::ProfileFile& ini, const Config& config, char decimalSeparator);

}  // namespace collavo
