// Lettrun without its window: "lettrun --print ... PATTERN..." runs the same print loop for
// scripts and tests, messages on stderr in the window's words.
#pragma once

#include "lettrun/print_loop.h"
#include "lettrun/settings.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace lettrun {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a document failed or a file was not found
inline constexpr int kExitWrongCall = 2;

// The options of a print call; what is left out comes from the settings.
struct BatchOptions {
    std::optional<std::string> pdfDir;
    std::optional<std::string> printer;  // a CUPS queue, or "PDF"
    std::optional<int> layout, charset, tab, orientation, size;
    std::optional<std::string> font;
    std::optional<std::string> dir;
    std::vector<std::string> patterns;
};

// True when the arguments ask for no window (--print, --help, --version).
bool IsBatchCall(const std::vector<std::string>& args);

// The whole batch run: parses `argv`, reads the settings file `settingsFile` for what is
// left out, prints. Returns the exit status (kExit...).
int RunBatch(int argc, char** argv, const std::string& settingsFile, std::ostream& out,
             std::ostream& err);

}  // namespace lettrun
