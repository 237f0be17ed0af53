#pragma once
// A shade button that moves the view to a stored page location. Its click closes no pane.
// Without a location it does nothing and serves as a separator. The book tabs make one per
// smart bookmark of the section whose label string 286 gives two bitmaps. The view outlives
// the button (its tab page holds both).

#include <string>

#include "book/PageLocation.h"
#include "book/sections/Section.h"
#include "ui/controls/skin/SkinShadeCtrl.h"

namespace MFC_Controls {
class ViewServices;
}

namespace Tabs::Catalog {

class ShadeBtnForSmartBookmark : public MFC_Controls::SkinShadeCtrl {
public:
    ShadeBtnForSmartBookmark(wxWindow* parent, MFC_Controls::ViewServices& view, wxWindowID id,
                             const wxPoint& pos, const wxSize& size);

    // A button with the first bitmap, then the second for its other states, in the caption
    // colour of string 176.
    static ShadeBtnForSmartBookmark* Make(wxWindow* parent, MFC_Controls::ViewServices& view,
                                          wxWindowID id, int first, int second);
    // The separator under the buttons: the divider bitmap in every state, no location.
    static ShadeBtnForSmartBookmark* MakeDivider(wxWindow* parent, MFC_Controls::ViewServices& view,
                                                 wxWindowID id);
    // The two bitmap ids string 286 ("count|label,id,id|...") gives the label; false when it
    // names none.
    static bool FindButtonBitmaps(const std::string& label, int& first, int& second);
    // Where the bookmark leads: the first hit of its key text in the section's index of its
    // role; false when the section has no such index or the key no hit.
    static bool FindLocation(Kv::Section& section, const Kv::Section::SmartBookmark& entry,
                             Kv::PageLocation& location);

    void SetLocation(const Kv::PageLocation& location);
    bool HasLocation() const { return set_; }

protected:
    void OnClicked() override;

private:
    MFC_Controls::ViewServices& view_;
    Kv::PageLocation location_;
    bool set_ = false;
};

}  // namespace Tabs::Catalog
