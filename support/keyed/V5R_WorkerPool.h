#pragma once
// A fixed set of threads that run the items of one task at a time together with the caller.
//
// Run hands out items [0, count) one by one to the pool's threads and to the calling thread and
// returns when every item is done. The threads start with the pool, wait on a condition
// variable between tasks and are joined by the destructor. One mutex guards the task, the next
// item and the count of threads at work; a task's items run without it.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class V5R_WorkerPool {
public:
    // item, and the number of the thread running it: 0 for the caller, 1 .. Threads() - 1.
    using Task = std::function<void(std::size_t item, unsigned worker)>;

    explicit V5R_WorkerPool(unsigned threads);
    ~V5R_WorkerPool();
    V5R_WorkerPool(const V5R_WorkerPool&) = delete;
    V5R_WorkerPool& operator=(const V5R_WorkerPool&) = delete;

    unsigned Threads() const { return static_cast<unsigned>(workers_.size()) + 1; }
    // Runs task on every item; one task at a time per pool.
    void Run(std::size_t count, const Task& task);

private:
    void Work(unsigned worker);
    void Drain(std::unique_lock<std::mutex>& hold, unsigned worker);

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const Task* task_ = nullptr;
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    unsigned busy_ = 0;
    std::uint64_t round_ = 0;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};
