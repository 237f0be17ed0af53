/*
 * Hides the tear-pages tab's anchor, routes size events to the shared layout and runs the stacking
 * procedure from BeginShades to StackShades once the window is made.
 */
#include "ui/tabs/TabPageForTearPages.h"

namespace Tabs::TearPages {

TabPageForTearPages::TabPageForTearPages() : TabPage(kTemplate) {}

void TabPageForTearPages::OnInitPage() {
    if (wxWindow* anchor = FindWindow(kAnchorId)) anchor->Hide();
    Bind(wxEVT_SIZE, &TabPageForTearPages::OnSizeLayout, this);
    CreateShades();
    const wxSize size = GetClientSize();
    LayoutShades(size.GetWidth(), size.GetHeight());
}

// The brochures pane joins here; it opens.
void TabPageForTearPages::CreateShades() {
    BeginShades();
    ChooseOpen(0);
    StackShades();
}

}  // namespace Tabs::TearPages
