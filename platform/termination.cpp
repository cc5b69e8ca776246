#include "platform/termination.h"

#include <signal.h>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t caught = 0;
struct sigaction before[3];

void Note(int signal) {
    caught = signal;
}

}  // namespace

TerminationCatcher::TerminationCatcher() {
    caught = 0;
    struct sigaction sa {};
    sa.sa_handler = Note;
    sigemptyset(&sa.sa_mask);
    // A second signal of the same kind is not caught: a user who insists ends the run at once.
    sa.sa_flags = SA_RESETHAND;
    for (int i = 0; i < 3; ++i) {
        ::sigaction(kSignals[i], &sa, &before[i]);
        // A signal the caller ignores (nohup, a job in the background) stays ignored.
        if (before[i].sa_handler == SIG_IGN) ::sigaction(kSignals[i], &before[i], nullptr);
    }
}

TerminationCatcher::~TerminationCatcher() {
    for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &before[i], nullptr);
}

void TerminationCatcher::DieOfCaughtSignal() {
    const int signal = caught;
    if (signal == 0) return;
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    ::sigaction(signal, &sa, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
}

bool TerminationRequested() {
    return caught != 0;
}

}  // namespace platform
