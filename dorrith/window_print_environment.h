// The print loop's environment for Dorrith's window: notices in the notice window, messages
// in boxes at the window, and pending events let run at most every 20 ms while jobs run.
#pragma once

#include "dorrith/print_loop.h"

#include <QElapsedTimer>

namespace common {
class THinweis;
}

namespace dorrith {

class WindowPrintEnvironment : public SystemPrintEnvironment {
public:
    // How long the loop works at least between two rounds of pending events.
    static constexpr int kEventIntervalMs = 20;

    // `notice` is the program's one notice window; it must outlive the environment.
    explicit WindowPrintEnvironment(common::THinweis& notice, std::string portsDir = {});

    // Moves the bar and lets events run, but only when the last round is 20 ms ago; the job
    // calls this whenever the value changes, which may be far more often.
    void SetProgress(int percent) override;
    void ShowError(const std::string& message, int x, int y) override;
    void ShowNotice(const Notice& notice) override;
    void CloseNotice() override;
    void ProcessEvents() override;

private:
    bool Due();

    common::THinweis& notice_;
    QElapsedTimer sinceEvents_;
};

}  // namespace dorrith
