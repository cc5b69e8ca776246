// The printer ports LPT1..LPT4: where each one's output goes, from the "Ports" section of
// ports.ini in the suite's own configuration folder (never from a file in the current
// directory, which may have come with someone else's folder).
#pragma once

#include "platform/process.h"

#include <string>
#include <vector>

namespace platform {

// Where a port's output goes: an existing device or file, or a program that takes the job
// on its standard input.
struct PortTarget {
    std::string setting;            // the value as configured, for messages
    std::string device;             // the device path, when not a command
    std::vector<std::string> argv;  // the program and its arguments, for "|command args"
    bool command = false;

    bool IsCommand() const { return command; }
};

// The folder that holds ports.ini: "print-suite" in the user's configuration folder.
std::string DefaultPortsDir();

// Resolves port `n` (1..4). `configDir` holds ports.ini; empty means DefaultPortsDir().
// A missing file or key gives /dev/lp0../dev/lp3; a value beginning with "|" is a command.
PortTarget ResolvePort(int n, const std::string& configDir = {});

}  // namespace platform
