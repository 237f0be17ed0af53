#pragma once
// The main view's banner rotation: the book's and the shown section's banners taken in turn by
// the banner manager's thread, and the timer that polls it every second for the banner strip.

#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>

namespace Kv {
class BannerClock;
class BannerMgr;
class Book;
class Section;
}  // namespace Kv
namespace MFC_Controls {
class BannerWnd;
}

class ViewBanners {
public:
    // tick runs on each of the timer's ticks, on the window thread.
    ViewBanners(std::shared_ptr<Kv::BannerClock> clock, std::function<void()> tick);
    ~ViewBanners();
    ViewBanners(const ViewBanners&) = delete;
    ViewBanners& operator=(const ViewBanners&) = delete;

    Kv::BannerMgr& GetManager() { return *manager_; }
    const wxTimer& GetTimer() const { return timer_; }
    // The section's banners with the book's global banners rotate from the first; a book new to
    // the rotation first hands it its logos.
    void StartRotation(Kv::Book& book, Kv::Section& section);
    // The banners of the article heading's group.
    void SetGroup(const std::string& heading);
    void StartTicks();
    void StopTicks();
    bool IsTicking() const { return timer_.IsRunning(); }
    // Whether the strip has taken every banner the rotation brought so far, its ticks running.
    bool HasShownAll();
    // Hands the strip the banner and the list that changed since they were last taken; whether
    // either had.
    bool TakeChanges(MFC_Controls::BannerWnd& strip);

private:
    std::unique_ptr<Kv::BannerMgr> manager_;
    wxTimer timer_;
    // The book whose logos the rotation has.
    Kv::Book* book_ = nullptr;
};
