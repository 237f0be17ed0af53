#pragma once
// A banner clock that stands still until the test moves it. Tick moves it one second and
// returns once the sleeping rotation thread has handled that second and sleeps again, so a
// test sees each rotation step in turn without depending on real time.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "book/sections/BannerClock.h"

namespace varolis::testing {

class ManualClock : public Kv::BannerClock {
public:
    TimePoint Now() override {
        std::lock_guard lock(mutex_);
        return now_;
    }

    void SleepUntil(TimePoint until, std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        asleepUntil_ = until;
        asleep_ = true;
        changed_.notify_all();
        changed_.wait(lock, stop, [&] { return now_ >= until; });
        asleep_ = false;
    }

    // Waits until the rotation thread sleeps on a time still to come.
    void WaitAsleep() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return asleep_ && asleepUntil_ > now_; });
    }

    void Tick() {
        {
            std::lock_guard lock(mutex_);
            now_ += std::chrono::seconds(1);
            changed_.notify_all();
        }
        WaitAsleep();
    }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    TimePoint now_{std::chrono::seconds(1'700'000'000)};
    bool asleep_ = false;
    TimePoint asleepUntil_{};
};

}  // namespace varolis::testing
