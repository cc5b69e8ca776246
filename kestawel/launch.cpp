#include "kestawel/launch.h"

#include "common/core/win_sub.h"
#include "platform/process.h"

#include <filesystem>

namespace kestawel {
namespace {

bool IsRegularFile(const std::string& name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec);
}

}  // namespace

std::string ResolveProgram(const std::string& progFile) {
    if (progFile.empty()) return {};
    if (progFile.find('/') != std::string::npos) return IsRegularFile(progFile) ? progFile : "";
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
    std::string line = progOptions;
    line.append(" ").append(fileArgument);
    for (std::string& arg : platform::SplitCommandLine(line)) argv.push_back(std::move(arg));
    return argv;
}

}  // namespace kestawel
