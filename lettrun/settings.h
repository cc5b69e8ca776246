// Lettrun's settings: lettrun.ini in the user's documents folder, read when the program
// starts and written by the window when it ends (a batch run only reads it).
#pragma once

#include "common/core/ini_file_ext.h"
#include "lettrun/page_layout.h"

#include <string>

namespace lettrun {

struct Config {
    std::string font = "Courier New";
    int fontSize = 10;  // points
    // Text files on this system are UTF-8: a new settings file starts on " UTF-8".
    int charset = kCharsetUtf8;
    double topLine = 0;  // paper feed, cm
    int tabSpace = 8;
    std::string filter = "Text-Dateien|*.txt|alle|*.*";
    int layout = 0;
    int prtIndex = -1;    // index into the printer list; -1 the default printer
    int orientation = 1;  // 0 portrait, 1 landscape
    Margins portrait{2.0, 1.5, 1.0, 1.5};
    Margins landscape{1.5, 2.0, 1.5, 1.0};
    std::string pdfDir;  // folder of the "PDF" printer; empty: the documents folder
    // Not empty when the file exists but cannot be read: the message to show once; the
    // values are then the defaults and the file must not be written.
    std::string problem;

    Margins& MarginsFor(int o) { return o == 0 ? portrait : landscape; }
    const Margins& MarginsFor(int o) const { return o == 0 ? portrait : landscape; }
};

inline constexpr int kLayoutItems = 3;
inline constexpr int kCharsetItems = 3;

// <folder>/<program name without extension>.ini
std::string SettingsFileName(const std::string& folder, const std::string& programName);

// Missing or unreadable values give the defaults; layout and character set outside their
// groups give item 0, an orientation other than 0 or 1 gives 1.
Config ReadConfig(const std::string& fileName);

// Writes every setting into `ini`; the caller's update of the file (platform::ProfileUpdate)
// makes them one replace together with the histories.
void WriteConfig(common::TIniFileExt& ini, const Config& config);

}  // namespace lettrun
