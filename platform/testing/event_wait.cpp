#include "platform/testing/event_wait.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace platform::testing {

void RunEventsUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void RunEventRounds(int rounds) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
}

}  // namespace platform::testing
