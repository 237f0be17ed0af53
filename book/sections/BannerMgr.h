#pragma once
// The banner strip's rotation: the banners of the shown section and the book's global banners,
// one at a time by the page's banner group, switched on a worker thread after each banner's
// display time; and the book's logo banners, handed over once their images are loaded.
//
// Every call is made on the user-interface thread, which alone starts, stops and joins the
// worker thread. Both threads read and write the fields after the mutex only under it; the
// worker loads images with the mutex released, on copies of the banners, which share their
// images with the lists they came from. WaitIdle returns as soon as the thread has no group
// pick and no logo load left to do, or has ended; a stop interrupts the thread's sleep at
// once, so closing waits at most for an image load under way.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "book/sections/Banner.h"
#include "book/sections/BannerClock.h"

namespace Kv {

class BannerMgr {
public:
    explicit BannerMgr(std::shared_ptr<BannerClock> clock = BannerClock::System());
    ~BannerMgr();
    BannerMgr(const BannerMgr&) = delete;
    BannerMgr& operator=(const BannerMgr&) = delete;

    // Section banners come sorted so that each group's banners lie together; group names are
    // the groups of the section's banners.
    void StartRotation(std::vector<Banner> globalBanners, std::vector<Banner> sectionBanners,
                       std::vector<std::string> groupNames);
    void SetLogoBanners(std::vector<Banner> logoBanners);
    // The page's banner group; any case.
    void SetBanners(const std::string& group);

    bool IsBannerChanged();
    Banner TakeCurrentBanner();
    bool IsListChanged();
    std::vector<Banner> TakeBannerList();
    // Waits until the group pick and the logo load asked for are done.
    void WaitIdle();
    // Whether a banner or the logo list is still to come or to be taken: a group pick or logo
    // load asked for and not done, or a change not yet taken.
    bool HasPending();

private:
    struct Pick {
        Banner banner;
        std::size_t position = 0;
    };

    void StartThread();
    void StopThread();
    void Run(std::stop_token stop);
    void PickForGroup();
    void StepToNext();
    void LoadLogos();
    // Under the lock: the banner to show for the current group, from a random draw.
    Pick PickLocked(std::int32_t draw);
    // Loads the image outside the lock, then makes the banner current; a group pick also
    // ends the group request it was made for.
    void ShowPicked(Pick pick, std::optional<std::uint64_t> groupRequest);
    // The current banner's display seconds, 10 for 0.
    std::int32_t CurrentSeconds();

    std::shared_ptr<BannerClock> clock_;
    std::jthread thread_;
    std::mutex mutex_;
    std::condition_variable idle_;
    bool running_ = false;
    bool logoLoadPending_ = false;
    bool groupChanged_ = false;
    // Counts the page's group changes, so that a pick ends only the request it served.
    std::uint64_t groupRequest_ = 0;
    bool bannerChanged_ = false;
    bool logoListReady_ = false;
    std::string currentGroup_ = std::string(1, '\0');
    bool groupFound_ = false;
    std::string matchedGroup_;
    Banner currentBanner_;
    std::size_t currentPosition_ = 0;
    std::vector<Banner> sectionBanners_;
    std::vector<Banner> globalBanners_;
    std::vector<std::string> groupNames_;
    std::vector<Banner> logoBanners_;
};

}  // namespace Kv
