#pragma once
// A shade button that shows an HTML page of the program in the main view. Without a page it
// only separates the buttons from the headers. The view outlives the button (its tab page
// holds both).

#include <string>

#include "ui/controls/skin/SkinShadeCtrl.h"

namespace MFC_Controls {
class ViewServices;
}

namespace Tabs::Directories {

class ShadeBtnForPopup : public MFC_Controls::SkinShadeCtrl {
public:
    ShadeBtnForPopup(wxWindow* parent, MFC_Controls::ViewServices& view, wxWindowID id,
                     const wxPoint& pos, const wxSize& size);

    // The page's path relative to the program's folder; empty for a separator.
    std::string pagePath;

    // Runs what a click runs after the group's panes are closed.
    void Click() { OnHeaderClick(); }

protected:
    void OnHeaderClick() override;

private:
    MFC_Controls::ViewServices& view_;
};

}  // namespace Tabs::Directories
