#include "platform/ports.h"

#include "platform/profile_file.h"

#include <QStandardPaths>

namespace platform {

std::string DefaultPortsDir() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return (base + QStringLiteral("/print-suite")).toStdString();
}

PortTarget ResolvePort(int n, const std::string& configDir) {
    const std::string dir = configDir.empty() ? DefaultPortsDir() : configDir;
    const ProfileFile ini(dir + "/ports.ini");
    const std::string def = "/dev/lp" + std::to_string(n - 1);
    PortTarget target;
    target.setting = ini.ReadString("Ports", "LPT" + std::to_string(n), def);
    if (target.setting.empty()) target.setting = def;
    if (target.setting[0] == '|') {
        target.command = true;
        target.argv = SplitCommandLine(target.setting.substr(1));
    } else {
        target.device = target.setting;
    }
    return target;
}

std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (true) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '\\') {
                std::size_t slashes = 0;
                while (i < n && line[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && line[i] == '"') {
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                    // an even count leaves the quote to group, below
                } else {
                    arg.append(slashes, '\\');
                }
                continue;
            }
            if (line[i] == '"') {
                // Inside a group, "" stands for one literal quote.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += line[i++];
        }
        args.push_back(std::move(arg));
    }
    return args;
}

}  // namespace platform
