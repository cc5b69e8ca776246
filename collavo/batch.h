// Collavo without its window: "collavo --print SHEET.kvd [--output FILE]" loads the sheet
// and writes its job, with messages on stderr in the window's words.
#pragma once

#include "collavo/settings.h"
#include "collavo/sheet.h"
#include "common/print/output.h"
#include "platform/command_line.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace collavo {

struct BatchCall : platform::ProgramCall {
    std::string sheetFile;              // --print SHEET.kvd
    std::optional<std::string> output;  // --output; "LPT1".."LPT4" name a port
    std::optional<std::string> open;    // the window: the sheet file to open at start
};

// Parses the arguments after the program name. Without --print, --help or --version: the
// window (which the window's start takes further).
BatchCall ParseCommandLine(const std::vector<std::string>& args);

std::string HelpText();

// Where the batch run writes: --output (relative to `currentDir`), else the settings' port or
// print file. The settings file is never an output.
common::print::OutputTarget BatchTarget(const BatchCall& call, const Config& config,
                                        const std::string& currentDir,
                                        const std::string& settingsFile);

// Runs a Print call: the exit status. Messages go to `err`.
int RunBatch(const BatchCall& call, const Config& config, const std::string& currentDir,
             const std::string& settingsFile, TextMeasure& measure, std::ostream& err,
             const std::string& portsDir = {});

// The whole command line after the window was ruled out: help and version to `out`,
// messages to `err`; the settings are read from `settingsFile`. Returns the exit status.
int BatchMain(const BatchCall& call, const std::string& settingsFile,
              const std::string& documentsDir, TextMeasure& measure, std::ostream& out,
              std::ostream& err);

}  // namespace collavo
