// The print loop's environment for Dorrith's window: the real files and ports, with notices,
// messages and progress going to the window's TPrintRun (common::ShownInWindow).
#pragma once

#include "dorrith/print_loop.h"

#include "common/widgets/window_print_environment.h"

namespace dorrith {

class WindowPrintEnvironment : public common::ShownInWindow<SystemPrintEnvironment> {
public:
    // Made on the run's thread from the side TPrintRun::Start hands it.
    explicit WindowPrintEnvironment(common::RunSide& side, std::string portsDir = {})
        : ShownInWindow(side, std::move(portsDir)) {}
};

}  // namespace dorrith
