/*
 * Shares out the items of one task under a single lock. Run publishes the task and raises round_
 * to wake the threads; they and the caller then take the next index in Drain until count_ is
 * reached.
 */
#include "support/keyed/V5R_WorkerPool.h"

V5R_WorkerPool::V5R_WorkerPool(unsigned threads) {
    for (unsigned w = 1; w < threads; ++w) workers_.emplace_back(&V5R_WorkerPool::Work, this, w);
}

V5R_WorkerPool::~V5R_WorkerPool() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& w : workers_) w.join();
}

// Takes items until none is left; the lock is held between items, never while one runs.
void V5R_WorkerPool::Drain(std::unique_lock<std::mutex>& hold, unsigned worker) {
    ++busy_;
    while (next_ < count_) {
        const std::size_t item = next_++;
        const Task& task = *task_;
        hold.unlock();
        task(item, worker);
        hold.lock();
    }
    --busy_;
}

void V5R_WorkerPool::Work(unsigned worker) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        // Comparing round numbers lets a thread that was still busy when wake_ was notified see
        // the new round here without sleeping.
        wake_.wait(hold, [&] { return stop_ || round_ != seen; });
        if (stop_) return;
        seen = round_;
        Drain(hold, worker);
        if (busy_ == 0) done_.notify_all();
    }
}

void V5R_WorkerPool::Run(std::size_t count, const Task& task) {
    std::unique_lock<std::mutex> hold(lock_);
    task_ = &task;
    count_ = count;
    next_ = 0;
    ++round_;
    wake_.notify_all();
    Drain(hold, 0);
    // The caller's Drain ends once every item is taken, and a thread raises busy_ before taking
    // one, so zero here means that every item is done.
    done_.wait(hold, [&] { return busy_ == 0; });
    task_ = nullptr;
    count_ = next_ = 0;
}
