#pragma once
// A banner clock whose time stands still, so that the rotation's first pick always draws the
// same banner and never moves on; its sleeps last a tenth of a second, so that the rotation
// still takes group changes and logo loads quickly.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "book/sections/BannerClock.h"

namespace varolis::testing {

class StillBannerClock : public Kv::BannerClock {
public:
    TimePoint Now() override { return TimePoint(std::chrono::seconds(1'700'000'000)); }

    void SleepUntil(TimePoint, std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, stop, std::chrono::milliseconds(100), [] { return false; });
    }

private:
    std::mutex mutex_;
    std::condition_variable_any wake_;
};

}  // namespace varolis::testing
