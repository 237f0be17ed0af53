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
    bannerRotation_ = std::make_unique<ViewBanners>(*this, *banners_, app_.GetBannerClock());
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
