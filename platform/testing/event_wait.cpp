/*
 * Pairs a loop that sleeps between events with an empty queued call that ends its sleep.
 */
#include "platform/testing/event_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

namespace platform::testing {

// `done` is tested first, so a condition that already holds runs no events.
void RunEventsUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void WakeEventWait() {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] {}, Qt::QueuedConnection);
}

}  // namespace platform::testing
