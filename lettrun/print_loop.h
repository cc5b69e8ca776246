// The print run of Lettrun's "Drucken" button: the file field split at blanks, every pattern
// searched in the directory, every file found printed as one printer document. What the run
// does besides laying out pages goes through a PrintEnvironment, so the window, the batch
// mode and the tests each bring their own.
#pragma once

#include "common/print/print_run.h"
#include "lettrun/page_layout.h"

#include <optional>
#include <string>
#include <vector>

namespace lettrun {

// The main window's top-left corner; messages and the notice appear 50 pixels right of and
// below it.
using WindowPos = common::print::WindowPos;

// What the run takes from the main window when the button is pressed.
struct PrintRequest {
    std::string fileList;  // patterns separated by blanks (FileEdit)
    // Patterns already apart (a batch call's arguments); when not empty, used instead of
    // fileList, so a name with a blank stays one pattern.
    std::vector<std::string> patterns;
    std::string directory;            // of the patterns and of the files found (VerzEdit)
    LayoutOptions layout;             // everything but the name; margins as stored
    int orientation = 1;              // 0 portrait, 1 landscape
    double paperFeed = 0;             // cm (TopLine)
    std::string printerName;          // shown in the notice
    std::optional<WindowPos> window;  // none (batch): messages centred
};

using Notice = common::print::Notice;

class PrintEnvironment : public ProgressSink, public common::print::NoticeDisplay {
public:
    // The names (without directory) of the regular files that `pattern` names, in order.
    virtual std::vector<std::string> FindFiles(const std::string& pattern) = 0;
    virtual void ShowError(const std::string& message, int x, int y) = 0;

    // Begins the printer document for the text file `path` and returns its canvas, with the
    // print font chosen. Raises (platform::InOutError or std::runtime_error) when the
    // document cannot be begun.
    virtual PageCanvas& BeginDocument(const std::string& path) = 0;
    // Ends the document begun last; raises when it could not be completed (nothing of it is
    // then left under its final name).
    virtual void EndDocument() = 0;
    // Drops the document begun last after a failure; never raises.
    virtual void AbortDocument() noexcept = 0;
};

struct PrintOutcome {
    bool ended = false;       // ended by the user (or a signal) between lines; nothing reported
    int documents = 0;        // documents printed completely
    int missingFiles = 0;     // files that could not be opened (reported)
    int missingPatterns = 0;  // patterns that matched no file (reported)
};

// "<NAME IN CAPITALS> nicht gefunden!"
std::string NotFoundMessage(const std::string& name);

// Runs the whole print. When the environment says the run is to end (asked before every file
// and after every line), it ends there with `ended` set: the document being written is
// dropped, so no part of it is left, and nothing is reported. A document that cannot be
// begun or completed raises after the notice has been closed; documents printed before it
// stay printed.
PrintOutcome RunPrintLoop(const PrintRequest& request, PrintEnvironment& env);

}  // namespace lettrun
