// Everything the launcher settles before its window: the call or the section Config, the
// settings file and the program's section, the last file and the filter list, and the three
// checks that end the launcher at once with a box (and a program that is there but cannot be
// started, said with the reason).
#pragma once

#include "kestawel/command_line.h"

#include <string>
#include <vector>

namespace kestawel {

struct Launcher {
    // Why the launcher ends before its window; None: the window takes over.
    enum class Stop { None, Usage, ProgramNotFound, ProgramCannotStart, ResponseFileNotFound };

    LaunchOptions options;
    std::string startDir;  // with a final "/"
    std::string iniName;
    std::string sectName;
    std::string lastFileName;
    std::string filter;  // the file dialog's filter list

    Stop stop = Stop::None;
    // The text of the box that ends the launcher (information for Usage, else error); each
    // line ends with a carriage return as in the text table.
    std::string message;
};

// Settles the launcher for `args` (the arguments after the program name), started as
// `ownName` in `currentDir`. Reads the settings file but never writes it.
Launcher Startup(const std::vector<std::string>& args, const std::string& currentDir,
                 const std::string& ownName, const std::string& programExt = kProgramExtension);

}  // namespace kestawel
