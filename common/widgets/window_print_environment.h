// The print loop's environment in a program's window: what the run shows goes to its
// TPrintRun (the notice, the progress at most every 20 ms, message boxes at the window), and
// the user closing the notice or the window asks the run to end. Made on the run's thread,
// by the work handed to TPrintRun::Start.
#pragma once

#include "common/widgets/print_run.h"

#include <string>
#include <utility>

namespace common {

// A program's print environment `Base` (its files and its output) with what the run shows
// going to the window.
template <class Base>
class ShownInWindow : public Base {
public:
    // How often at most a progress value reaches the window.
    static constexpr int kEventIntervalMs = print::EventPacer::kIntervalMs;

    // `side` is the run's side of the window's TPrintRun; `baseArgs` go to `Base`.
    template <class... BaseArgs>
    explicit ShownInWindow(RunSide& side, BaseArgs&&... baseArgs)
        : Base(std::forward<BaseArgs>(baseArgs)...), side_(side) {}

    void SetProgress(int percent) override { side_.SetProgress(percent); }
    void ShowError(const std::string& message, int x, int y) override {
        side_.ShowError(message, x, y);
    }
    void ShowNotice(const print::Notice& notice) override { side_.ShowNotice(notice); }
    void CloseNotice() override { side_.CloseNotice(); }
    bool EndWanted() override { return side_.EndWanted(); }

private:
    RunSide& side_;
};

}  // namespace common
