#include "book/sections/BannerClock.h"

#include <condition_variable>
#include <mutex>

namespace Kv {

namespace {

class SystemBannerClock : public BannerClock {
public:
    TimePoint Now() override { return std::chrono::system_clock::now(); }

    void SleepUntil(TimePoint until, std::stop_token stop) override {
        // Nothing notifies the variable: the wait ends at the time or on the stop request.
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        never.wait_until(lock, stop, until, [] { return false; });
    }
};

}  // namespace

std::shared_ptr<BannerClock> BannerClock::System() {
    static const std::shared_ptr<BannerClock> clock = std::make_shared<SystemBannerClock>();
    return clock;
}

}  // namespace Kv
