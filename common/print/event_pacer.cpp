/*
 * Rations rounds by comparing a replaceable clock with the last round granted, and keeps a single
 * progress value that newer ones overwrite.
 */
#include "common/print/event_pacer.h"

#include <chrono>
#include <utility>

namespace common::print {

long long SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

EventPacer::EventPacer(MillisecondClock clock, int intervalMs)
    : clock_(std::move(clock)), intervalMs_(intervalMs) {}

bool EventPacer::Due() {
    const long long now = clock_();
    // After a round at 100 with 20 ms, 119 is refused and 120 granted.
    if (lastRound_ && now - *lastRound_ < intervalMs_) return false;
    lastRound_ = now;
    return true;
}

void EventPacer::Progress(int percent) {
    pending_ = percent;
}

std::optional<int> EventPacer::TakeProgress() {
    return std::exchange(pending_, std::nullopt);
}

}  // namespace common::print
