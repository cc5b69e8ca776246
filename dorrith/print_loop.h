// The print run of Dorrith's "Drucken" button: the file list split at ";", every pattern
// searched in the directory, every file found written as one job per copy into one output.
// Everything the run does besides writing the jobs goes through a PrintEnvironment, so the
// window, the batch mode and the tests each bring their own.
#pragma once

#include "common/core/buf_file.h"
#include "dorrith/print_job.h"

#include <optional>
#include <string>
#include <vector>

namespace dorrith {

// The main window's top-left corner on the screen; message boxes and the notice window
// appear 50 pixels right of and below it.
struct WindowPos {
    int left = 0;
    int top = 0;
};

// What the run takes from the main window when the button is pressed.
struct PrintRequest {
    std::string fileList;             // patterns separated by ";" (FileEdit)
    std::string directory;            // directory of the patterns and of the files found (VerzEdit)
    int printer = 3;                  // 1..4: port LPT1..LPT4; any other value: the print file
    std::string printFile;            // output file name (PrtFileEdit), joined with the directory
    int copies = 1;                   // jobs per file (KopEdit); 0 or less writes none
    int layout = 0;                   // LayoutRG: 0 " normal", else " 2 auf 1"
    int duplex = 0;                   // DuplexRG: 0 " aus", else " ein"
    double paperWidth = 21.0;         // cm
    double paperHeight = 29.6;        // cm
    std::optional<WindowPos> window;  // none (batch): messages centred
};

// The notice shown for every file found.
struct Notice {
    std::string text;     // the file's full path
    std::string desc;     // in front of the text
    std::string suffix;   // behind the text
    std::string caption;  // window caption
    std::string prompt;   // line under the frame
    int progress = 0;     // starting value of the bar; negative: no bar
    int x = -1;           // top-left corner; negative: centred
    int y = -1;
};

// The side effects of a run. SystemPrintEnvironment (below) has the real searching and
// opening; the window and the batch mode add how they show notices and messages.
class PrintEnvironment : public JobEvents {
public:
    // The names (without directory) of the regular files that `pattern` (directory joined
    // with one piece of the list) names, in the order they are to be printed.
    virtual std::vector<std::string> FindFiles(const std::string& pattern) = 0;
    // Opens `out` for writing: the port `printer` (1..4) or else the file `fileName`,
    // created or truncated. Raises platform::InOutError when that is not possible.
    virtual void OpenOutput(common::TBufFile& out, int printer, const std::string& fileName) = 0;
    // True when `path` is the very file the open output writes into (same device and inode),
    // whatever its spelling.
    virtual bool IsOutput(const std::string& path, const common::TBufFile& out) = 0;

    virtual void ShowNotice(const Notice& notice) = 0;
    virtual void CloseNotice() = 0;
    // Lets pending user-interface events run. May do nothing when it ran a moment ago.
    virtual void ProcessEvents() = 0;
};

// The real file system and ports; notices and messages are left to the derived class.
class SystemPrintEnvironment : public PrintEnvironment {
public:
    // `portsDir` holds ports.ini; empty: the suite's folder in the user's configuration.
    explicit SystemPrintEnvironment(std::string portsDir = {});

    std::vector<std::string> FindFiles(const std::string& pattern) override;
    void OpenOutput(common::TBufFile& out, int printer, const std::string& fileName) override;
    bool IsOutput(const std::string& path, const common::TBufFile& out) override;

private:
    std::string portsDir_;
};

struct PrintOutcome {
    double scale = 0;   // r of this run, for the form to keep
    bool busy = false;  // another run was going on: this one did nothing
    bool outputOpened = false;
    bool failed = false;      // a write error ended the run (reported)
    int jobs = 0;             // jobs written completely
    int missingFiles = 0;     // jobs whose input could not be opened (reported)
    int missingPatterns = 0;  // patterns that matched no file (reported)
    int skipped = 0;          // files skipped because they are the output
};

// The output name N of a request: "LPT" + n for a port, else the print file joined with
// the directory.
std::string OutputName(const PrintRequest& request);

// Runs the whole print: opens the output once, writes the jobs, closes the output. A run
// started while another is going on (the events processed during a job can click again)
// returns at once with `busy` set. An output that cannot be opened raises
// platform::InOutError before anything is shown; a read error raises it after the output
// and the notice have been closed.
PrintOutcome RunPrintLoop(const PrintRequest& request, PrintEnvironment& env);

}  // namespace dorrith
