#pragma once
// One banner of the banner strip: a small web control showing the banner's page (its picture
// wrapped in its link), without scroll bars. A PDF banner is rendered and drawn by the control
// itself, the web view hidden.

#include <filesystem>
#include <string>

#include "book/sections/Banner.h"
#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/page/BackBuffer.h"

namespace MFC_Controls {

class CBannerCtrl : public HtmlCtrl {
public:
    ~CBannerCtrl() override;
    void SetBanner(const Kv::Banner& banner) { banner_ = banner; }
    const Kv::Banner& GetBanner() const { return banner_; }
    // Navigates to the image's page when forced or when it is another page than the last one;
    // else reloads. False when the banner has no image file or its page cannot be made.
    bool LoadBanner(bool force);
    int GetImageWidth() const;
    int GetImageHeight() const;
    const std::string& GetLastLoadedName() const { return lastLoaded_; }
    // How many times the control navigated and reloaded.
    int GetNavigations() const { return navigations_; }
    int GetReloads() const { return reloads_; }
    // The rendered picture of a PDF banner; empty for other banners.
    const wxBitmap& GetPdfPicture() const { return pdfPicture_; }
    wxImage GetPicture() const { return buffer_.ToImage(); }

private:
    // The pages the web view loads hide their scroll bars through a script injected into each
    // of them. A script run on the finished page instead would answer asynchronously, after the
    // control may be gone.
    void HideScrollBars();
    void CopyToOwnPage(const std::string& page);
    bool ShowPdf(const std::string& name, bool force);
    void OnPaint(wxPaintEvent& event);

    Kv::Banner banner_;
    bool scrollBarsHidden_ = false;
    wxBitmap pdfPicture_;
    BackBuffer buffer_;
    bool painting_ = false;
    std::string lastLoaded_;
    std::filesystem::path ownPage_;
    int navigations_ = 0;
    int reloads_ = 0;
};

}  // namespace MFC_Controls
