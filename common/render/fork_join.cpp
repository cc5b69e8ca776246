/*
 * Splits a job into numbered parts that the calling thread and waiting helpers claim from a shared
 * counter. mutex_ guards the job's state but is released while a part runs; job_ keeps a second
 * job from overwriting that state.
 */
#include "common/render/fork_join.h"

namespace common::render {

ForkJoin::ForkJoin(int threads) {
    for (int i = 1; i < threads; ++i) helpers_.emplace_back([this] { Help(); });
}

ForkJoin::~ForkJoin() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    work_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
}

void ForkJoin::Run(int count, const std::function<void(int)>& task) {
    if (count <= 0) return;
    if (helpers_.empty() || count == 1) {
        for (int i = 0; i < count; ++i) task(i);
        return;
    }
    // Held until the job ends, so a task must not start another multi-part job on this object.
    const std::lock_guard job(job_);
    std::unique_lock lock(mutex_);
    task_ = &task;
    count_ = count;
    next_ = 0;
    finished_ = 0;
    work_.notify_all();
    while (RunNext(lock)) {
    }
    // Helpers may still be running claimed parts, and task_ points to the caller's function, which
    // must outlive them.
    done_.wait(lock, [this] { return finished_ == count_; });
    task_ = nullptr;
    count_ = 0;
}

bool ForkJoin::RunNext(std::unique_lock<std::mutex>& lock) {
    if (task_ == nullptr || next_ >= count_) return false;
    const int part = next_++;
    const std::function<void(int)>& task = *task_;
    lock.unlock();
    task(part);
    lock.lock();
    if (++finished_ == count_) done_.notify_all();
    return true;
}

void ForkJoin::Help() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return closing_ || (task_ != nullptr && next_ < count_); });
        if (closing_) return;
        while (RunNext(lock)) {
        }
    }
}

}  // namespace common::render
