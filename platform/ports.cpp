/*
 * Maps a printer port number to a device path or a command line, reading ports.ini anew on each
 * call.
 */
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
    // A key present but empty counts as missing, which also guarantees a first character for the
    // test below.
    if (target.setting.empty()) target.setting = def;
    // "|lp -d x" gives the arguments "lp", "-d" and "x"; a lone "|" gives a command with an empty
    // argv.
    if (target.setting[0] == '|') {
        target.command = true;
        target.argv = SplitCommandLine(target.setting.substr(1));
    } else {
        target.device = target.setting;
    }
    return target;
}

}  // namespace platform
