#pragma once
// A shade button that moves the view to a stored page location. Its click closes no pane.
// Without a location it does nothing and serves as a separator.

#include "book/PageLocation.h"
#include "ui/controls/SkinShadeCtrl.h"

namespace Tabs::Catalog {

class ShadeBtnForSmartBookmark : public MFC_Controls::SkinShadeCtrl {
public:
    ShadeBtnForSmartBookmark(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size);

    void SetLocation(const Kv::PageLocation& location);
    bool HasLocation() const { return set_; }

protected:
    void OnClicked() override;

private:
    Kv::PageLocation location_;
    bool set_ = false;
};

}  // namespace Tabs::Catalog
