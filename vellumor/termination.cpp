/*
 * A signal handler sets a flag and writes a byte to a socket pair. A notifier on the other end
 * runs the reaction from the event loop, outside signal context. Polling callers need only the
 * flag.
 */
#include "vellumor/termination.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <utility>

namespace vellumor {

namespace {

int pipeEnds[2] = {-1, -1};
volatile std::sig_atomic_t asked = 0;

void Caught(int) {
    asked = 1;
    const char byte = 1;
    if (pipeEnds[1] >= 0) {
        const ssize_t written = write(pipeEnds[1], &byte, 1);
        static_cast<void>(written);
    }
}

}  // namespace

void OnTermination(QObject* context, std::function<void()> react) {
    // Made once and kept; non-blocking, so a full socket cannot stall the handler and the drain
    // loop ends when empty.
    if (pipeEnds[0] < 0 &&
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0)
        return;
    // One notifier for the one pair of sockets; the reaction set last is the one that runs.
    static QSocketNotifier* notifier = nullptr;
    delete notifier;
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, context);
    // The context may delete its notifier first; clearing the pointer prevents a second delete.
    QObject::connect(notifier, &QObject::destroyed, [] { notifier = nullptr; });
    QObject::connect(notifier, &QSocketNotifier::activated, context, [react = std::move(react)] {
        char bytes[16];
        // Signals whose bytes are drained together run the reaction once.
        while (read(pipeEnds[0], bytes, sizeof bytes) > 0) {
        }
        react();
    });
    struct sigaction action {};
    action.sa_handler = Caught;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool TerminationAsked() {
    return asked != 0;
}

}  // namespace vellumor
