#pragma once
// The banner strip: the 252-pixel column at the bottom left of the main view with the book's
// top banner, rows of three smaller banners under it, a skinned button (the about box) and the
// download progress bar. App links in banners go on to the strip's parent.

#include <functional>
#include <string>
#include <vector>

#include "book/sections/Banner.h"
#include "ui/controls/skin/StaticBoxCtrl.h"

class RegisteredMessageEvent;

namespace MFC_Controls {

class CBannerCtrl;
class CTextProgressCtrl;
class SkinButtonCtrl;

class BannerWnd : public StaticBoxCtrl {
public:
    static constexpr int kWidth = 252;
    static constexpr int kButtonId = 1000;
    static constexpr int kProgressId = 1001;
    static constexpr int kTopBannerId = 1002;
    static constexpr int kFirstBannerId = 1003;

    BannerWnd() = default;
    ~BannerWnd() override;

    // Builds the strip in place of the parent's child with the id.
    bool Create(int id, wxWindow* parent);
    // The screen: narrow below 1024 pixels, and the shrink setting ("OFF" hides the banners
    // on a narrow screen from the second layout on).
    void SetScreen(bool narrow, const std::string& shrinkSetting);
    // What the button opens.
    void SetAboutCommand(std::function<void()> about) { about_ = std::move(about); }

    void SetTopBanner(const Kv::Banner& banner);
    void SetBanners(const std::vector<Kv::Banner>& banners);
    void LayoutBanners();
    void ShowBanners();
    void HideBanners();
    void SetProgressPos(int pos);
    int GetProgressPos() const;

    CBannerCtrl* GetTopBanner() const { return top_; }
    const std::vector<CBannerCtrl*>& GetBanners() const { return banners_; }
    SkinButtonCtrl* GetButton() const { return button_; }
    CTextProgressCtrl* GetProgress() const { return progress_; }
    bool BannersVisible() const { return bannersVisible_; }

private:
    void OnHtmlApp(RegisteredMessageEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnFocus(wxFocusEvent& event);
    int Gap() const { return narrow_ ? 4 : 9; }

    SkinButtonCtrl* button_ = nullptr;
    CTextProgressCtrl* progress_ = nullptr;
    CBannerCtrl* top_ = nullptr;
    std::vector<CBannerCtrl*> banners_;
    bool bannersVisible_ = true;
    bool narrow_ = false;
    std::string shrink_ = "SHRINK";
    std::function<void()> about_;
};

}  // namespace MFC_Controls
