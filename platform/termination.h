// A batch run told to terminate (SIGTERM, SIGINT, SIGHUP) that must clean up first: while a
// TerminationCatcher lives, such a signal is only noted, the run asks TerminationRequested
// between its steps and ends there, and the program then dies of the signal as it would have.
#pragma once

namespace platform {

class TerminationCatcher {
public:
    TerminationCatcher();
    // Puts back what the signals did before.
    ~TerminationCatcher();
    TerminationCatcher(const TerminationCatcher&) = delete;
    TerminationCatcher& operator=(const TerminationCatcher&) = delete;

    // Ends the process by the signal that came, if one came (with the signal's own default
    // action, so the caller sees the status it expects); otherwise returns.
    void DieOfCaughtSignal();
};

// A terminating signal came while a TerminationCatcher lives.
bool TerminationRequested();

}  // namespace platform
