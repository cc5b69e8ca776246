// The print loop's environment for Lettrun's window: the chosen printer, with notices,
// messages and the rhythm of events the window's (common::ShownInWindow).
#pragma once

#include "lettrun/print_environment.h"

#include "common/widgets/window_print_environment.h"

namespace lettrun {

class WindowPrintEnvironment : public common::ShownInWindow<PrinterPrintEnvironment> {
public:
    // `notice` is the program's one notice window; it must outlive the environment.
    WindowPrintEnvironment(PrinterChoice choice, common::THinweis& notice)
        : ShownInWindow(notice, common::print::SteadyMilliseconds, std::move(choice)) {}
};

}  // namespace lettrun
