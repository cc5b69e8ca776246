/*
 * Splits a program's arguments into options, positional arguments and a first error, and helps
 * turn that result into a call and an exit status. ScanCommandLine walks the arguments once and
 * leaves the values unchecked; NumberInRange lets the program check a numeric one afterwards.
 * TakeHelpOrVersion carries a request for help or version over into a ProgramCall, which
 * AnswerCall then either answers with text and a status or leaves to the program.
 */
#include "platform/command_line.h"

#include <charconv>
#include <ostream>

namespace platform {

namespace {

// The result points into `options`, so it holds only while that vector stays unchanged.
const OptionSpec* Find(const std::vector<OptionSpec>& options, const std::string& name) {
    for (const OptionSpec& o : options)
        if (o.name == name) return &o;
    return nullptr;
}

std::string Unknown(const std::string& option, Language language) {
    return language == Language::German ? "unbekannte Option " + option
                                        : "unknown option " + option;
}

std::string NeedsValue(const std::string& option, Language language) {
    return language == Language::German ? option + " braucht einen Wert"
                                        : option + " needs a value";
}

std::string HasNoValue(const std::string& option, Language language) {
    return language == Language::German ? "Option " + option + " hat keinen Wert"
                                        : "option " + option + " takes no value";
}

}  // namespace

bool ScannedCommandLine::Has(const std::string& name) const {
    for (const auto& [option, value] : options)
        if (option == name) return true;
    return false;
}

// With "--copies=2 --copies 3" this gives "3". A flag that was given yields an empty string, not
// none.
std::optional<std::string> ScannedCommandLine::Value(const std::string& name) const {
    std::optional<std::string> last;
    for (const auto& [option, value] : options)
        if (option == name) last = value;
    return last;
}

std::optional<std::string> ScannedCommandLine::LoneFile() const {
    if (!Ok() || help || version || !options.empty() || positional.size() != 1) return {};
    return positional.front();
}

ScannedCommandLine ScanCommandLine(const std::vector<std::string>& args,
                                   const std::vector<OptionSpec>& options, Language language) {
    ScannedCommandLine call;
    // Only the first message is kept, but the scan goes on, so a later --help is still noticed.
    auto fail = [&call](std::string message) {
        if (call.error.empty()) call.error = std::move(message);
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The length test sends "-", "-x" and "--" itself this way; a second "--" is then an
        // ordinary positional argument.
        if (optionsEnded || arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            if (!optionsEnded && arg == "--") {
                optionsEnded = true;
                continue;
            }
            call.positional.push_back(arg);
            continue;
        }
        std::string name = arg.substr(2);
        std::optional<std::string> inlineValue;
        // Splits at the first "=", so "--out=a=b" gives the name "out" and the value "a=b".
        // "--out=" has an empty value, which still counts as given. The value must be copied
        // before the name is cut.
        if (const std::size_t eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        const std::string shown = "--" + name;
        if (name == "help" || name == "version") {
            if (inlineValue) {
                fail(HasNoValue(shown, language));
                continue;
            }
            (name == "help" ? call.help : call.version) = true;
            continue;
        }
        const OptionSpec* known = Find(options, name);
        if (!known) {
            fail(Unknown(shown, language));
            continue;
        }
        if (!known->takesValue) {
            if (inlineValue) fail(HasNoValue(shown, language));
            call.options.emplace_back(name, std::string());
            continue;
        }
        if (inlineValue) {
            call.options.emplace_back(name, *inlineValue);
        } else if (i + 1 < args.size()) {
            // The next argument is the value whatever it looks like, even "--help"; advancing `i`
            // keeps it from being scanned again.
            call.options.emplace_back(name, args[++i]);
        } else {
            fail(NeedsValue(shown, language));
        }
    }
    return call;
}

std::string VersionText(const std::string& program, const std::string& version) {
    return program + " " + (version.empty() ? std::string(SUITE_VERSION) : version) + "\n";
}

// The whole text must be used up: "12x" stops before its end and is refused, as are an empty text,
// a leading space or "+", and a number too large for int.
std::optional<int> NumberInRange(const std::string& text, int low, int high) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < low || n > high)
        return std::nullopt;
    return n;
}

// Help wins over version, and the scan's error is not looked at, so a line with both --help and an
// unknown option becomes a Help call.
bool TakeHelpOrVersion(const ScannedCommandLine& scanned, ProgramCall& call) {
    if (scanned.help)
        call.mode = ProgramCall::Mode::Help;
    else if (scanned.version)
        call.mode = ProgramCall::Mode::Version;
    else
        return false;
    return true;
}

std::optional<int> AnswerCall(const ProgramCall& call, const std::string& program,
                              const std::string& version, const std::string& helpText,
                              std::ostream& out, std::ostream& err) {
    switch (call.mode) {
        case ProgramCall::Mode::Help:
            out << helpText;
            return ToStatus(ExitCode::Done);
        case ProgramCall::Mode::Version:
            out << VersionText(program, version);
            return ToStatus(ExitCode::Done);
        case ProgramCall::Mode::Wrong:
            err << program << ": " << call.error << '\n';
            return ToStatus(ExitCode::WrongCall);
        // These fall through to the empty result, which tells the caller to carry on itself.
        case ProgramCall::Mode::Window:
        case ProgramCall::Mode::Print:
            break;
    }
    return std::nullopt;
}

}  // namespace platform
