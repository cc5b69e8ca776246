// The command line of a port program and the port map on any bytes. The splitting must agree
// with the C runtime's rules written out the plain way below, and a port's entry in ports.ini
// must become a program (after "|") split that way, or a device path taken as it stands.
// The input: a command line, a NUL, then the contents of ports.ini.
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/profile_file.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// One character at a time with a count of pending backslashes.
std::vector<std::string> Reference(const std::string& line) {
    std::vector<std::string> args;
    std::string arg;
    bool inArg = false, quoted = false;
    std::size_t slashes = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        const char c = i < line.size() ? line[i] : '\0';
        const bool end = i == line.size();
        if (c == '\\' && !end) {
            ++slashes;
            inArg = true;
            continue;
        }
        if (c == '"' && !end) {
            arg.append(slashes / 2, '\\');
            const bool literal = slashes % 2 == 1;
            slashes = 0;
            inArg = true;
            if (literal) {
                arg += '"';
            } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                arg += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
            continue;
        }
        arg.append(slashes, '\\');
        slashes = 0;
        if (end || (!quoted && (c == ' ' || c == '\t'))) {
            if (inArg) args.push_back(arg);
            arg.clear();
            inArg = false;
            continue;
        }
        arg += c;
        inArg = true;
    }
    return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string dir = [] {
        std::string templ = (std::filesystem::temp_directory_path() / "fuzz-ports-XXXXXX").string();
        if (!mkdtemp(templ.data())) Fail("mkdtemp");
        return templ;
    }();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string line = input.substr(0, nul);
    if (platform::SplitCommandLine(line) != Reference(line)) Fail("splitting differs");

    const std::string ini = nul == std::string::npos ? std::string() : input.substr(nul + 1);
    std::ofstream(dir + "/ports.ini", std::ios::binary | std::ios::trunc) << ini;
    const platform::ProfileFile file(dir + "/ports.ini");
    for (int n = 1; n <= 4; ++n) {
        const platform::PortTarget t = platform::ResolvePort(n, dir);
        std::string value = file.ReadString("Ports", "LPT" + std::to_string(n), "");
        if (value.empty()) value = "/dev/lp" + std::to_string(n - 1);
        if (t.setting != value) Fail("setting differs from the file");
        if (value[0] == '|') {
            if (!t.IsCommand() || !t.device.empty() || t.argv != Reference(value.substr(1)))
                Fail("program entry");
        } else if (t.IsCommand() || t.device != value || !t.argv.empty()) {
            Fail("device entry");
        }
    }
    return 0;
}
