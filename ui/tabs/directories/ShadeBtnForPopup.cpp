/*
 * Hands the button's page path to the main view on a click, inside one view change, and returns
 * before that change begins when the path is empty.
 */
#include "ui/tabs/directories/ShadeBtnForPopup.h"

#include "ui/view/ViewServices.h"

namespace Tabs::Directories {

ShadeBtnForPopup::ShadeBtnForPopup(wxWindow* parent, MFC_Controls::ViewServices& view,
                                   wxWindowID id, const wxPoint& pos, const wxSize& size)
    : SkinShadeCtrl(parent, id, wxString(), pos, size, kPush), view_(view) {}

void ShadeBtnForPopup::OnHeaderClick() {
    if (pagePath.empty()) return;
    view_.BeginChange();
    view_.ShowHtmlPage(pagePath);
    view_.EndChange();
}

}  // namespace Tabs::Directories
