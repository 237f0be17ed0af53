/*
 * Holds one page location and moves the view there on a click; until SetLocation has run, or while
 * there is no view, the click does nothing.
 */
#include "ui/tabs/ShadeBtnForSmartBookmark.h"

#include "ui/app/ViewServices.h"

namespace Tabs::Catalog {

ShadeBtnForSmartBookmark::ShadeBtnForSmartBookmark(wxWindow* parent, wxWindowID id,
                                                   const wxPoint& pos, const wxSize& size)
    : SkinShadeCtrl(parent, id, wxString(), pos, size, kPush) {}

void ShadeBtnForSmartBookmark::SetLocation(const Kv::PageLocation& location) {
    location_ = location;
    // location_ exists from construction, so this flag alone tells a stored location from none.
    set_ = true;
}

void ShadeBtnForSmartBookmark::OnClicked() {
    MFC_Controls::ViewServices* view = MFC_Controls::ViewServices::Get();
    if (!set_ || !view) return;
    view->GoToLocation(location_);
}

}  // namespace Tabs::Catalog
