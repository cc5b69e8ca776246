// The command line of Lettrun's batch mode, parsed into a value struct:
//   lettrun --print [--pdf-dir DIR] [--printer NAME] [--layout 0|1|2] [--charset 0|1|2]
//           [--tab N] [--font NAME] [--size PT] [--orientation 0|1] [--dir DIR] PATTERN...
#pragma once

#include "platform/command_line.h"

#include <optional>
#include <string>
#include <vector>

namespace lettrun {

struct BatchCall : platform::ProgramCall {
    std::optional<std::string> pdfDir;
    std::optional<std::string> printer;  // a CUPS queue, or "PDF"
    std::optional<int> layout, charset, tab, orientation, size;
    std::optional<std::string> font;
    std::optional<std::string> dir;
    std::vector<std::string> patterns;
    // Window: one file named alone (as a file manager passes it), for the directory and
    // file fields.
    std::optional<std::string> open;
};

// Parses the arguments after the program name; none, or one file alone: the window.
BatchCall ParseCommandLine(const std::vector<std::string>& args);

std::string HelpText();

}  // namespace lettrun
