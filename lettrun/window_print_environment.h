// The print loop's environment for Lettrun's window: notices in the notice window, messages
// in boxes at the window, pending events let run at most every 20 ms while documents print.
#pragma once

#include "lettrun/print_environment.h"

#include <QElapsedTimer>

namespace common {
class THinweis;
}

namespace lettrun {

class WindowPrintEnvironment : public PrinterPrintEnvironment {
public:
    static constexpr int kEventIntervalMs = 20;

    WindowPrintEnvironment(PrinterChoice choice, common::THinweis& notice)
        : PrinterPrintEnvironment(std::move(choice)), notice_(notice) {}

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

}  // namespace lettrun
