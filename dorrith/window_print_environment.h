// The print loop's environment for Dorrith's window: notices in the notice window, messages
// in boxes at the window, and pending events let run at most every 20 ms while jobs run
// (after lines and after every block a slow port took). A progress value that came between
// two rounds is shown at the next round, or before the notice is reset or closed.
#pragma once

#include "dorrith/print_loop.h"

#include "common/print/event_pacer.h"

namespace common {
class THinweis;
}

namespace dorrith {

class WindowPrintEnvironment : public SystemPrintEnvironment {
public:
    // How long the loop works at least between two rounds of pending events.
    static constexpr int kEventIntervalMs = common::print::EventPacer::kIntervalMs;

    // `notice` is the program's one notice window; it must outlive the environment.
    // `clock` paces the rounds of events (tests bring their own).
    explicit WindowPrintEnvironment(
        common::THinweis& notice, std::string portsDir = {},
        common::print::MillisecondClock clock = common::print::SteadyMilliseconds);

    // Moves the bar and lets events run, but only when the last round is 20 ms ago; the job
    // calls this whenever the value changes, which may be far more often.
    void SetProgress(int percent) override;
    void ShowError(const std::string& message, int x, int y) override;
    void ShowNotice(const Notice& notice) override;
    void CloseNotice() override;
    void ProcessEvents() override;

private:
    // Puts a kept progress value into the bar.
    void ShowKeptProgress();

    common::THinweis& notice_;
    common::print::EventPacer pacer_;
};

}  // namespace dorrith
