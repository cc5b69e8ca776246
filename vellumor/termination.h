// SIGTERM and SIGINT end the viewer as closing it does, so that the temporary folders of its
// render processes go: the signal is turned into an event of the loop.
#pragma once

#include <QObject>

#include <functional>

namespace vellumor {

// From now on SIGTERM and SIGINT run `react` from the event loop (once per signal), until
// `context` goes or another reaction is set. Needs the application object.
void OnTermination(QObject* context, std::function<void()> react);

// True once SIGTERM or SIGINT arrived (for a job that does not run the event loop).
bool TerminationAsked();

}  // namespace vellumor
