// Dorrith without its window: "dorrith --print ... PATTERN..." runs the same print loop for
// scripts and tests, with messages on stderr in the window's words.
#pragma once

#include "common/print/stream_print_environment.h"
#include "dorrith/print_loop.h"
#include "dorrith/settings.h"
#include "platform/command_line.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace dorrith {

// The suite's exit codes (platform::ExitCode) as the numbers main returns.
inline constexpr int kExitOk = platform::ToStatus(platform::ExitCode::Done);
inline constexpr int kExitFailed = platform::ToStatus(platform::ExitCode::Failed);
inline constexpr int kExitWrongCall = platform::ToStatus(platform::ExitCode::WrongCall);

struct BatchCall : platform::ProgramCall {
    std::optional<std::string> output;  // --output; "LPT1".."LPT4" name a port
    bool twoUp = false;                 // --two-up; else the settings' layout
    bool duplex = false;                // --duplex; else the settings' duplex
    int copies = 1;                     // --copies N, 1..255
    std::optional<std::string> dir;     // --dir; else the current directory
    std::vector<std::string> patterns;
    // Window: one file named alone (as a file manager passes it), for the directory and
    // file fields.
    std::optional<std::string> open;
};

// Parses the arguments after the program name (platform::ScanCommandLine's convention, the
// messages in German). No arguments, or one file alone: the window.
BatchCall ParseCommandLine(const std::vector<std::string>& args);

// The request a Print call makes with `config` standing in for options left out.
// `currentDir` anchors a relative --output (as a shell user means it). `settingsFile` (the
// file `config` came from) is never the output.
PrintRequest MakeRequest(const BatchCall& call, const Config& config, const std::string& currentDir,
                         const std::string& settingsFile = {});

std::string HelpText();

// Messages go to `err` in the words the window shows in its boxes; no notice is shown.
// Made with (err) or (err, portsDir).
using BatchPrintEnvironment = common::print::ShownOnStream<SystemPrintEnvironment>;

// Runs a Print call: the exit status (kExit...). Messages and exceptions go to `err`, and
// how a printer program ended when it failed.
int RunBatch(const BatchCall& call, const Config& config, const std::string& currentDir,
             PrintEnvironment& env, std::ostream& err, const std::string& settingsFile = {});

// The whole command line: help to `out`, messages to `err`; reads the settings file
// `settingsFile` for options left out. Returns the exit status; a Window call gives
// kExitWrongCall until the window exists (the caller decides).
int BatchMain(const std::vector<std::string>& args, const std::string& settingsFile,
              std::ostream& out, std::ostream& err);

}  // namespace dorrith
