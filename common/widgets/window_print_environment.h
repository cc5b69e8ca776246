// The print loop's environment in a program's window: notices in the notice window, messages
// in boxes at the window, and pending events let run at most every 20 ms while a run works
// (after lines, and after every block a slow printer took). A progress value that came
// between two rounds is shown at the next round, or before the notice is reset or closed.
// The user closing the notice during the run asks it to end.
#pragma once

#include "common/print/event_pacer.h"
#include "common/print/print_run.h"

#include <string>
#include <utility>

namespace common {

class THinweis;

// What the window shows of a run, the same in every program.
class WindowRunDisplay {
public:
    // `notice` is the program's one notice window; it must outlive the display.
    WindowRunDisplay(THinweis& notice, print::MillisecondClock clock);

    // Moves the bar and lets events run, but only when the last round is 20 ms ago; a run
    // calls this whenever the value changes, which may be far more often.
    void SetProgress(int percent);
    void ShowError(const std::string& message, int x, int y);
    void ShowNotice(const print::Notice& notice);
    void CloseNotice();
    void ProcessEvents();
    bool EndWanted() const;

private:
    // Puts a kept progress value into the bar.
    void ShowKeptProgress();

    THinweis& notice_;
    print::EventPacer pacer_;
};

// A program's print environment `Base` (its files and its output) with what the run shows
// going to the window.
template <class Base>
class ShownInWindow : public Base {
public:
    // How long a run works at least between two rounds of pending events.
    static constexpr int kEventIntervalMs = print::EventPacer::kIntervalMs;

    // `clock` paces the rounds of events (tests bring their own); `baseArgs` go to `Base`.
    template <class... BaseArgs>
    ShownInWindow(THinweis& notice, print::MillisecondClock clock, BaseArgs&&... baseArgs)
        : Base(std::forward<BaseArgs>(baseArgs)...), display_(notice, std::move(clock)) {}

    void SetProgress(int percent) override { display_.SetProgress(percent); }
    void ShowError(const std::string& message, int x, int y) override {
        display_.ShowError(message, x, y);
    }
    void ShowNotice(const print::Notice& notice) override { display_.ShowNotice(notice); }
    void CloseNotice() override { display_.CloseNotice(); }
    void ProcessEvents() override { display_.ProcessEvents(); }
    bool EndWanted() override { return display_.EndWanted(); }

private:
    WindowRunDisplay display_;
};

}  // namespace common
