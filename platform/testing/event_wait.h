// Waiting in tests for what arrives as events: a run on a thread of its own posts what it
// shows and its end to the window's thread, so a test lets events run until it sees them.
#pragma once

#include <functional>

namespace platform::testing {

// Runs the events of this thread until `done` holds, sleeping while none come, so `done` must
// come true together with an event (what a run shows, its end, a timer; WakeEventWait for
// anything else). No time limit (the test runner has one): on a loaded machine a run takes
// as long as it takes.
void RunEventsUntil(const std::function<bool()>& done);

// Wakes a RunEventsUntil of the application's thread to look at its condition again; may be
// called from any thread.
void WakeEventWait();

}  // namespace platform::testing
