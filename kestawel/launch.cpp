/*
 * Turns the name, option string and text a user gave into an argument vector, and turns such a
 * vector back into one readable line. ResolveProgram comes first, because its result is the
 * `program` that StartArguments puts in front; QuoteArguments then works on the finished vector.
 * The functions share no state and start nothing themselves.
 */
#include "kestawel/launch.h"

#include "common/core/win_sub.h"
#include "platform/process.h"

#include <filesystem>

namespace kestawel {
namespace {

bool IsRegularFile(const std::string& name) {
    std::error_code ec;
    // The error_code overload does not throw, so a missing or unreachable path simply counts as no
    // regular file.
    return std::filesystem::is_regular_file(name, ec);
}

std::string Quoted(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    std::size_t slashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        // Backslashes are held back until the next character shows whether they need escaping: for
        // a\"b one is pending, so 2 * 1 + 1 = 3 are written before the quote, while before an
        // ordinary character the count stays as it is.
        if (c == '"') slashes = 2 * slashes + 1;
        out.append(slashes, '\\');
        slashes = 0;
        out += c;
    }
    // Backslashes before the closing quote are doubled, so the quote still closes.
    out.append(2 * slashes, '\\');
    return out + '"';
}

}  // namespace

std::string ResolveProgram(const std::string& progFile) {
    if (progFile.empty()) return {};
    if (progFile.find('/') != std::string::npos) return IsRegularFile(progFile) ? progFile : "";
    // The bare name is returned, not the path that was found.
    if (!platform::FindProgram(progFile).empty()) return progFile;
    const std::string local = "./" + progFile;
    return IsRegularFile(local) ? local : "";
}

std::string FileArgument(const std::string& text, const std::string& defExt) {
    return common::CompleteFileName("", text, defExt);
}

std::string CommandLine(const std::string& progFile, const std::string& progOptions,
                        const std::string& fileArgument) {
    return progFile + " " + progOptions + " " + fileArgument;
}

std::vector<std::string> StartArguments(const std::string& program, const std::string& progOptions,
                                        const std::string& fileArgument) {
    std::vector<std::string> argv{program};
    for (std::string& arg : platform::SplitCommandLine(progOptions)) argv.push_back(std::move(arg));
    if (!fileArgument.empty())
        argv.push_back(fileArgument[0] == '-' ? "./" + fileArgument : fileArgument);
    return argv;
}

std::string QuoteArguments(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& arg : argv) {
        if (!line.empty()) line += ' ';
        line += Quoted(arg);
    }
    return line;
}

}  // namespace kestawel
