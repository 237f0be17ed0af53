/*
 * Builds and lays out the catalog tab: bookmark buttons on top, then the title, the HTML page and
 * the headers of the search and notes panes. CreateShades throws away the buttons and panes and
 * makes them from the view's current section; LayoutShades places what exists. The first showing
 * creates and then places, and a resize does both again. building_ keeps size events raised during
 * a rebuild from starting another, and KeptFocus returns the keyboard focus afterwards.
 */
#include "ui/tabs/catalog/TabPageForCatalog.h"

#include <wx/statbmp.h>
#include <wx/weakref.h>
#include <wx/webview.h>

#include <algorithm>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/PageLocation.h"
#include "book/sections/Section.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/WebModule.h"
#include "ui/controls/skin/SkinShadeCtrl.h"
#include "ui/tabs/catalog/ShadeBtnForSmartBookmark.h"
#include "ui/tabs/directories/ShadeBtnForPopup.h"
#include "ui/tabs/search/ShadeForKeywordSearch.h"
#include "ui/tabs/search/ShadeForNameSearch.h"
#include "ui/tabs/view/ShadeForNotes.h"
#include "ui/tabs/view/ViewSectionFacts.h"
#include "ui/view/KvView.h"

namespace Tabs::Catalog {

namespace {

constexpr int kTitleBitmap = 463;
constexpr int kDividerBitmap = 389;
constexpr int kHtmlGap = 5;
// Taken off the HTML page's bottom edge on a small screen, which leaves the panes more height.
constexpr int kSmallScreenCut = 85;

// The focus goes back where it was, when that window is still there: rebuilding and laying
// out the panes (their headers and the pane shown take the focus) leaves it alone.
class KeptFocus {
public:
    KeptFocus() : focus_(wxWindow::FindFocus()) {}
    ~KeptFocus() {
        // SetFocus is called only when the focus has really moved, so an undisturbed window gets
        // no needless focus events.
        if (focus_ && focus_ != wxWindow::FindFocus()) focus_->SetFocus();
    }
    KeptFocus(const KeptFocus&) = delete;
    KeptFocus& operator=(const KeptFocus&) = delete;

private:
    // The reference turns null when its window is destroyed, as happens to a focused control
    // inside a pane that is rebuilt.
    wxWeakRef<wxWindow> focus_;
};

}  // namespace

// The panes join here in this order: keyword search, name search (CatalogNameSearch), notes.
const std::vector<PaneRow>& TabPageForCatalog::PaneTable() {
    using Opens = PaneRow::Opens;
    using Facts = View::ViewSectionFacts;
    // Built once, at the first call. CreateShades passes it with the section's facts to AddRows;
    // the last row alone has the notes role, and its place comes back as notesPosition_.
    static const std::vector<PaneRow> rows = {
        {&Facts::KeywordIndex,
         MakePane<View::ShadeForKeywordSearch>,
         {490, 488, 487, 489},
         313,
         Opens::kAlways,
         "KEYWORD_SEARCH"},
        {&Facts::CatalogNameSearch,
         MakePane<View::ShadeForNameSearch>,
         {327, 329, 326, 328},
         310,
         Opens::kUnsetOrNamed,
         "NAME_SEARCH"},
        {&View::ViewSectionFacts::Notes,
         MakePane<ShadeForNotes>,
         {523, 521, 520, 522},
         315,
         PaneRow::Opens::kUnsetOrNamed,
         "STICKY_NOTES",
         PaneRow::Role::kNotes},
    };
    return rows;
}

// The position is 0 from the start of a rebuild until AddRows reports the notes pane.
void TabPageForCatalog::RefreshNotes() { ShadeForNotes::RefreshAt(GetShades(), notesPosition_); }

TabPageForCatalog::TabPageForCatalog(KvView& view) : TabPage(kTemplate, view), view_(view) {}

// Deleting a child window takes it out of its parent's list, so the base class does not destroy
// the buttons a second time.
TabPageForCatalog::~TabPageForCatalog() { DestroyButtons(); }

void TabPageForCatalog::OnInitPage() {
    if (auto* title = dynamic_cast<wxStaticBitmap*>(FindWindow(kTitle))) {
        // The title takes its picture's size, and the HTML page under it the title's width.
        const wxBitmap bitmap = UiResources::LoadBitmap(kTitleBitmap);
        title->SetBitmap(bitmap);
        // Without a valid picture the title keeps the size from the template.
        if (bitmap.IsOk()) title->SetSize(bitmap.GetSize());
    }
    html_ = MFC_Controls::WebModule::MakeHtmlCtrlInPlace(kHtmlPlaceholder, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // A size event can come before the HTML control exists, or from within CreateShades;
        // neither may start a rebuild.
        if (!html_ || building_) return;
        const KeptFocus focus;
        const wxSize size = GetClientSize();
        LayoutShades(size.GetWidth(), size.GetHeight());
        CreateShades();
    });
    BindHtmlMessages();
    // Creation comes first, because the layout places the buttons and panes that exist when it
    // runs.
    CreateShades();
    const wxSize size = GetClientSize();
    LayoutShades(size.GetWidth(), size.GetHeight());
}

// Pointers obtained from GetBookmarkButtons are dead after this call.
void TabPageForCatalog::DestroyButtons() {
    for (ShadeBtnForSmartBookmark* button : buttons_) delete button;
    buttons_.clear();
}

// Expects buttons_ to be empty, as DestroyButtons leaves it.
void TabPageForCatalog::MakeBookmarkButtons(Kv::Section& section) {
    bookmarks_ = section.GetSmartBookmarks();
    for (const Kv::Section::SmartBookmark& entry : bookmarks_) {
        Kv::PageLocation location;
        int first = 0;
        int second = 0;
        // An entry without a target or without pictures is passed over, so positions in buttons_
        // need not match those in bookmarks_.
        if (!ShadeBtnForSmartBookmark::FindLocation(section, entry, location)) continue;
        if (!ShadeBtnForSmartBookmark::FindButtonBitmaps(entry.label, first, second)) continue;
        auto* button = ShadeBtnForSmartBookmark::Make(this, view_, NextShadeId(), first, second);
        button->SetLocation(location);
        buttons_.push_back(button);
    }
    // The divider goes in last and only under real buttons. LayoutShades places it like one of
    // them.
    if (buttons_.empty()) return;
    buttons_.push_back(ShadeBtnForSmartBookmark::MakeDivider(this, view_, NextShadeId()));
}

void TabPageForCatalog::CreateShades() {
    if (!HasWindow()) return;
    // The rebuild resizes windows of this page; their size events must not rebuild it again,
    // also when a section's data fails midway.
    struct Building {
        explicit Building(bool& flag) : flag_(flag) { flag_ = true; }
        ~Building() { flag_ = false; }
        Building(const Building&) = delete;
        Building& operator=(const Building&) = delete;
        bool& flag_;
    } building(building_);
    // Declared after the flag's guard and so destroyed before it: the focus returns while
    // building_ is still set.
    const KeptFocus focus;
    BeginShades();
    DestroyButtons();
    notesPosition_ = 0;
    Kv::Section* section = view_.GetSection();
    if (section) {
        MakeBookmarkButtons(*section);
        if (html_ && section->GetBook()) {
            MFC_Controls::WebModule::AddTrustedFolder(*html_, section->GetBook()->GetFolder());
        }
        ShowPopularHeadings(section->GetPopularHeadingFile());
        View::ViewSectionFacts facts = View::ViewSectionFacts::Of(*section);
        // The switches are read before the facts are asked, both for the separator here and for
        // the pane rows.
        facts.ReadSwitches();
        if (facts.Notes()) {
            // The separator comes ahead of the pane headers and shows one bitmap in all states; a
            // section without notes has none.
            auto* separator = new Directories::ShadeBtnForPopup(this, view_, NextShadeId(),
                                                                wxDefaultPosition, wxDefaultSize);
            separator->SetBitmaps(kDividerBitmap, kDividerBitmap, kDividerBitmap, kDividerBitmap, 0,
                                  0, 0, 0, false, 0, true);
            AddShadeButton(separator);
        }
        // The catalog's headers are no tab stops: the keyboard passes over them.
        notesPosition_ = AddRows(PaneTable(), facts, view_, false).notes;
    }
    StackShades();
}

// A section without a popular-headings file shows an empty page.
void TabPageForCatalog::ShowPopularHeadings(const std::string& file) {
    if (!html_) return;
    if (file.empty()) {
        // The blank page replaces the headings of the section shown before.
        if (wxWebView* web = html_->GetWebView()) web->LoadURL(wxS("about:blank"));
        return;
    }
    MFC_Controls::WebModule::Navigate(*html_, file);
}

// Works from top to bottom, each part starting from the edge of the one above. Without the HTML
// control nothing is placed, and without the title only the buttons are.
void TabPageForCatalog::LayoutShades(int cx, int cy) {
    if (!html_) return;
    const wxRect r(wxPoint(0, 0), GetClientSize());
    int y = r.GetTop() + 10;
    int buttonsHeight = 0;
    // Stays -1 when there is no button; the title then starts at 15 instead of 5 under the last
    // button.
    int lastBottom = -1;
    for (ShadeBtnForSmartBookmark* button : buttons_) {
        const wxSize size = button->GetSize();
        // GetRight is the last column inside, so adding 1 gives the full width: a button 100 wide
        // on a page 300 wide lands at 100.
        button->Move((r.GetLeft() + r.GetRight() + 1) / 2 - size.GetWidth() / 2, y + 3);
        y = button->GetRect().GetBottom() + 1;
        lastBottom = y;
        buttonsHeight += size.GetHeight();
    }
    const int titleTop = lastBottom >= 0 ? lastBottom + 5 : r.GetTop() + 15;
    wxWindow* title = FindWindow(kTitle);
    if (!title) return;
    title->Move((r.GetWidth() - title->GetSize().GetWidth()) / 2, titleTop);
    const wxRect titleRect = title->GetRect();
    // The headers stand under the HTML page, so they are placed after it.
    int bottom = cy - 10;
    if (!GetShades().empty()) {
        // The page gets half the height from the title's top to the bottom of the tab. With 600 in
        // height, no buttons and a title 30 high at 15, bottom is 45 + 292 = 337 and the page is
        // 292 high; a small screen brings that to 207.
        bottom = titleRect.GetBottom() + 1 + (r.GetBottom() + 1 - titleTop) / 2;
        if (KvApp::Get().IsSmallScreen()) bottom -= kSmallScreenCut;
    }
    bottom -= buttonsHeight;
    html_->SetSize(titleRect.GetLeft(), titleRect.GetBottom() + 1, titleRect.GetWidth(),
                   std::max(bottom - (titleRect.GetBottom() + 1), 0));
    // The headers stand closed, one under the other, from under the HTML page; the open pane
    // takes the height left under the last of them.
    for (MFC_Controls::SkinShadeCtrl* shade : GetShades()) shade->Collapse();
    int previous = html_->GetRect().GetBottom() + 1 + kHtmlGap;
    // With no panes this stays the lower edge of the HTML page.
    int headersBottom = html_->GetRect().GetBottom() + 1;
    for (MFC_Controls::SkinShadeCtrl* shade : GetShades()) {
        shade->Move(shade->GetPosition().x, previous);
        headersBottom = shade->GetRect().GetBottom() + 1;
        previous = headersBottom + kHtmlGap;
    }
    // The last header's lower edge, without the gap, is recorded before the common layout runs.
    SetHeadersBottom(headersBottom);
    LayoutShadesCommon(cx, cy);
}

}  // namespace Tabs::Catalog
