#include "ui/view/ViewBanners.h"

#include "book/Book.h"
#include "book/PageLocation.h"
#include "book/sections/BannerMgr.h"
#include "book/sections/BookImages.h"
#include "book/sections/PdfArticleRef.h"
#include "book/sections/Section.h"
#include "support/core/FileFault.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/controls/skin/BannerWnd.h"
#include "ui/view/KvView.h"

namespace {

constexpr int kTickMs = 1000;
constexpr int kFullProgress = 100;

}  // namespace

ViewBanners::ViewBanners(KvView& view, MFC_Controls::BannerWnd& strip,
                         std::shared_ptr<Kv::BannerClock> clock)
    : view_(view), strip_(strip), manager_(std::make_unique<Kv::BannerMgr>(std::move(clock))) {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { UpdateStrip(); });
}

ViewBanners::~ViewBanners() = default;

void ViewBanners::Start(bool painted) {
    StopTicks();
    Kv::Book* book = view_.GetCurrentBook();
    Kv::Section* section = view_.GetSection();
    if (!book || !section) return;
    const std::shared_ptr<Kv::BookImages> images = book->GetImages();
    if (book != book_) {
        book_ = book;
        manager_->SetLogoBanners(images ? images->logos : std::vector<Kv::Banner>());
    }
    manager_->StartRotation(images ? images->globalBanners : std::vector<Kv::Banner>(),
                            section->GetSortedBanners(), section->GetBannerGroups());
    manager_->SetBanners("");
    // The strip takes the banner at the next tick: waiting for the rotation here would hold
    // the window for up to a second on every section switch. Before the view's first paint
    // the strip is left alone, so that the first window is the same on every start; the
    // ticks begin after that paint (StartAfterFirstPaint).
    if (!painted) return;
    UpdateStrip();
    StartTicks();
}

void ViewBanners::StartAfterFirstPaint() {
    if (!view_.GetCurrentBook() || !view_.GetSection() || IsTicking()) return;
    UpdateStrip();
    StartTicks();
}

void ViewBanners::StartTicks() { timer_.Start(kTickMs); }

bool ViewBanners::HasShownAll() { return IsTicking() && !manager_->HasPending(); }

void ViewBanners::UpdateStrip() {
    bool changed = false;
    if (manager_->IsBannerChanged()) {
        strip_.SetTopBanner(manager_->TakeCurrentBanner());
        changed = true;
    }
    if (manager_->IsListChanged()) {
        strip_.SetBanners(manager_->TakeBannerList());
        changed = true;
    }
    if (changed) {
        const wxRect before = strip_.GetRect();
        // Banners hidden for the tab or the book stay hidden: the strip is only laid out anew.
        if (Wanted()) {
            strip_.ShowBanners();
        } else {
            strip_.LayoutBanners();
        }
        if (strip_.GetRect() != before) {
            const wxSize size = view_.GetClientSize();
            view_.Layout(size.GetWidth(), size.GetHeight());
        }
    }
    if (strip_.GetProgressPos() == kFullProgress) strip_.SetProgressPos(0);
}

void ViewBanners::SetHeadingGroup() {
    Kv::Section* section = view_.GetSection();
    MFC_Controls::PageCtrl* current = view_.GetCurrentPageControl();
    if (!section || section->GetBannerGroups().empty() || !current->GetPage()) return;
    const v5r::Point caret = current->WindowToPage(current->GetSelectionPoint());
    PdfArticleRef article;
    try {
        article = PdfArticleRef(
            section->GetArticleAt(Kv::PageLocation(view_.GetPageIndex(), caret.x, caret.y), false));
    } catch (const v5r::FileFault&) {
        // The banners stay as they are; the view tells the file where the user reads it (see
        // ViewSectionReads::ReadsShownSection), never from this quiet step after every move.
        return;
    }
    if (article.IsEmpty() || article.GetTitle().empty()) return;
    manager_->SetBanners(article.GetTitle());
}

bool ViewBanners::Wanted() const {
    Kv::Book* book = view_.GetCurrentBook();
    if (!book || book->GetSectionCount() == 0) return false;
    const ViewTabs* tabs = view_.GetTabs();
    return !tabs || tabs->KindAt(tabs->GetCurSel()) != ViewTabs::kTearPages;
}

void ViewBanners::ShowForTab() {
    if (Wanted() == strip_.BannersVisible()) return;
    if (Wanted()) {
        strip_.ShowBanners();
    } else {
        strip_.HideBanners();
    }
}
