// The print loop's environment for Lettrun's window: the chosen printer, with notices,
// messages and progress going to the window's TPrintRun (common::ShownInWindow).
#pragma once

#include "lettrun/print_environment.h"

#include "common/widgets/window_print_environment.h"

namespace lettrun {

class WindowPrintEnvironment : public common::ShownInWindow<PrinterPrintEnvironment> {
public:
    // Made on the run's thread from the side TPrintRun::Start hands it.
    WindowPrintEnvironment(common::RunSide& side, PrinterChoice choice)
        : ShownInWindow(side, std::move(choice)) {}
};

}  // namespace lettrun
