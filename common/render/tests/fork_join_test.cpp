#include "common/render/fork_join.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using common::render::ForkJoin;

// Every part runs once and has run when Run returns, whatever the number of threads and parts;
// the helpers take part (with more parts than one thread could take before the others start).
TEST(ForkJoin, RunsEveryPartOnceBeforeReturning) {
    for (const int threads : {1, 2, 4}) {
        ForkJoin workers(threads);
        EXPECT_EQ(workers.Threads(), threads);
        for (const int parts : {0, 1, 3, 4, 64}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(parts) + " parts");
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(parts));
            workers.Run(parts, [&runs](int part) { ++runs[static_cast<std::size_t>(part)]; });
            for (int part = 0; part < parts; ++part)
                EXPECT_EQ(runs[static_cast<std::size_t>(part)].load(), 1) << "part " << part;
        }
    }
}

TEST(ForkJoin, SpreadsThePartsOverItsThreads) {
    ForkJoin workers(3);
    std::mutex mutex;
    std::set<std::thread::id> seen;
    std::atomic<int> waiting{0};
    // Each of the three parts waits until all three have started: only three threads at once
    // get past it.
    workers.Run(3, [&](int) {
        {
            std::lock_guard lock(mutex);
            seen.insert(std::this_thread::get_id());
        }
        ++waiting;
        while (waiting.load() < 3) std::this_thread::yield();
    });
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen.count(std::this_thread::get_id()));
}

}  // namespace
