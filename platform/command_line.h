// The command-line convention of every program's batch mode: long options "--name",
// "--name value" or "--name=value", "--" ending the options, the standard --help and
// --version, and one set of exit codes. The scanner only splits; the program checks values
// and hands them to its pure code as a value struct. Its messages come in the program's
// language.
#pragma once

#include "platform/language.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The exit status of every program: 0 done, 1 a job failed or a file was not found,
// 2 a wrong call (unknown option, missing or bad value, nothing to do).
enum class ExitCode : int { Done = 0, Failed = 1, WrongCall = 2 };

constexpr int ToStatus(ExitCode code) {
    return static_cast<int>(code);
}

// One option the program knows, its name without the leading "--".
struct OptionSpec {
    std::string name;
    bool takesValue = false;
};

struct ScannedCommandLine {
    std::string error;     // empty when the call is well formed; else the message (no prefix)
    bool help = false;     // --help
    bool version = false;  // --version
    // The options in the order given; a flag has an empty value.
    std::vector<std::pair<std::string, std::string>> options;
    // Everything that is not an option: every argument not starting with "--", "-" and any
    // "-x" included (file names may start with a dash), and all after "--".
    std::vector<std::string> positional;

    bool Ok() const { return error.empty(); }
    bool Has(const std::string& name) const;
    // The value given last for `name`.
    std::optional<std::string> Value(const std::string& name) const;
    // The file of a call that names one file and nothing else, as a file manager passes a
    // file to open: the programs open their window with it.
    std::optional<std::string> LoneFile() const;
};

// Scans the arguments after the program name. An unknown option, a flag given a value
// ("--print=1") and an option without its value are errors; the first one found is kept.
ScannedCommandLine ScanCommandLine(const std::vector<std::string>& args,
                                   const std::vector<OptionSpec>& options,
                                   Language language = Language::English);

// The text of --version: "<program> <version>\n".
std::string VersionText(const std::string& program);

}  // namespace platform
