#pragma once
// The time source of the banner rotation: the wall clock in the program, a clock that the
// tests move by hand. A sleep ends at its time or as soon as a stop is requested, so that a
// rotation thread never keeps its owner waiting for the rest of a second.

#include <chrono>
#include <memory>
#include <stop_token>

namespace Kv {

class BannerClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    virtual ~BannerClock() = default;
    virtual TimePoint Now() = 0;
    virtual void SleepUntil(TimePoint until, std::stop_token stop) = 0;

    // The wall clock.
    static std::shared_ptr<BannerClock> System();
};

}  // namespace Kv
