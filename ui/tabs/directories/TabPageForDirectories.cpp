/*
 * Fills the tab with its panes and buttons when the page is initialised. OnInitPage binds the size
 * handler, has CreateShades add everything between BeginShades and StackShades, then lays the
 * result out at the current size. What appears depends on the view's catalogue and on files in the
 * program's folder, both looked at during this build.
 */
#include "ui/tabs/directories/TabPageForDirectories.h"

#include "ui/view/KvView.h"

#include <filesystem>

#include "book/Archive.h"
#include "book/CatalogueIndexLine.h"
#include "ui/app/KvApp.h"
#include "ui/controls/UiResources.h"
#include "ui/tabs/directories/DirectoryOpening.h"
#include "ui/tabs/directories/ShadeBtnForPopup.h"
#include "ui/tabs/directories/ShadeForDirectorySearch.h"
#include "ui/tabs/directories/ShadeForTitleSearch.h"

namespace Tabs::Directories {

namespace {

constexpr int kDividerBitmap = 389;
constexpr int kTitleCaption = 318;
constexpr int kCodeCaption = 319;
constexpr int kCommunityCaption = 320;
constexpr int kCodeRole = 10;
constexpr int kCommunityRole = 4;

}  // namespace

TabPageForDirectories::TabPageForDirectories(KvView& view)
    : TabPage(kTemplate, view), view_(view) {}

void TabPageForDirectories::OnInitPage() {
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
    AddShade(new ShadeForTitleSearch(view_), {287, 289, 288, 290}, kTitleCaption);
    AddDirectorySearches();
    auto* divider = new ShadeBtnForPopup(this, view_, NextShadeId(), GetAnchorRect().GetPosition(),
                                         wxDefaultSize);
    // The same bitmap fills all four places, so the divider does not change its look.
    divider->SetBitmaps(kDividerBitmap, kDividerBitmap, kDividerBitmap, kDividerBitmap, 0, 0, 0, 0,
                        false, 0, true);
    AddShadeButton(divider);
    AddHelpButton("xtr/userface.htm", 300, 302, 321);
    AddHelpButton("xtr/dsource.htm", 305, 304, 322);
    ChooseOpen(0);
    StackShades();
}

void TabPageForDirectories::AddDirectorySearches() {
    Kv::Archive* catalogue = DocumentCatalogue(view_);
    // Without a catalogue the tab still gets its title search, divider and help buttons.
    if (!catalogue) return;
    std::error_code error;
    const bool communityHelp = std::filesystem::is_regular_file(
        std::filesystem::path(KvApp::Get().GetProgramFolder()) / "xtr" / "mapus.htm", error);
    // Counting first finishes the walk, whose position the catalogue itself keeps, before any pane
    // is constructed. It also groups the panes: roles 4, 10, 10 give two code panes and then one
    // community pane, if the help page exists.
    int codes = 0;
    int communities = 0;
    for (Kv::CatalogueIndexLine* line = catalogue->FirstIndex(); line;
         line = catalogue->NextIndex()) {
        codes += line->GetRoleId() == kCodeRole ? 1 : 0;
        // Without the help page this adds 0 for each index, so no community pane is made.
        communities += line->GetRoleId() == kCommunityRole && communityHelp ? 1 : 0;
    }
    for (int i = 0; i < codes; ++i)
        AddShade(new ShadeForVEDARSearch(view_), {503, 501, 500, 502}, kCodeCaption);
    for (int i = 0; i < communities; ++i)
        AddShade(new ShadeForCommunitySearch(view_), {292, 294, 291, 293}, kCommunityCaption);
}

void TabPageForDirectories::AddHelpButton(const char* page, int normal, int other, int caption) {
    const std::filesystem::path path =
        std::filesystem::path(KvApp::Get().GetProgramFolder()) / page;
    std::error_code error;
    // A missing page, or a failed lookup, leaves the button out before NextShadeId is called for
    // it.
    if (!std::filesystem::is_regular_file(path, error)) return;
    auto* button = new ShadeBtnForPopup(this, view_, NextShadeId(), GetAnchorRect().GetPosition(),
                                        wxDefaultSize);
    button->SetBitmaps(normal, other, other, other, 0, 0, 0, 0, false, 0, true);
    button->SetLabel(UiResources::LoadText(caption));
    // The full path is stored on the button before it joins the others.
    button->pagePath = path.string();
    AddShadeButton(button);
}

}  // namespace Tabs::Directories
