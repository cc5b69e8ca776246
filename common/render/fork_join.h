// A few threads that take part in one job of the calling thread and are waited for: the strips
// of a page raster that the library lends only until its callback returns, packed side by side.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace common::render {

class ForkJoin {
public:
    // `threads` in all, the calling thread among them: `threads - 1` helpers are started.
    explicit ForkJoin(int threads);
    ~ForkJoin();
    ForkJoin(const ForkJoin&) = delete;
    ForkJoin& operator=(const ForkJoin&) = delete;

    int Threads() const { return static_cast<int>(helpers_.size()) + 1; }
    // Runs task(0) .. task(count - 1), each once, on the helpers and the calling thread, and
    // returns when all have returned. The task must not throw. Jobs of two threads run one
    // after the other.
    void Run(int count, const std::function<void(int)>& task);

private:
    void Help();
    // Takes the next part of the job under the lock and runs it without; false when none is
    // left.
    bool RunNext(std::unique_lock<std::mutex>& lock);

    std::mutex job_;  // held by the thread whose job runs
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    const std::function<void(int)>* task_ = nullptr;
    int count_ = 0;
    int next_ = 0;
    int finished_ = 0;
    bool closing_ = false;
    std::vector<std::thread> helpers_;
};

}  // namespace common::render
