// Starting other programs without a shell: the C-runtime splitting of a command line, the
// program found in PATH as a shell finds a bare name, started with posix_spawnp either
// detached (the launcher) or with a pipe into its standard input (printer ports), and the
// way it ended as text for messages. A program that writes into pipes calls
// IgnoreBrokenPipes() once at start-up.
#pragma once

#include "platform/language.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Splits a command line as a C runtime does: blanks and tabs separate arguments, double
// quotes group (and may start or end inside an argument), backslashes are literal except
// before a double quote: 2n backslashes and a quote give n backslashes and a grouping quote,
// 2n+1 give n backslashes and a literal quote. Inside a group, "" is one literal quote.
std::vector<std::string> SplitCommandLine(const std::string& line);

// The file a shell would run for `program`: a name with a "/" as it stands, a bare name
// looked up in PATH (the system's default path when PATH is unset). Only regular files
// that may be executed count; empty when there is none.
std::string FindProgram(const std::string& program);

// Why `program` cannot be started, as an errno value: ENOENT when a shell would not find
// it, EACCES when it may not be executed, EISDIR for a directory; 0 when it can.
int StartProblem(const std::string& program);

// Makes a write into a pipe whose reader has gone come back as EPIPE instead of ending this
// process. Every program calls it once at start-up; children started here get the default
// behaviour back.
void IgnoreBrokenPipes();

// A started program with a pipe into its standard input.
struct PipedChild {
    int pid = -1;
    int stdinFd = -1;  // the writing end, close-on-exec; the caller closes it
};

// Starts argv[0] (looked up as FindProgram does) with argv as its arguments and a new pipe
// as its standard input. Raises platform::InOutError ("start <program>: ...") when the
// program cannot be started.
PipedChild StartWithPipe(const std::vector<std::string>& argv);

// Starts argv[0] in a session of its own, its standard input from /dev/null, and does not
// wait for it; the pid, or raises platform::InOutError. `workingDir` empty: this process's.
// The program is not waited for: it is reaped by the system once this process has ended.
int StartDetached(const std::vector<std::string>& argv, const std::string& workingDir = {});

// How a waited-for program ended.
struct ExitStatus {
    bool exited = false;  // ended by itself, with `code`
    int code = 0;
    int signal = 0;  // ended by this signal (when not exited)

    bool Ok() const { return exited && code == 0; }
};

// Waits for `pid` (repeating on EINTR). Raises platform::InOutError when it cannot.
ExitStatus WaitForChild(int pid, const std::string& name);
// Waits for `pid` in slices of `sliceMs`, calling `keepWaiting` after each; when it returns
// false the program is killed (SIGKILL) and reaped, and its status tells of the signal.
ExitStatus WaitForChild(int pid, const std::string& name, int sliceMs,
                        const std::function<bool()>& keepWaiting);
ExitStatus FromWaitStatus(int status);

// The way a program ended, for messages: "exit status 3" / "Exit-Status 3",
// "signal 15 (Terminated)" / "Signal 15 (Terminated)".
std::string DescribeExit(const ExitStatus& status, Language language = Language::English);

}  // namespace platform
