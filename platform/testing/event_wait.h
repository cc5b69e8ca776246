// Waiting in tests for what arrives as events: a run on a thread of its own posts what it
// shows and its end to the window's thread, so a test lets events run until it sees them.
#pragma once

#include <functional>

namespace platform::testing {

// Runs the events of this thread until `done` holds, sleeping while none come. No time limit
// (the test runner has one): on a loaded machine a run takes as long as it takes.
void RunEventsUntil(const std::function<bool()>& done);

// Lets the events that are due now run `rounds` times, for a test that counts how many
// rounds a window got while something went on.
void RunEventRounds(int rounds);

}  // namespace platform::testing
