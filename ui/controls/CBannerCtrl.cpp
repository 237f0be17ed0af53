/*
 * Shows the banner's image file in a web view. A forced load or a changed file name navigates,
 * while the same name again reloads past the cache. Without an image or a name, LoadBanner loads
 * nothing and answers false.
 */
#include "ui/controls/CBannerCtrl.h"

namespace MFC_Controls {

bool CBannerCtrl::LoadBanner(bool force) {
    const std::string name = banner_.GetImage() ? banner_.GetImage()->GetFileName() : std::string();
    if (name.empty()) return false;
    if (force || name != lastLoaded_) {
        Navigate(name);
        ++navigations_;
    } else {
        GetWebView()->Reload(wxWEBVIEW_RELOAD_NO_CACHE);
        ++reloads_;
    }
    lastLoaded_ = name;
    return true;
}

int CBannerCtrl::GetImageWidth() const {
    return banner_.GetImage() ? banner_.GetImage()->GetWidth() : 0;
}

int CBannerCtrl::GetImageHeight() const {
    return banner_.GetImage() ? banner_.GetImage()->GetHeight() : 0;
}

void CBannerCtrl::OnDocumentComplete(const std::string&) {
    // Hides the loaded page's overflow, so it shows no scroll bars.
    GetWebView()->RunScriptAsync(wxS("document.body.style.overflow = 'hidden';"));
}

}  // namespace MFC_Controls
