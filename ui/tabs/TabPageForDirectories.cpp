/*
 * Fills the directories tab with a title search pane, a divider button and up to two help buttons.
 * OnInitPage runs once the window is made and calls CreateShades, whose order of calls is the
 * order of the stack from the top down; size events then go to the shared layout.
 */
#include "ui/tabs/TabPageForDirectories.h"

#include <filesystem>

#include "ui/app/KvApp.h"
#include "ui/controls/UiResources.h"
#include "ui/tabs/ShadeBtnForPopup.h"
#include "ui/tabs/ShadeForTitleSearch.h"

namespace Tabs::Directories {

namespace {

constexpr int kDividerBitmap = 389;
constexpr int kTitleCaption = 318;

}  // namespace

TabPageForDirectories::TabPageForDirectories() : TabPage(kTemplate) {}

void TabPageForDirectories::OnInitPage() {
    // Hidden but not destroyed, because BeginShades still finds it and reads its rectangle.
    if (wxWindow* anchor = FindWindow(kAnchorId)) anchor->Hide();
    Bind(wxEVT_SIZE, &TabPageForDirectories::OnSizeLayout, this);
    CreateShades();
    const wxSize size = GetClientSize();
    LayoutShades(size.GetWidth(), size.GetHeight());
}

// The directory panes join here, before the divider: title search, one directory-code pane
// per catalogue index of role 10, one community pane per catalogue index of role 4 when the
// program's folder has "xtr/mapus.htm".
void TabPageForDirectories::CreateShades() {
    BeginShades();
    AddShade(new ShadeForTitleSearch, {287, 289, 288, 290}, kTitleCaption);
    // The anchor's position is only a starting point: StackShades moves the button to its place in
    // the stack.
    auto* divider = new ShadeBtnForPopup(this, NextShadeId(), GetAnchorRect().GetPosition(),
                                         wxDefaultSize);
    divider->SetBitmaps(kDividerBitmap, kDividerBitmap, kDividerBitmap, kDividerBitmap, 0, 0, 0, 0,
                        false, 0, true);
    AddShadeButton(divider);
    AddHelpButton("xtr/userface.htm", 300, 302, 321);
    AddHelpButton("xtr/dsource.htm", 305, 304, 322);
    // Index 0 is the title search pane, the first one added above.
    ChooseOpen(0);
    StackShades();
}

// The file is checked before NextShadeId is called, so a missing help page leaves neither a button
// nor a gap in the ids.
void TabPageForDirectories::AddHelpButton(const char* page, int normal, int other, int caption) {
    const std::filesystem::path path = std::filesystem::path(KvApp::Get().GetProgramFolder()) / page;
    // With an error_code, a failed lookup returns false instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return;
    auto* button = new ShadeBtnForPopup(this, NextShadeId(), GetAnchorRect().GetPosition(),
                                        wxDefaultSize);
    button->SetBitmaps(normal, other, other, other, 0, 0, 0, 0, false, 0, true);
    button->SetLabel(UiResources::LoadText(caption));
    button->pagePath = path.string();
    AddShadeButton(button);
}

}  // namespace Tabs::Directories
