// The rhythm in which a window lets its pending events run while a job is written: at most
// once per interval (20 ms), never once per line, and the progress value that arrived
// between two rounds kept until it can be shown.
#pragma once

#include <functional>
#include <optional>

namespace common::print {

// A monotonic clock in milliseconds.
using MillisecondClock = std::function<long long()>;
long long SteadyMilliseconds();

class EventPacer {
public:
    static constexpr int kIntervalMs = 20;

    explicit EventPacer(MillisecondClock clock = SteadyMilliseconds, int intervalMs = kIntervalMs);

    // True when the last round is at least one interval ago (or there was none); a new
    // interval starts then.
    bool Due();
    // Keeps `percent` as the value to show next.
    void Progress(int percent);
    // The value kept and not shown yet, once.
    std::optional<int> TakeProgress();

private:
    MillisecondClock clock_;
    int intervalMs_;
    std::optional<long long> lastRound_;
    std::optional<int> pending_;
};

}  // namespace common::print
