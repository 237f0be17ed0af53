#include "ui/tabs/TabPageForReverseSearch.h"

#include "ui/tabs/ShadeForReverseSearch.h"

namespace Tabs::ReverseSearch {

namespace {

constexpr int kSearchCaption = 324;

}  // namespace

TabPageForReverseSearch::TabPageForReverseSearch() : TabPage(kTemplate) {}

void TabPageForReverseSearch::OnInitPage() {
    if (wxWindow* anchor = FindWindow(kAnchorId)) anchor->Hide();
    Bind(wxEVT_SIZE, &TabPageForReverseSearch::OnSizeLayout, this);
    CreateShades();
    const wxSize size = GetClientSize();
    LayoutShades(size.GetWidth(), size.GetHeight());
}

// The panes join here in this order: reverse search, then the map pane of the country (US
// or Canadian form) when string 208 holds an http address; the first opens.
void TabPageForReverseSearch::CreateShades() {
    BeginShades();
    AddShade(new ShadeForReverseSearch, {453, 451, 449, 452}, kSearchCaption);
    ChooseOpen(0);
    StackShades();
}

}  // namespace Tabs::ReverseSearch
