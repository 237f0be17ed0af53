#include "ui/tabs/TabPageForReverseSearch.h"

namespace Tabs::ReverseSearch {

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
    ChooseOpen(0);
    StackShades();
}

}  // namespace Tabs::ReverseSearch
