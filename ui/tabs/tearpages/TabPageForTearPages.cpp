/*
 * Builds the tab's single pane, the brochures list, and keeps it current. OnInitPage hides the
 * template's anchor, makes and stacks the panes from the table, then lays them out once for the
 * present size; later sizes come through the bound handler. The list is filled at creation and
 * again whenever the tab is selected.
 */
#include "ui/tabs/tearpages/TabPageForTearPages.h"

#include "ui/tabs/PaneRow.h"
#include "ui/tabs/tearpages/ShadeForBrochures.h"
#include "ui/tabs/view/ViewSectionFacts.h"

namespace Tabs::TearPages {

namespace {

constexpr int kBrochuresCaption = 317;

}  // namespace

// The brochures pane, always made and opened.
const std::vector<PaneRow>& TabPageForTearPages::PaneTable() {
    static const std::vector<PaneRow> rows{
        {&View::ViewSectionFacts::Always,
         [](KvView& view) { return new ShadeForBrochures(view); },
         {421, 419, 422, 420},
         kBrochuresCaption,
         PaneRow::Opens::kAlways,
         "BROCHURES"},
    };
    return rows;
}

TabPageForTearPages::TabPageForTearPages(KvView& view) : TabPage(kTemplate, view), view_(view) {}

void TabPageForTearPages::OnInitPage() {
    if (wxWindow* anchor = FindWindow(kAnchorId)) anchor->Hide();
    Bind(wxEVT_SIZE, &TabPageForTearPages::OnSizeLayout, this);
    CreateShades();
    const wxSize size = GetClientSize();
    LayoutShades(size.GetWidth(), size.GetHeight());
}

void TabPageForTearPages::CreateShades() {
    BeginShades();
    // Default facts are enough, since the table's one row is made under the Always condition.
    AddRows(PaneTable(), View::ViewSectionFacts{}, view_);
    StackShades();
    RefreshBrochures();
}

void TabPageForTearPages::OnTabSelected() {
    TabPage::OnTabSelected();
    RefreshBrochures();
}

void TabPageForTearPages::RefreshBrochures() {
    for (MFC_Controls::SkinShadePage* pane : GetPanes()) {
        auto* brochures = dynamic_cast<ShadeForBrochures*>(pane);
        if (!brochures) continue;
        brochures->OnInitDialog();
        brochures->ShowAllPresentations();
    }
}

// Null until CreateShades has made the pane, so callers must check.
ShadeForBrochures* TabPageForTearPages::GetBrochures() const {
    for (MFC_Controls::SkinShadePage* pane : GetPanes()) {
        if (auto* brochures = dynamic_cast<ShadeForBrochures*>(pane)) return brochures;
    }
    return nullptr;
}

}  // namespace Tabs::TearPages
