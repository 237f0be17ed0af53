/*
 * Stacks a book's banners above a button and a progress bar, in a column held to the bottom of its
 * parent. Create comes first, because the layout uses the button and the bar without testing them.
 * Setting banners creates, reuses or destroys their controls but places nothing; LayoutBanners
 * must follow, and it takes every position from the image sizes. Whether banners show is kept in
 * one flag, which the layout itself may clear.
 */
#include "ui/controls/skin/BannerWnd.h"

#include <algorithm>

#include "support/core/Ascii.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/WebModule.h"
#include "ui/controls/skin/CBannerCtrl.h"
#include "ui/controls/skin/CTextProgressCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"

namespace MFC_Controls {

namespace {

constexpr int kHandCursor = 331;
constexpr int kButtonBitmap = 427;
constexpr int kButtonCaption = 323;
constexpr int kBarColour = 179;
constexpr int kTextColour = 176;
constexpr int kBackColour = 177;
constexpr int kShowProgress = 349;

}  // namespace

// The controls are child windows, which wxWidgets destroys with their parent, so nothing is freed
// here.
BannerWnd::~BannerWnd() = default;

bool BannerWnd::Create(int id, wxWindow* parent) {
    if (!CreateInPlace(id, parent)) return false;
    button_ = new SkinButtonCtrl(this, kButtonId, UiResources::LoadText(kButtonCaption));
    button_->SetCursorId(kHandCursor);
    button_->SetBitmaps(kButtonBitmap, 0, kButtonBitmap, 0, 0, 0, 1, false, 0, true);
    button_->Move(0, 0);
    // A skin without the button's picture has no about button in the strip.
    if (button_->GetBitmapSize().GetWidth() == 0) button_->Hide();
    progress_ = new CTextProgressCtrl(this, kProgressId, wxDefaultPosition, wxDefaultSize, false,
                                      wxBORDER_SIMPLE);
    progress_->SetStep(1);
    progress_->SetPos(0);
    progress_->SetShowText(false);
    progress_->SetBarColor(UiResources::LoadColor(kBarColour));
    progress_->SetTextColor(UiResources::LoadColor(kTextColour));
    progress_->SetBgColor(UiResources::LoadColor(kBackColour));
    // The word "NO" in any letter case hides the bar; other texts leave it visible.
    if (v5r::AsciiUpperCopy(UiResources::LoadString(kShowProgress)) == "NO") progress_->Hide();
    Bind(HTMLCTRL_MESSAGE_APP_JX, &BannerWnd::OnHtmlApp, this);
    Bind(wxEVT_BUTTON, &BannerWnd::OnButton, this, kButtonId);
    Bind(wxEVT_SET_FOCUS, &BannerWnd::OnFocus, this);
    return true;
}

void BannerWnd::SetScreen(bool narrow, const std::string& shrinkSetting) {
    narrow_ = narrow;
    // Kept in capitals for the comparison with "OFF" in LayoutBanners; the new setting has no
    // effect before the next layout.
    shrink_ = v5r::AsciiUpperCopy(shrinkSetting);
}

// A banner without an image removes the control. When no control can be made, top_ stays null and
// the next call tries again.
void BannerWnd::SetTopBanner(const Kv::Banner& banner) {
    if (!banner.GetImage()) {
        if (top_) top_->Destroy();
        top_ = nullptr;
        return;
    }
    if (!top_) top_ = WebModule::MakeBanner(this, kTopBannerId, wxPoint(0, 0), wxSize(234, 60));
    if (!top_) return;
    top_->SetBanner(banner);
    WebModule::LoadBanner(*top_, false);
}

// Controls are reused by position and the surplus is destroyed from the end: going from five
// banners to three drops the last two. If a control cannot be made, the rest of the list stays
// without one, and banners_ holds no null pointers.
void BannerWnd::SetBanners(const std::vector<Kv::Banner>& banners) {
    while (banners_.size() > banners.size()) {
        banners_.back()->Destroy();
        banners_.pop_back();
    }
    for (std::size_t i = 0; i < banners.size(); ++i) {
        if (i == banners_.size()) {
            CBannerCtrl* control = WebModule::MakeBanner(
                this, kFirstBannerId + static_cast<int>(i), wxPoint(0, 0), wxSize(72, 60));
            if (!control) return;
            banners_.push_back(control);
        }
        banners_[i]->SetBanner(banners[i]);
        WebModule::LoadBanner(*banners_[i], false);
    }
}

void BannerWnd::LayoutBanners() {
    const int gap = Gap();
    const int parentHeight = GetParent()->GetClientSize().GetHeight();
    int contentHeight = 0;
    int rowTop = 0;
    if (top_) {
        const int w = WebModule::ImageWidth(*top_);
        const int h = WebModule::ImageHeight(*top_);
        if (bannersVisible_ && narrow_) {
            const int x = (kWidth - w) / 2;
            top_->SetSize(x, 0, w + 1, h + 1);
        } else {
            top_->SetSize(9, 0, 244 - 9, h + 1);
        }
        contentHeight = rowTop = h + gap;
        top_->Show(bannersVisible_);
    }
    int x = 0;
    for (std::size_t i = 0; i < banners_.size(); ++i) {
        CBannerCtrl* banner = banners_[i];
        if (!bannersVisible_) {
            banner->Hide();
            continue;
        }
        const int w = WebModule::ImageWidth(*banner);
        const int h = WebModule::ImageHeight(*banner);
        if (i % 3 == 0) {
            contentHeight += h + gap;
            const int inRow = static_cast<int>(std::min<std::size_t>(3, banners_.size() - i));
            // Centres the row, measuring its first banner for all of them. With images 72 wide and
            // a gap of 9, three banners leave 252 - 18 - 216 = 18 pixels, so x starts at 9; a last
            // row of two leaves 99 and starts at 49.
            x = (kWidth - gap * (inRow - 1) - w * inRow) / 2;
            if (i > 0) rowTop += h + gap;
        }
        banner->SetSize(x, rowTop, w + 1, h + 1);
        banner->Show();
        x += w + gap;
    }
    // A hidden button gives up its width to the progress bar but still sets the height of the
    // bottom row.
    const wxSize button(button_->IsShown() ? button_->GetSize().GetWidth() : 0,
                        button_->GetSize().GetHeight());
    button_->Move(0, contentHeight);
    progress_->SetSize(button.GetWidth(), contentHeight, 243 - button.GetWidth(),
                       button.GetHeight());
    // Cleared after the banners have been placed, so it acts from the next layout on. ShowBanners
    // sets the flag again and so brings them back for one layout.
    if (narrow_ && shrink_ == "OFF") bannersVisible_ = false;
    const int height = contentHeight + button.GetHeight() + gap;
    // Measured up from the parent's bottom edge: a strip 167 high in a parent of 700 starts at
    // 533.
    SetSize(0, parentHeight - height, kWidth, height);
}

void BannerWnd::ShowBanners() {
    bannersVisible_ = true;
    LayoutBanners();
}

void BannerWnd::HideBanners() {
    bannersVisible_ = false;
    LayoutBanners();
}

void BannerWnd::SetProgressPos(int pos) { progress_->SetPosAndPaint(pos); }

int BannerWnd::GetProgressPos() const { return progress_->GetPos(); }

void BannerWnd::OnHtmlApp(RegisteredMessageEvent& event) {
    // Sent on as a new event with the strip as its source; the control id and the text are carried
    // over.
    RegisteredMessageEvent onward(HTMLCTRL_MESSAGE_APP_JX, this);
    onward.controlId = event.controlId;
    onward.text = event.text;
    RegisteredMessages::SendToParent(this, onward);
}

void BannerWnd::OnButton(wxCommandEvent&) {
    if (about_) about_();
}

void BannerWnd::OnFocus(wxFocusEvent&) {
    if (button_) button_->SetFocus();
}

}  // namespace MFC_Controls
