#pragma once
// The main view's banners: the book's and the shown section's banners taken in turn by the
// banner manager's thread, and the timer that polls it every second for the banner strip; the
// strip shows them unless the selected tab or the book has none.

#include <wx/timer.h>

#include <memory>
#include <string>

class KvView;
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
    // The ticks run on the window thread.
    ViewBanners(KvView& view, MFC_Controls::BannerWnd& strip,
                std::shared_ptr<Kv::BannerClock> clock);
    ~ViewBanners();
    ViewBanners(const ViewBanners&) = delete;
    ViewBanners& operator=(const ViewBanners&) = delete;

    Kv::BannerMgr& GetManager() { return *manager_; }
    const wxTimer& GetTimer() const { return timer_; }
    // Starts the rotation of the shown section's banners with the book's global banners; a
    // book newly shown first hands the rotation its logos.
    void Start(bool painted);
    // The first banners and the one-second ticks, after the program's first paint.
    void StartAfterFirstPaint();
    void StopTicks() { timer_.Stop(); }
    // Takes changed banners from the rotation into the strip.
    void UpdateStrip();
    // The banners of the article heading at the caret, when the section groups its banners; a
    // section's file that cannot be read leaves them as they are.
    void SetHeadingGroup();
    // The strip shows its banners or not, by the selected tab.
    void ShowForTab();
    // Whether the strip has taken every banner the rotation brought so far, its ticks running.
    bool HasShownAll();

private:
    // Whether the strip shows its banners: not on Tear Pages, not for a book without sections.
    bool Wanted() const;
    void StartTicks();
    bool IsTicking() const { return timer_.IsRunning(); }

    KvView& view_;
    MFC_Controls::BannerWnd& strip_;
    std::unique_ptr<Kv::BannerMgr> manager_;
    wxTimer timer_;
    // The book whose logos the rotation has.
    Kv::Book* book_ = nullptr;
};
