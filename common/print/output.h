// The output of a print run: a printer port LPT1..LPT4 (a device or a program from
// ports.ini) or a file. A port's device is opened when the run starts; a printer program is
// looked for then and started for the first job; a file is checked then and created (or
// emptied) only when the first job is written, so that a run that prints nothing, or whose
// only input is the output itself, leaves the file as it was and starts no program. The
// same-file test tells whether an input is the output, whatever its spelling.
#pragma once

#include "common/core/buf_file.h"
#include "platform/language.h"
#include "platform/ports.h"

#include <string>
#include <vector>

namespace common::print {

// True for 1..4, the ports LPT1..LPT4.
bool IsPort(int printer);

// The port a command line names: "LPT1".."LPT4" in any case give 1..4, anything else 0.
int PortNumber(const std::string& name);

struct OutputTarget {
    int printer = 0;   // 1..4: that port; anything else: `file`
    std::string file;  // the output file, a full name
    // Named by a settings file rather than by the user here (a settings file may have come
    // with someone else's folder): the file is never reached through a symbolic link, only
    // as a regular file or a new one.
    bool fromSettings = false;
    // Files the output must never be: the program's settings file.
    std::vector<std::string> protectedFiles;
    std::string portsDir;  // holds ports.ini; empty: the suite's folder of the user
    platform::Language language = platform::Language::German;
};

// "LPT1".."LPT4" or the file.
std::string OutputName(const OutputTarget& target);

// The output a command line names: "LPT1".."LPT4" a port, anything else a file, a relative
// name taken from `currentDir` (where the command was given) unless that is empty.
OutputTarget NamedOutput(const std::string& name, const std::string& currentDir);

class PrintOutput {
public:
    explicit PrintOutput(OutputTarget target);
    PrintOutput(const PrintOutput&) = delete;
    PrintOutput& operator=(const PrintOutput&) = delete;

    // Opens a port's device or finds its program, or checks the file: refused is a folder, a
    // FIFO, a device, a settings file, and (from the settings) a symbolic link. Raises
    // platform::InOutError with a message for the user in the target's language; the file
    // is not touched.
    void Prepare();
    // Creates or empties the file, or starts the printer program (a device is open already,
    // and a plain file behind it is emptied now); call before writing each job.
    // Raises platform::InOutError with a message for the user.
    void EnsureOpen();
    bool IsOpen() const { return file_.fd >= 0; }
    // A printer program was started for the output: Close waits for it to end.
    bool RunsProgram() const { return file_.childPid > 0; }
    common::TBufFile& File() { return file_; }
    const OutputTarget& Target() const { return target_; }

    // True when `path` is the output: the same name, or the same file (device and inode) as
    // the open output or, before it is opened, as the existing output file.
    bool IsOutput(const std::string& path) const;

    // Flushes and closes (waiting for a printer program); empty when that worked, else what
    // went wrong, e.g. "LPT1 (lp): exit status 3". Closing a closed output does nothing.
    std::string Close();
    // The user ended the run while the output waited (see TBufFile::endWanted): what Close
    // says then is no failure to report.
    bool EndedByUser() const { return file_.ended; }

private:
    [[noreturn]] void StartFailed(int code) const;

    OutputTarget target_;
    common::TBufFile file_;
    platform::PortTarget program_;  // a printer program to start for the first job
    std::string programMessage_;    // "LPT1 (|lp) lässt sich nicht starten: "
    std::string programPortsFile_;  // " (Ports stehen in ...)"
    bool startPending_ = false;
    bool emptyPending_ = false;  // a port that names a plain file: emptied for the first job
};

// The system's text for an errno value in `language` (German texts for the common cases).
std::string SystemErrorText(int code, platform::Language language);

}  // namespace common::print
