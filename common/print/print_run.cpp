/*
 * Places a run's messages and shows its notices, with RunNotice tracking whether one is up so that
 * leaving by return or by exception closes it.
 */
#include "common/print/print_run.h"

#include "common/print/output.h"

namespace common::print {

ScreenCorner MessageCorner(const std::optional<WindowPos>& window) {
    if (!window) return {};
    return {window->left + 50, window->top + 50};
}

void EndIfWanted(NoticeDisplay& display) {
    if (display.EndWanted()) throw RunEnded{};
}

RunNotice::~RunNotice() {
    if (!shown_) return;
    // An exception that left the destructor would terminate the program.
    try {
        display_.CloseNotice();
    } catch (...) {
        // leaving with another error already
    }
}

void RunNotice::Show(const Notice& notice) {
    display_.ShowNotice(notice);
    shown_ = true;
}

void RunNotice::Close() {
    if (!shown_) return;
    // Cleared first, so that the destructor does not close again if CloseNotice throws.
    shown_ = false;
    display_.CloseNotice();
}

Notice ProgramWaitNotice(const std::string& program, const std::string& caption, int x, int y) {
    Notice n;
    n.text = program;
    n.desc = "Drucker:";
    n.caption = caption;
    n.prompt = "Warten, bis das Druckerprogramm fertig ist";
    n.progress = -1;
    n.x = x;
    n.y = y;
    return n;
}

std::string CloseShowingWait(PrintOutput& output, NoticeDisplay& display,
                             const std::string& caption, ScreenCorner corner) {
    RunNotice notice(display);
    if (output.RunsProgram()) {
        // Laid out anew for its own texts, whatever the run showed before.
        display.CloseNotice();
        notice.Show(ProgramWaitNotice(output.File().name, caption, corner.x, corner.y));
    }
    // RunsProgram is asked before this because Close resets childPid; the notice goes down only
    // after Close has returned, when its destructor runs.
    return output.Close();
}

}  // namespace common::print
