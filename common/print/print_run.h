// What every printing program's print loop has around its jobs: where its messages appear,
// the notice for the file printing now and the display it goes to, the guard that closes it
// on every way out, and the lock that keeps a second run from starting while one is going on.
#pragma once

#include <optional>
#include <string>

namespace common::print {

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
    // Lets pending user-interface events run; may do nothing when it ran a moment ago.
    virtual void ProcessEvents() = 0;
    // The user asked to end the run (closed the notice); a batch run never does.
    virtual bool EndWanted() { return false; }
};

// The notice of the file printing now: shown for each file, closed after a pattern's last
// file and on every way out of the run.
class RunNotice {
public:
    explicit RunNotice(NoticeDisplay& display) : display_(display) {}
    // Closes a notice still shown; never raises (the run may be leaving with an error).
    ~RunNotice();
    RunNotice(const RunNotice&) = delete;
    RunNotice& operator=(const RunNotice&) = delete;

    // Shows `notice` and lets events run once, so that it is on the screen before the file
    // is printed.
    void Show(const Notice& notice);
    // Closes the notice if one is shown.
    void Close();

private:
    NoticeDisplay& display_;
    bool shown_ = false;
};

// Held for the length of a run. Everything runs on the one user-interface thread, and the
// events a run lets through may press its button again: such a run finds the lock busy.
class RunLock {
public:
    // `active` is the program's flag for a run going on.
    explicit RunLock(bool& active) : active_(active), busy_(active) { active_ = true; }
    ~RunLock() {
        if (!busy_) active_ = false;
    }
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Another run holds the lock: this one must do nothing.
    bool Busy() const { return busy_; }

private:
    bool& active_;
    const bool busy_;
};

}  // namespace common::print
