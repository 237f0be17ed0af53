// KvView: the banner strip fed by the banner rotation (ViewBanners), and the border lines of the
// page frame.
#include <algorithm>

#include "book/PageLocation.h"
#include "book/sections/PdfArticleRef.h"
#include "book/sections/Section.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/controls/skin/BannerWnd.h"
#include "ui/controls/skin/StaticBoxCtrl.h"
#include "ui/view/KvView.h"

namespace {

constexpr int kLightFrame = 177;
constexpr int kDarkFrame = 180;
constexpr int kSingleTabLook = 294;
constexpr int kFullBar = 100;
// The height of the border line beside the tab row.
constexpr int kTabBorderHeight = 31;

}  // namespace

void KvView::CreateBorders() {
    const wxColour light = UiResources::LoadColor(kLightFrame);
    const wxColour dark = UiResources::LoadColor(kDarkFrame);
    for (const auto& [id, colour] : {std::pair{kLeftBorder, light}, std::pair{kTopBorder, dark},
                                     std::pair{kTabBorder, dark}}) {
        auto* line = new MFC_Controls::StaticBoxCtrl(this, id, wxDefaultPosition, wxSize(1, 1));
        line->SetColors(colour, colour);
    }
    bannerRotation_ =
        std::make_unique<ViewBanners>(app_.GetBannerClock(), [this] { UpdateBanners(); });
    progress_ = std::make_unique<ViewDownloadProgress>(*banners_);
}

void KvView::PlaceBorders(const wxRect& frame) {
    auto* tabBorder = static_cast<MFC_Controls::StaticBoxCtrl*>(FindWindow(kTabBorder));
    // A single tab without the single-tab look has no line beside it.
    const bool single =
        tabs_ && tabs_->GetCount() == 1 && UiResources::LoadString(kSingleTabLook) != "YES";
    const wxColour colour = UiResources::LoadColor(single ? kLightFrame : kDarkFrame);
    // The line stays under the tab strip where the two meet: over it, it would take the
    // clicks of the tab row's scroll arrows.
    tabBorder->SetColors(colour, colour);
    tabBorder->Show(!single);
    FindWindow(kTopBorder)->SetSize(frame.GetLeft(), frame.GetTop() - 1, frame.GetWidth(), 1);
    tabBorder->SetSize(frame.GetLeft() - 1, frame.GetTop() - 1, 1, kTabBorderHeight);
    FindWindow(kLeftBorder)
        ->SetSize(frame.GetLeft() - 1, frame.GetTop() + kTabBorderHeight - 1, 1,
                  std::max(frame.GetBottom() + 1 - (frame.GetTop() + kTabBorderHeight - 1), 0));
}

// Starts the rotation of the shown section's banners with the book's global banners; a
// book newly shown first hands the rotation its logos.
void KvView::StartBanners() {
    bannerRotation_->StopTicks();
    if (!book_ || !section_) return;
    bannerRotation_->StartRotation(*book_, *section_);
    // The strip takes the banner at the next tick: waiting for the rotation here would hold
    // the window for up to a second on every section switch. Before the view's first paint
    // the strip is left alone, so that the first window is the same on every start; the
    // ticks begin after that paint (StartBannerTicks).
    if (!painted_) return;
    UpdateBanners();
    bannerRotation_->StartTicks();
}

// The first banners and the one-second ticks, after the program's first paint.
void KvView::StartBannerTicks() {
    if (!book_ || !section_ || bannerRotation_->IsTicking()) return;
    UpdateBanners();
    bannerRotation_->StartTicks();
}

void KvView::UpdateBanners() {
    if (bannerRotation_->TakeChanges(*banners_)) {
        const wxRect before = banners_->GetRect();
        // Banners hidden for the tab or the book stay hidden: the strip is only laid out anew.
        if (BannersWanted()) {
            banners_->ShowBanners();
        } else {
            banners_->LayoutBanners();
        }
        if (banners_->GetRect() != before) {
            const wxSize size = GetClientSize();
            Layout(size.GetWidth(), size.GetHeight());
        }
    }
    if (banners_->GetProgressPos() == kFullBar) banners_->SetProgressPos(0);
}

// The banners of the article heading at the caret, when the section groups its banners.
void KvView::SetHeadingBanners() {
    if (!section_ || section_->GetBannerGroups().empty() || !current_->GetPage()) return;
    const v5r::Point caret = current_->WindowToPage(current_->GetSelectionPoint());
    const PdfArticleRef article(
        section_->GetArticleAt(Kv::PageLocation(shownPage_, caret.x, caret.y), false));
    if (article.IsEmpty() || article.GetTitle().empty()) return;
    bannerRotation_->SetGroup(article.GetTitle());
}
