// The command-line convention of every program's batch mode: long options "--name",
// "--name value" or "--name=value", "--" ending the options, the standard --help and
// --version, and one set of exit codes. The scanner only splits; the program checks values
// and hands them to its pure code as a value struct. Its messages come in the program's
// language.
#pragma once

#include "platform/language.h"

#include <iosfwd>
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

// The text of --version: "<program> <version>\n"; without a version, the suite's.
std::string VersionText(const std::string& program, const std::string& version = {});

// A whole decimal number from `low` to `high`, as an option's value; none for anything else.
std::optional<int> NumberInRange(const std::string& text, int low, int high);

// What a parsed command line asks of a program: the part every program's call has.
struct ProgramCall {
    enum class Mode { Window, Help, Version, Print, Wrong };
    Mode mode = Mode::Window;
    std::string error;  // what is wrong with a Wrong call
};

// A Wrong call of the program's type `Call` (a ProgramCall) with `error`.
template <class Call>
// NOLINTNEXTLINE(performance-unnecessary-value-param): moved into the call below.
Call WrongCall(std::string error) {
    Call call;
    call.mode = Call::Mode::Wrong;
    call.error = std::move(error);
    return call;
}

// Makes `call` a Help or Version call when the line asks for --help or --version (true).
bool TakeHelpOrVersion(const ScannedCommandLine& scanned, ProgramCall& call);

// Answers help, version and a wrong call as every program does: `helpText` or
// VersionText(program, version) to `out`, "<program>: <error>" to `err`; returns the exit status.
// None for a Window or a Print call, which the program answers itself.
std::optional<int> AnswerCall(const ProgramCall& call, const std::string& program,
                              const std::string& version, const std::string& helpText,
                              std::ostream& out, std::ostream& err);

}  // namespace platform
