// The print loop's environment for Dorrith's window: the real files and ports, with notices,
// messages and the rhythm of events the window's (common::ShownInWindow).
#pragma once

#include "dorrith/print_loop.h"

#include "common/widgets/window_print_environment.h"

namespace dorrith {

class WindowPrintEnvironment : public common::ShownInWindow<SystemPrintEnvironment> {
public:
    // `notice` is the program's one notice window; it must outlive the environment.
    // `clock` paces the rounds of events (tests bring their own).
    explicit WindowPrintEnvironment(
        common::THinweis& notice, std::string portsDir = {},
        common::print::MillisecondClock clock = common::print::SteadyMilliseconds)
        : ShownInWindow(notice, std::move(clock), std::move(portsDir)) {}
};

}  // namespace dorrith
