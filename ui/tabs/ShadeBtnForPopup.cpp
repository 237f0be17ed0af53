/*
 * A push button whose click shows the page at pagePath in the view, between BeginChange and
 * EndChange; with an empty path or no view the click does nothing.
 */
#include "ui/tabs/ShadeBtnForPopup.h"

#include "ui/app/ViewServices.h"

namespace Tabs::Directories {

ShadeBtnForPopup::ShadeBtnForPopup(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size)
    : SkinShadeCtrl(parent, id, wxString(), pos, size, kPush) {}

void ShadeBtnForPopup::OnHeaderClick() {
    MFC_Controls::ViewServices* view = MFC_Controls::ViewServices::Get();
    if (pagePath.empty() || !view) return;
    view->BeginChange();
    view->ShowHtmlPage(pagePath);
    view->EndChange();
}

}  // namespace Tabs::Directories
