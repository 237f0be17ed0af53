/*
 * Shows a banner in one of two ways: as an HTML page in the web view, or, for a PDF cover, as a
 * picture the control paints itself while the web view is hidden. LoadBanner picks the way from
 * the kind of image. Both ways share lastLoaded_, which decides between loading anew and a mere
 * refresh.
 */
#include "ui/controls/skin/CBannerCtrl.h"

#include <filesystem>

#include "platform/shell/TempFiles.h"
#include "support/streams/Log.h"
#include "ui/controls/BookPicture.h"
#include "ui/controls/skin/SkinBitmap.h"
#include "ui/controls/skin/SkinDrawing.h"

namespace MFC_Controls {

CBannerCtrl::~CBannerCtrl() {
    // The overload with an error code does not throw for a file that cannot be removed, which a
    // destructor could not let out.
    std::error_code ignored;
    if (!ownPage_.empty()) std::filesystem::remove(ownPage_, ignored);
}

bool CBannerCtrl::LoadBanner(bool force) {
    Kv::Image* image = banner_.GetImage().get();
    const std::string name = image ? image->GetFileName() : std::string();
    if (name.empty()) return false;
    if (image->GetKind() == Kv::Image::kPdfCover) return ShowPdf(name, force);
    pdfPicture_ = wxBitmap();
    std::string page;
    try {
        page = image->GetDisplayFile();
        CopyToOwnPage(page);
    } catch (const std::exception& error) {
        v5r::Log(std::string("A banner could not be shown: ") + error.what());
        return false;
    }
    // Comes before the navigation, so that the script is in place for the first page.
    HideScrollBars();
    GetWebView()->Show();
    // A reload before the page has loaded would load the web view's empty start page again.
    if (force || page != lastLoaded_ || IsLoading()) {
        Navigate(ownPage_.string());
        ++navigations_;
    } else {
        // The copy was rewritten under the same name above, so a reload is enough to pick up its
        // content.
        Reload();
        ++reloads_;
    }
    // Remembers the source page, not the copy, whose path stays the same whatever the banner.
    lastLoaded_ = page;
    return true;
}

// Banners of one list share their page file, each rewriting it when shown, and the web view
// reads a page some time after it was asked for: each control shows a copy of its own. Links
// on that page are the banner's own, so its app links are taken.
void CBannerCtrl::CopyToOwnPage(const std::string& page) {
    if (ownPage_.empty()) {
        ownPage_ = platform::shell::CreateUniqueFile(platform::shell::ProcessTempFolder(), "banner",
                                                     ".html");
        AddTrustedFolder(ownPage_.string());
    }
    std::filesystem::copy_file(page, ownPage_, std::filesystem::copy_options::overwrite_existing);
}

bool CBannerCtrl::ShowPdf(const std::string& name, bool force) {
    // A picture that failed earlier is not valid, so the same name is tried again instead of
    // refreshed.
    if (!force && name == lastLoaded_ && pdfPicture_.IsOk()) {
        Refresh();
        ++reloads_;
        return true;
    }
    lastLoaded_ = name;
    ++navigations_;
    try {
        const std::filesystem::path file = platform::shell::CreateUniqueFile(
            platform::shell::ProcessTempFolder(), "banner", ".jpg");
        banner_.GetImage()->ExportAsJpeg(file.string());
        const wxImage picture = BookPicture::Load(file.string());
        std::filesystem::remove(file);
        pdfPicture_ = picture.IsOk() ? wxBitmap(picture) : wxBitmap();
    } catch (const std::exception& error) {
        v5r::Log(std::string("A PDF banner could not be drawn: ") + error.what());
        pdfPicture_ = wxBitmap();
    }
    // Bound once, with the first PDF banner; a second binding would be added beside the first at
    // each load.
    if (!painting_) {
        painting_ = true;
        Bind(wxEVT_PAINT, &CBannerCtrl::OnPaint, this);
    }
    // The web view would cover the painted picture; LoadBanner shows it again for an HTML banner.
    GetWebView()->Hide();
    Refresh();
    return pdfPicture_.IsOk();
}

void CBannerCtrl::OnPaint(wxPaintEvent&) {
    {
        // The inner block ends the life of the drawing context before the buffer is presented.
        const wxSize size = GetClientSize();
        std::unique_ptr<gdi::DeviceContext> dc = buffer_.Begin(size);
        SkinDrawing::Fill(*dc, {0, 0, size.GetWidth(), size.GetHeight()}, GetBackgroundColour());
        SkinBitmap(pdfPicture_)
            .Draw(*dc, {0, 0, size.GetWidth(), size.GetHeight()}, DrawMode::kStretched);
    }
    buffer_.Present(*this);
}

int CBannerCtrl::GetImageWidth() const {
    return banner_.GetImage() ? banner_.GetImage()->GetWidth() : 0;
}

int CBannerCtrl::GetImageHeight() const {
    return banner_.GetImage() ? banner_.GetImage()->GetHeight() : 0;
}

// User scripts stay with the web view for later pages, so adding this one again would make it run
// several times on each page.
void CBannerCtrl::HideScrollBars() {
    if (scrollBarsHidden_) return;
    GetWebView()->AddUserScript(wxS("document.body.style.overflow = 'hidden';"),
                                wxWEBVIEW_INJECT_AT_DOCUMENT_END);
    scrollBarsHidden_ = true;
}

}  // namespace MFC_Controls
