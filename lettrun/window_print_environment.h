// The print loop's environment for Lettrun's window: notices in the notice window, messages
// in boxes at the window, pending events let run at most every 20 ms while documents print;
// a progress value that came between two rounds is shown at the next one.
#pragma once

#include "lettrun/print_environment.h"

#include "common/print/event_pacer.h"

namespace common {
class THinweis;
}

namespace lettrun {

class WindowPrintEnvironment : public PrinterPrintEnvironment {
public:
    static constexpr int kEventIntervalMs = common::print::EventPacer::kIntervalMs;

    WindowPrintEnvironment(PrinterChoice choice, common::THinweis& notice)
        : PrinterPrintEnvironment(std::move(choice)), notice_(notice) {}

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

}  // namespace lettrun
