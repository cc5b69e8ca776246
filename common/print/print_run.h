// What every printing program's print loop has around its jobs: where its messages appear,
// the notice for the file printing now and the display it goes to, the guard that closes it
// on every way out, the notice while a printer program is waited for, and how a run the user
// ended leaves its loop.
#pragma once

#include <optional>
#include <string>

namespace common::print {

class PrintOutput;

// The main window's top-left corner on the screen.
struct WindowPos {
    int left = 0;
    int top = 0;
};

// The top-left corner of a message box or the notice; negative: centred.
struct ScreenCorner {
    int x = -1;
    int y = -1;
};

// Where a run's messages and notice appear: 50 pixels right of and below the main window,
// or centred in a run without one (a batch run).
ScreenCorner MessageCorner(const std::optional<WindowPos>& window);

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

// The notice side of a run's environment: the window shows it, a batch run shows nothing.
class NoticeDisplay {
public:
    virtual ~NoticeDisplay() = default;
    virtual void ShowNotice(const Notice& notice) = 0;
    virtual void CloseNotice() = 0;
    // The user asked to end the run (closed the notice or the window, or a batch run was
    // told to terminate). Asked between lines and while an output waits.
    virtual bool EndWanted() { return false; }
};

// Raised between lines when the display says the run is to end: the loop leaves at once,
// drops the document it was writing and reports nothing. Not a std::exception, so that no
// handler of errors takes it for one.
struct RunEnded {};

// Raises RunEnded when `display` says the run is to end.
void EndIfWanted(NoticeDisplay& display);

// The notice of the file printing now: shown for each file, closed after a pattern's last
// file and on every way out of the run.
class RunNotice {
public:
    explicit RunNotice(NoticeDisplay& display) : display_(display) {}
    // Closes a notice still shown; never raises (the run may be leaving with an error).
    ~RunNotice();
    RunNotice(const RunNotice&) = delete;
    RunNotice& operator=(const RunNotice&) = delete;

    void Show(const Notice& notice);
    // Closes the notice if one is shown.
    void Close();

private:
    NoticeDisplay& display_;
    bool shown_ = false;
};

// The notice while the run waits for a printer program to take the rest of the job and end:
// `program` names it ("LPT1 (lp)"); caption and corner as the run's other notices.
Notice ProgramWaitNotice(const std::string& program, const std::string& caption, int x, int y);

// Closes `output` as PrintOutput::Close does; while a printer program is waited for, the
// notice of ProgramWaitNotice stays on `display` until the program has ended.
std::string CloseShowingWait(PrintOutput& output, NoticeDisplay& display,
                             const std::string& caption, ScreenCorner corner);

}  // namespace common::print
