/*
 * Builds the View tab: a cascading section combo above a stack of panes chosen to suit the current
 * section. The pane table pairs a question about the section with the pane to make, and
 * CreateShades runs the table against the section's facts each time the stack is rebuilt. That run
 * also yields the positions of the notes and production panes, through which the later refresh and
 * production calls find them. Choosing in the combo goes through the view and its history, and the
 * combo is then set to the section the view really shows.
 */
#include "ui/tabs/view/TabPageForView.h"

#include <wx/statbmp.h>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/KvStateHistory.h"
#include "book/sections/Section.h"
#include "ui/app/KvApp.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/lists/KvCascadeCB.h"
#include "ui/controls/skin/SkinShadeCtrl.h"
#include "ui/controls/skin/SkinShadePage.h"
#include "ui/tabs/search/ShadeForBNS.h"
#include "ui/tabs/search/ShadeForHeadingSearch.h"
#include "ui/tabs/search/ShadeForKeywordSearch.h"
#include "ui/tabs/search/ShadeForMultipleSearch.h"
#include "ui/tabs/search/ShadeForNameSearch.h"
#include "ui/tabs/search/ShadeForPhoneNumberSearch.h"
#include "ui/tabs/view/ShadeForFrontMatter.h"
#include "ui/tabs/view/ShadeForMapIt.h"
#include "ui/tabs/view/ShadeForNotes.h"
#include "ui/tabs/view/ShadeForPopularHeadings.h"
#include "ui/tabs/view/ShadeForProduction.h"
#include "ui/view/KvView.h"

namespace Tabs::View {

namespace {

constexpr int kTitleBitmap = 395;
constexpr int kDividerBitmap = 389;
constexpr int kSmallScreenTitleTop = 5;
constexpr int kComboLeft = 18;
constexpr int kCoverPage = -2;

// Writes a group's children as one nested string: '>' opens a level, ';' ends a leaf and '<'
// closes the level. Children A, B (holding C) and D give ">A;B>C<D<", where the closing '<' has
// replaced the ';' after D. Both callers make sure the group has children; without one the opening
// '>' would itself be overwritten.
std::string BracketedList(Kv::SectionGroup& group) {
    std::string list = ">";
    for (std::size_t i = 0; i < group.GetChildCount(); ++i) {
        Kv::SectionGroup& child = *group.GetChild(i);
        list += child.GetName();
        list += child.GetChildCount() == 0 ? ";" : BracketedList(child);
    }
    list.back() = '<';
    return list;
}

}  // namespace

// The panes join here in this order: popular headings, heading search, business-name search,
// name search, front matter, phone-number search, one keyword or multiple search pane, notes,
// one map pane, production; each row made when its ViewSectionFacts question answers true.
const std::vector<PaneRow>& TabPageForView::PaneTable() {
    using Opens = PaneRow::Opens;
    using Facts = ViewSectionFacts;
    // Built on the first call and shared afterwards. The order of the rows is the order of the
    // panes on the tab. The three keyword and multiple search rows share one name, and the two map
    // rows another, since a section gets one pane of each kind. The rows with a role are those the
    // tab must find again after the stack is built.
    static const std::vector<PaneRow> rows = {
        {&Facts::PopularHeadings,
         MakePane<ShadeForPopularHeadings>,
         {234, 269, 266, 270},
         307,
         Opens::kAlways,
         "POPULAR_HEADINGS"},
        {&Facts::HeadingSearch,
         MakePane<ShadeForHeadingSearch>,
         {271, 273, 272, 274},
         308,
         Opens::kNamed,
         "HEADING_SEARCH"},
        {&Facts::BusinessNameSearch,
         MakePane<ShadeForBNS>,
         {275, 277, 276, 278},
         309,
         Opens::kUnsetOrNamed,
         "BNS"},
        {&Facts::NameSearch,
         MakePane<ShadeForNameSearch>,
         {327, 329, 326, 328},
         310,
         Opens::kUnsetOrNamed,
         "NAME_SEARCH"},
        {&Facts::FrontMatter,
         MakePane<ShadeForFrontMatter>,
         {335, 337, 336, 334},
         311,
         Opens::kUnsetOrNamed,
         "FRONT_MATTER"},
        {&Facts::PhoneNumberSearch,
         MakePane<ShadeForPhoneNumberSearch>,
         {468, 466, 465, 467},
         312,
         Opens::kUnsetOrNamed,
         "PHONENUMBER_SEARCH"},
        {&Facts::KeywordSearchWhite,
         MakePane<ShadeForKeywordSearchWhite>,
         {490, 488, 487, 489},
         313,
         Opens::kUnsetOrNamed,
         "KEYWORD_SEARCH"},
        {&Facts::KeywordSearch,
         MakePane<ShadeForKeywordSearch>,
         {490, 488, 487, 489},
         313,
         Opens::kUnsetOrNamed,
         "KEYWORD_SEARCH"},
        {&Facts::MultipleSearch,
         MakePane<ShadeForMultipleSearch>,
         {453, 451, 449, 452},
         314,
         Opens::kUnsetOrNamed,
         "KEYWORD_SEARCH"},
        {&Facts::Notes,
         MakePane<Catalog::ShadeForNotes>,
         {523, 521, 520, 522},
         315,
         Opens::kUnsetOrNamed,
         "STICKY_NOTES",
         PaneRow::Role::kNotes},
        {&Facts::MapUs, MakePane<ShadeForMapIt>, {283, 285, 284, 286}, 316, Opens::kNamed, "MAPIT"},
        {&Facts::MapCanada,
         MakePane<ShadeForMapItCanada>,
         {283, 285, 284, 286},
         316,
         Opens::kNamed,
         "MAPIT"},
        // The string table has no production caption; the header shows its own bitmaps.
        {&Facts::Production,
         MakePane<ShadeForProduction>,
         {535, 533, 532, 534},
         309,
         Opens::kAlways,
         "PRODUCTION",
         PaneRow::Role::kProduction},
    };
    return rows;
}

void TabPageForView::RefreshNotes() {
    // The position is 0 when the section has no notes pane, and RefreshAt then does nothing.
    Catalog::ShadeForNotes::RefreshAt(GetShades(), notesPosition_);
}

ShadeForProduction* TabPageForView::ProductionPane() const {
    const std::vector<MFC_Controls::SkinShadePage*>& panes = GetPanes();
    // Positions count from 1 and 0 stands for no production pane, so position 3 reads panes[2].
    // The callers below all accept a null result.
    if (productionPosition_ < 1 || productionPosition_ > static_cast<int>(panes.size()))
        return nullptr;
    return dynamic_cast<ShadeForProduction*>(
        panes[static_cast<std::size_t>(productionPosition_ - 1)]);
}

void TabPageForView::ProductionNext() {
    if (ShadeForProduction* pane = ProductionPane()) pane->SelectNext();
}

void TabPageForView::ProductionCheckAll() {
    const KvApp& app = KvApp::Get();
    // ListPage makes the same test, but only after ListAll has laid the pages out anew; testing
    // here spares that work while the program is going down.
    if (app.IsClosePending() || app.IsUpgradePending()) return;
    if (ShadeForProduction* pane = ProductionPane()) pane->ListAll();
}

void TabPageForView::ProductionClear() {
    if (ShadeForProduction* pane = ProductionPane()) pane->Clear();
}

std::string TabPageForView::GetProductionReport() const {
    ShadeForProduction* pane = ProductionPane();
    return pane ? pane->GetSelectedName() : std::string();
}

TabPageForView::TabPageForView(KvView& view) : TabPage(kTemplate, view), view_(view) {}

void TabPageForView::OnInitPage() {
    auto* title = dynamic_cast<wxStaticBitmap*>(FindWindow(kTitle));
    auto* divider = dynamic_cast<wxStaticBitmap*>(FindWindow(kDivider));
    wxWindow* anchor = FindWindow(kAnchorId);
    wxWindow* placeholder = FindWindow(kSectionCombo);
    // Nothing is set up unless all four template controls are found, since the steps below use
    // each of them unchecked.
    if (!title || !divider || !anchor || !placeholder) return;
    combo_ = MFC_Controls::KvCascadeCB::ReplacePlaceholder(*placeholder);
    combo_->Bind(MFC_Controls::CBN_SELENDOK, &TabPageForView::OnSectionChosen, this);
    anchor->Hide();
    title->SetBitmap(UiResources::LoadBitmap(kTitleBitmap));
    divider->SetBitmap(UiResources::LoadBitmap(kDividerBitmap));
    if (KvApp::Get().IsSmallScreen()) {
        divider->Hide();
        // The combo goes up by as much as the title does: a title moved from 25 to 5 takes a combo
        // at 60 to 40.
        const int rise = title->GetPosition().y - kSmallScreenTitleTop;
        title->Move(title->GetPosition().x, kSmallScreenTitleTop);
        combo_->Move(combo_->GetPosition().x, combo_->GetPosition().y - rise);
        const wxRect was = anchor->GetRect();
        const int top = title->GetRect().GetBottom() + 1 + 5;
        // The anchor gets a new top 5 pixels under the title but keeps its bottom edge. A title
        // ending at row 34 gives top 40, and an anchor whose last row was 399 becomes 360 high.
        anchor->SetSize(was.x, top, was.width, was.GetBottom() + 1 - top);
    }
    Bind(wxEVT_SIZE, &TabPageForView::OnSizeLayout, this);
    // The entries must be in the combo before a section can be selected in it, here and again in
    // CreateShades.
    UpdateSectionCombo();
    const int section = view_.GetHistory().Live().sectionIndex;
    combo_->SetCurSel(section);
    CreateShades(section);
    const wxSize size = GetClientSize();
    LayoutShades(size.GetWidth(), size.GetHeight());
}

// A section without children is its bare name; one named "Guide" with leaves A and B becomes
// "Guide>A;B<".
std::string TabPageForView::ComboEntry(Kv::SectionGroup& group) {
    return group.GetName() + (group.GetChildCount() == 0 ? std::string() : BracketedList(group));
}

void TabPageForView::UpdateSectionCombo() {
    if (!combo_) return;
    combo_->ResetContent();
    Kv::Book* book = view_.GetCurrentBook();
    if (!book) return;
    // NextChild takes no argument, so the book itself keeps the place of this walk. Starting
    // another FirstChild walk inside the loop would upset it; the nested levels are read by index
    // instead.
    for (Kv::SectionGroup* group = book->FirstChild(); group; group = book->NextChild()) {
        combo_->AddString(ComboEntry(*group));
    }
}

void TabPageForView::CreateShades(int sectionIndex) {
    if (!HasWindow() || !combo_) return;
    BeginShades();
    combo_->SetCurSel(sectionIndex);
    // Reset before the section is looked at, so that with no section, or none of these panes, no
    // old position points into the new stack.
    notesPosition_ = productionPosition_ = 0;
    Kv::Section* section = view_.GetSection();
    if (section) {
        ViewSectionFacts facts = ViewSectionFacts::Of(*section);
        // The switches are read before AddRows puts the table's questions to the facts.
        facts.ReadSwitches();
        const RowPositions positions = AddRows(PaneTable(), facts, view_);
        notesPosition_ = positions.notes;
        productionPosition_ = positions.production;
    }
    // Runs even without a section, closing what BeginShades began with an empty stack.
    StackShades();
    for (MFC_Controls::SkinShadeCtrl* shade : GetShades()) {
        // Gives the keys to the open pane's header; should several be checked, the last one keeps
        // the focus.
        if (shade->GetCheck()) shade->SetFocus();
    }
}

void TabPageForView::LayoutShades(int cx, int cy) {
    // At 36 pixels or less the combo's width would be zero or negative, so the whole layout is
    // left alone. At 200 it becomes 164.
    if (!combo_ || cx <= 2 * kComboLeft) return;
    LayoutShadesCommon(cx, cy);
    combo_->SetSize(kComboLeft, combo_->GetPosition().y, cx - 2 * kComboLeft,
                    combo_->GetSize().GetHeight());
    for (int id : {kTitle, kDivider}) {
        wxWindow* bitmap = FindWindow(id);
        // Centred across the tab: a bitmap 120 wide in 200 pixels starts at 40.
        if (bitmap) bitmap->Move((cx - bitmap->GetSize().GetWidth()) / 2, bitmap->GetPosition().y);
    }
}

void TabPageForView::OnTabSelected() {
    TabPage::OnTabSelected();
    // After the base class has done its part, so the combo ends up with the focus.
    if (combo_) combo_->SetFocus();
}

void TabPageForView::OnSectionChosen(wxCommandEvent&) {
    if (!combo_) return;
    const int chosen = combo_->GetCurSel();
    // A negative index means no entry is selected, and there is no section to go to.
    if (chosen < 0) return;
    Kv::KvStateHistory& history = view_.GetHistory();
    // The jump is made between BeginChange and EndChange, and the live state is read back only
    // after the change has ended.
    history.BeginChange();
    view_.GoToSection(chosen, kCoverPage);
    history.EndChange();
    // A section refused (its file cannot be read), or still being read, is not the one shown.
    combo_->SetCurSel(history.Live().sectionIndex);
}

}  // namespace Tabs::View
