// The print run of Dorrith's "Drucken" button: the file list split at ";", every pattern
// searched in the directory, every file found written as one job per copy into one output
// (the shared pattern walk and output of common/print). Everything the run does besides
// writing the jobs goes through a PrintEnvironment, so the window, the batch mode and the
// tests each bring their own.
#pragma once

#include "common/core/buf_file.h"
#include "common/print/print_run.h"
#include "dorrith/print_job.h"

#include <optional>
#include <string>
#include <vector>

namespace dorrith {

// The main window's top-left corner on the screen; message boxes and the notice window
// appear 50 pixels right of and below it.
using WindowPos = common::print::WindowPos;

// What the run takes from the main window when the button is pressed.
struct PrintRequest {
    std::string fileList;   // patterns separated by ";" (FileEdit)
    std::string directory;  // directory of the patterns and of the files found (VerzEdit)
    int printer = 3;        // 1..4: port LPT1..LPT4; any other value: the print file
    std::string printFile;  // output file name (PrtFileEdit), joined with the directory
    // The print file comes from a settings file (never reached through a link, only a plain
    // file or a new one); true in the window, and in batch runs without --output.
    bool printFileFromSettings = false;
    std::vector<std::string> protectedFiles;  // never the output: the settings file
    int copies = 1;                           // jobs per file (KopEdit); 0 or less writes none
    int layout = 0;                           // LayoutRG: 0 " normal", else " 2 auf 1"
    int duplex = 0;                           // DuplexRG: 0 " aus", else " ein"
    double paperWidth = 21.0;                 // cm
    double paperHeight = 29.6;                // cm
    std::optional<WindowPos> window;          // none (batch): messages centred
};

// The notice shown for every file found.
using Notice = common::print::Notice;

// The side effects of a run. SystemPrintEnvironment (below) has the real searching and
// ports; the window and the batch mode add how they show notices and messages. EndWanted is
// asked before every file and copy, with every progress step, and every few milliseconds
// while a port or printer program takes nothing or a printer program is waited for.
class PrintEnvironment : public JobEvents, public common::print::NoticeDisplay {
public:
    // The names (without directory) of the regular files that `pattern` (directory joined
    // with one piece of the list) names, in the order they are to be printed.
    virtual std::vector<std::string> FindFiles(const std::string& pattern) = 0;
    // The folder of ports.ini; empty: the suite's folder in the user's configuration.
    virtual std::string PortsDir() const { return {}; }
};

// The real file system and ports; notices and messages are left to the derived class.
class SystemPrintEnvironment : public PrintEnvironment {
public:
    // `portsDir` holds ports.ini; empty: the suite's folder in the user's configuration.
    explicit SystemPrintEnvironment(std::string portsDir = {});

    std::vector<std::string> FindFiles(const std::string& pattern) override;
    std::string PortsDir() const override { return portsDir_; }

private:
    std::string portsDir_;
};

struct PrintOutcome {
    double scale = 0;  // r of this run, for the form to keep
    bool outputOpened = false;
    bool failed = false;        // a write error ended the run (reported)
    bool ended = false;         // the user ended the run (closed the notice); nothing reported
    int jobs = 0;               // jobs written completely
    int missingFiles = 0;       // jobs whose input could not be opened (reported)
    int missingPatterns = 0;    // patterns that matched no file (reported)
    int skipped = 0;            // files skipped because they are the output
    std::string failureDetail;  // how the output failed at its close, e.g. a program's exit

    // The run searched the list and printed nothing because no piece of it named a file
    // (a typo, or only the output itself).
    bool FoundNothing() const { return !failed && !ended && jobs == 0 && missingPatterns > 0; }
};

// The message for paper whose usable area (1 cm of margins taken off) is empty.
std::string PaperTooSmallMessage(double paperWidth, double paperHeight);
bool PaperUsable(double paperWidth, double paperHeight);

// The output name N of a request: "LPT" + n for a port, else the print file joined with
// the directory.
std::string OutputName(const PrintRequest& request);

// Runs the whole print: opens the output once, writes the jobs, closes the output, and while
// a printer program is waited for at the end shows that on a notice. A run whose end is
// wanted leaves between two lines (`ended`, nothing reported). Paper of 1 cm or less is refused
// with a message before anything is opened. A port that cannot be opened, or a print file that must
// not be written, raises platform::InOutError (with the message for the user) before anything is
// shown; the print file itself is created only for the first job, and a file that is the
// output is never read. A read error raises after the output and the notice were closed.
PrintOutcome RunPrintLoop(const PrintRequest& request, PrintEnvironment& env);

}  // namespace dorrith
