/*
 * Runs the banner strip as requests and results that pass through fields under one mutex. The
 * user-interface thread sets a group or a logo list and raises a flag; the worker looks at the
 * flags about once a second, does one piece of work, stores the result and raises bannerChanged_
 * or logoListReady_, which the Take calls clear. New banner or logo lists go in only while the
 * worker is stopped, and it is started again afterwards.
 */
#include "book/sections/BannerMgr.h"

#include <algorithm>
#include <optional>

#include "support/core/Ascii.h"

namespace Kv {

namespace {

constexpr std::int32_t kDefaultSeconds = 10;
constexpr std::int32_t kRandomMax = 32767;

// The 15-bit linear congruential generator whose range the pick's arithmetic assumes.
class Random15 {
public:
    explicit Random15(std::uint32_t seed) : state_(seed) {}
    std::int32_t Next() {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on; the draw is bits 16
        // to 30, so 0 to 32767.
        state_ = state_ * 214013u + 2531011u;
        return static_cast<std::int32_t>((state_ >> 16) & 0x7FFF);
    }

private:
    std::uint32_t state_;
};

// Index n * draw / 32767 of a run of n, never past its end.
std::size_t IndexOfDraw(std::size_t n, std::int32_t draw) {
    // For a run of 3, draw 16384 gives 49152 / 32767 = 1, and draw 32767 gives 3, which is cut to
    // 2. The run must not be empty, since n - 1 would wrap.
    const std::size_t index = n * static_cast<std::size_t>(draw) / kRandomMax;
    return index >= n ? n - 1 : index;
}

// Loads the image of a banner: its size query reads the file.
void LoadImage(const Banner& banner) {
    if (banner.GetImage()) banner.GetImage()->GetWidth();
}

}  // namespace

BannerMgr::BannerMgr(std::shared_ptr<BannerClock> clock) : clock_(std::move(clock)) {}

BannerMgr::~BannerMgr() { StopThread(); }

void BannerMgr::StartRotation(std::vector<Banner> globalBanners, std::vector<Banner> sectionBanners,
                              std::vector<std::string> groupNames) {
    // Joined before the mutex is taken: the worker needs the mutex to finish, so joining under it
    // would deadlock.
    StopThread();
    bool empty = false;
    bool logoPending = false;
    {
        std::lock_guard lock(mutex_);
        globalBanners_ = std::move(globalBanners);
        sectionBanners_ = std::move(sectionBanners);
        groupNames_ = std::move(groupNames);
        groupChanged_ = false;
        // One zero character differs from every group a page is likely to name and also from the
        // empty group, so the first SetBanners counts as a change.
        currentGroup_ = std::string(1, '\0');
        empty = globalBanners_.empty() && sectionBanners_.empty();
        // With no banners at all there is nothing to pick, so a blank banner is published at once
        // to clear the strip.
        if (empty) {
            currentBanner_ = Banner();
            currentGroup_.clear();
            bannerChanged_ = true;
        }
        logoPending = logoLoadPending_;
    }
    // A logo load that the stop interrupted is carried out all the same.
    if (!empty || logoPending) StartThread();
}

void BannerMgr::SetLogoBanners(std::vector<Banner> logoBanners) {
    StopThread();
    {
        std::lock_guard lock(mutex_);
        logoLoadPending_ = true;
        logoBanners_ = std::move(logoBanners);
        // An empty list needs no loading and can be taken at once.
        if (logoBanners_.empty()) logoListReady_ = true;
    }
    StartThread();
}

void BannerMgr::SetBanners(const std::string& group) {
    const std::string upper = v5r::AsciiUpperCopy(group);
    std::lock_guard lock(mutex_);
    if (!sectionBanners_.empty()) {
        // With section banners, naming the same group again leaves the rotation running; with
        // global banners alone, each call asks for a new pick.
        if (upper == currentGroup_) return;
        // A banner of the former group that was not yet taken is no longer announced.
        bannerChanged_ = false;
        groupChanged_ = true;
        ++groupRequest_;
        currentGroup_ = upper;
        return;
    }
    if (!globalBanners_.empty()) {
        bannerChanged_ = false;
        groupChanged_ = true;
        ++groupRequest_;
        currentGroup_ = upper;
        return;
    }
    currentBanner_ = Banner();
    currentGroup_ = upper;
    bannerChanged_ = true;
}

bool BannerMgr::IsBannerChanged() {
    std::lock_guard lock(mutex_);
    return bannerChanged_;
}

Banner BannerMgr::TakeCurrentBanner() {
    std::lock_guard lock(mutex_);
    bannerChanged_ = false;
    return currentBanner_;
}

bool BannerMgr::IsListChanged() {
    std::lock_guard lock(mutex_);
    return logoListReady_;
}

std::vector<Banner> BannerMgr::TakeBannerList() {
    std::lock_guard lock(mutex_);
    logoListReady_ = false;
    logoLoadPending_ = false;
    return logoBanners_;
}

void BannerMgr::WaitIdle() {
    std::unique_lock lock(mutex_);
    // The running_ test ends the wait when the worker stops with work left, which nobody would
    // then finish.
    idle_.wait(lock, [this] { return !running_ || (!groupChanged_ && !logoLoadPending_); });
}

bool BannerMgr::HasPending() {
    std::lock_guard lock(mutex_);
    return bannerChanged_ || logoListReady_ || (running_ && (groupChanged_ || logoLoadPending_));
}

void BannerMgr::StartThread() {
    {
        std::lock_guard lock(mutex_);
        if (globalBanners_.empty() && sectionBanners_.empty() && logoBanners_.empty()) return;
        if (thread_.joinable()) return;
        // Set before the thread exists, so that a WaitIdle right after the start waits for the
        // work instead of finding no thread.
        running_ = true;
    }
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

void BannerMgr::StopThread() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    thread_.join();
    thread_ = std::jthread();
}

// Does at most one thing per tick: a group pick comes first, then a switch that is due, then the
// logo load. A new thread has no switch time, so nothing rotates until a group is picked.
void BannerMgr::Run(std::stop_token stop) {
    std::optional<BannerClock::TimePoint> switchAt;
    while (!stop.stop_requested()) {
        bool logoPending = false;
        bool groupChanged = false;
        {
            std::lock_guard lock(mutex_);
            logoPending = logoLoadPending_;
            groupChanged = groupChanged_;
        }
        const BannerClock::TimePoint now = clock_->Now();
        if (groupChanged) {
            PickForGroup();
            switchAt = clock_->Now() + std::chrono::seconds(CurrentSeconds());
        } else if (switchAt && now > *switchAt) {
            StepToNext();
            // Counted from after the image load, so a slow load does not shorten the display time.
            switchAt = clock_->Now() + std::chrono::seconds(CurrentSeconds());
        } else if (logoPending) {
            LoadLogos();
        }
        // Measured from the start of the tick, so time spent loading comes off the sleep.
        clock_->SleepUntil(now + std::chrono::seconds(1), stop);
    }
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    idle_.notify_all();
}

void BannerMgr::PickForGroup() {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(clock_->Now().time_since_epoch());
    Random15 random(static_cast<std::uint32_t>(seconds.count()));
    // The first draws of neighbouring seconds differ by only about 3 in 32767 and would nearly
    // always pick the same banner, so the first is thrown away.
    random.Next();
    Pick pick;
    std::uint64_t request = 0;
    {
        std::lock_guard lock(mutex_);
        pick = PickLocked(random.Next());
        // Read under the same lock as the pick, so the number belongs to the group that was picked
        // for.
        request = groupRequest_;
    }
    ShowPicked(std::move(pick), request);
}

BannerMgr::Pick BannerMgr::PickLocked(std::int32_t draw) {
    groupFound_ = false;
    matchedGroup_.clear();
    // Tried from the most to the least specific: "AB1" looks for "AB1", then "A", then the empty
    // group.
    std::vector<std::string> candidates{currentGroup_};
    if (currentGroup_.size() > 1) candidates.push_back(currentGroup_.substr(0, 1));
    candidates.emplace_back();
    for (const std::string& candidate : candidates) {
        if (std::find(groupNames_.begin(), groupNames_.end(), candidate) == groupNames_.end()) {
            continue;
        }
        groupFound_ = true;
        matchedGroup_ = candidate;
        break;
    }
    Pick pick;
    // When no candidate is a known group, the global banners are used even though section banners
    // exist.
    if (!sectionBanners_.empty() && groupFound_) {
        auto first =
            std::find_if(sectionBanners_.begin(), sectionBanners_.end(),
                         [this](const Banner& b) { return b.GetGroup() == matchedGroup_; });
        // Ends at the first other group, which finds the whole run only because the banners come
        // sorted by group.
        auto end = std::find_if(first, sectionBanners_.end(),
                                [this](const Banner& b) { return b.GetGroup() != matchedGroup_; });
        // A group name without banners gives a blank banner.
        if (first == end) return pick;
        // A run of 3 that starts at position 4, with draw 16384, gives 4 + 1 = 5.
        pick.position = static_cast<std::size_t>(first - sectionBanners_.begin()) +
                        IndexOfDraw(static_cast<std::size_t>(end - first), draw);
        pick.banner = sectionBanners_[pick.position];
    } else if (!globalBanners_.empty()) {
        pick.position = IndexOfDraw(globalBanners_.size(), draw);
        pick.banner = globalBanners_[pick.position];
    }
    return pick;
}

void BannerMgr::StepToNext() {
    Pick pick;
    {
        std::lock_guard lock(mutex_);
        std::size_t next = currentPosition_ + 1;
        if (!sectionBanners_.empty() && groupFound_) {
            // Past the end of the group's run the rotation goes back to its first banner: with
            // positions 4 to 6, 6 is followed by 4.
            if (next >= sectionBanners_.size() ||
                sectionBanners_[next].GetGroup() != matchedGroup_) {
                auto first =
                    std::find_if(sectionBanners_.begin(), sectionBanners_.end(),
                                 [this](const Banner& b) { return b.GetGroup() == matchedGroup_; });
                if (first == sectionBanners_.end()) return;
                next = static_cast<std::size_t>(first - sectionBanners_.begin());
            }
            pick.banner = sectionBanners_[next];
        } else if (!globalBanners_.empty()) {
            if (next >= globalBanners_.size()) next = 0;
            pick.banner = globalBanners_[next];
        } else {
            return;
        }
        pick.position = next;
    }
    ShowPicked(std::move(pick), std::nullopt);
}

void BannerMgr::ShowPicked(Pick pick, std::optional<std::uint64_t> groupRequest) {
    // Loaded before the lock is taken, so the user interface can still call in while the file is
    // read.
    LoadImage(pick.banner);
    {
        std::lock_guard lock(mutex_);
        currentBanner_ = std::move(pick.banner);
        currentPosition_ = pick.position;
        // A group that the page set while the image loaded is picked for at the next tick.
        if (groupRequest && *groupRequest == groupRequest_) groupChanged_ = false;
        bannerChanged_ = true;
    }
    // Wakes WaitIdle, whose condition may now hold.
    idle_.notify_all();
}

std::int32_t BannerMgr::CurrentSeconds() {
    std::lock_guard lock(mutex_);
    const std::int32_t seconds = currentBanner_.GetDisplaySeconds();
    return seconds > 0 ? seconds : kDefaultSeconds;
}

void BannerMgr::LoadLogos() {
    std::vector<Banner> logos;
    {
        std::lock_guard lock(mutex_);
        // Copies share their images with the list, so loading through them loads the images of the
        // list as well.
        logos = logoBanners_;
    }
    for (const Banner& logo : logos) LoadImage(logo);
    {
        std::lock_guard lock(mutex_);
        logoBanners_ = std::move(logos);
        logoListReady_ = true;
        logoLoadPending_ = false;
    }
    idle_.notify_all();
}

}  // namespace Kv
