#include "ui/view/ViewBanners.h"

#include "book/Book.h"
#include "book/sections/BannerMgr.h"
#include "book/sections/BookImages.h"
#include "book/sections/Section.h"
#include "ui/controls/skin/BannerWnd.h"

namespace {

constexpr int kTickMs = 1000;

}  // namespace

ViewBanners::ViewBanners(std::shared_ptr<Kv::BannerClock> clock, std::function<void()> tick)
    : manager_(std::make_unique<Kv::BannerMgr>(std::move(clock))) {
    timer_.Bind(wxEVT_TIMER, [tick = std::move(tick)](wxTimerEvent&) { tick(); });
}

ViewBanners::~ViewBanners() = default;

void ViewBanners::StartRotation(Kv::Book& book, Kv::Section& section) {
    const std::shared_ptr<Kv::BookImages> images = book.GetImages();
    if (&book != book_) {
        book_ = &book;
        manager_->SetLogoBanners(images ? images->logos : std::vector<Kv::Banner>());
    }
    manager_->StartRotation(images ? images->globalBanners : std::vector<Kv::Banner>(),
                            section.GetSortedBanners(), section.GetBannerGroups());
    manager_->SetBanners("");
}

void ViewBanners::SetGroup(const std::string& heading) { manager_->SetBanners(heading); }

void ViewBanners::StartTicks() { timer_.Start(kTickMs); }

void ViewBanners::StopTicks() { timer_.Stop(); }

bool ViewBanners::HasShownAll() { return IsTicking() && !manager_->HasPending(); }

bool ViewBanners::TakeChanges(MFC_Controls::BannerWnd& strip) {
    bool changed = false;
    if (manager_->IsBannerChanged()) {
        strip.SetTopBanner(manager_->TakeCurrentBanner());
        changed = true;
    }
    if (manager_->IsListChanged()) {
        strip.SetBanners(manager_->TakeBannerList());
        changed = true;
    }
    return changed;
}
