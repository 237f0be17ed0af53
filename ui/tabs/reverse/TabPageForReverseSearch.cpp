#include "ui/tabs/reverse/TabPageForReverseSearch.h"

#include "ui/view/KvView.h"

#include "ui/tabs/reverse/ShadeForReverseSearch.h"
#include "ui/tabs/view/ShadeForMapIt.h"
#include "ui/tabs/view/ViewSectionFacts.h"

namespace Tabs::ReverseSearch {

namespace {

constexpr int kSearchCaption = 324;

}  // namespace

TabPageForReverseSearch::TabPageForReverseSearch(KvView& view)
    : TabPage(kTemplate, view), view_(view) {}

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
    AddShade(new ShadeForReverseSearch(view_), {453, 451, 449, 452}, kSearchCaption);
    AddMapPane();
    ChooseOpen(0);
    StackShades();
}

void TabPageForReverseSearch::AddMapPane() {
    View::ViewSectionFacts facts;
    facts.ReadSwitches();
    constexpr std::array<int, 4> kBitmaps = {283, 285, 284, 286};
    constexpr int kCaption = 316;
    if (!facts.Map()) return;
    if (facts.country == "usa") AddShade(new View::ShadeForMapIt(view_), kBitmaps, kCaption);
    if (facts.country == "canada")
        AddShade(new View::ShadeForMapItCanada(view_), kBitmaps, kCaption);
}

}  // namespace Tabs::ReverseSearch
