/*
 * Runs the textbook tab: bookmark buttons, a search box with a result tree, and the section's
 * notes in a NotesList. CreateControls resets it all for the view's current section and picks
 * index_, the one index searches use. Its role decides the path: a term index fills a tree of
 * chapters and terms in steps, a free-text index lists its hits through KeywordResultTree.
 * ActivateItem follows the same split to open a hit. Term items refer to hits_ by position, and
 * the stepped fill reads hits_ and the index, so the fill is stopped before either changes.
 */
#include "ui/tabs/catalog/TabPageForTextBook.h"

#include <wx/listctrl.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

#include "book/sections/Index.h"
#include "indexes/IndexKVFreeText.h"
#include "ui/controls/UiResources.h"
#include "ui/tabs/catalog/ShadeBtnForSmartBookmark.h"
#include "ui/tabs/search/HitFields.h"
#include "ui/tabs/search/HitNavigation.h"
#include "ui/tabs/search/KeywordResultTree.h"
#include "ui/tabs/search/SearchGuard.h"
#include "ui/tabs/search/SearchPane.h"
#include "ui/view/KvView.h"

namespace Tabs::Textbook {

namespace {

using Catalog::ShadeBtnForSmartBookmark;

constexpr int kSearchHeaderBitmap = 216;
constexpr int kNotesHeaderBitmap = 518;
constexpr int kTextColour = 176;
// Bookmark buttons are numbered from here at each rebuild; the old ones are deleted first, so the
// ids are free again.
constexpr int kFirstButtonId = 20000;
constexpr std::int32_t kTermRole = 1;
constexpr std::int32_t kTextRole = 8;
// Set on a term index as its result limit before each search.
constexpr std::int32_t kTermLimit = 100000;
constexpr std::int32_t kListingKind = 6;
constexpr int kPageWord = 125;
constexpr int kEntryIndent = 21;
constexpr int kSide = 10;
// The list ends this far above the bottom when the export button stands under it; the button
// reaches this close to the right edge.
constexpr int kExportRoom = 32;
constexpr int kExportRight = 9;
// Marks a chapter item. Being negative, it fails the range check in ActivateItem.
constexpr std::intptr_t kNoHit = -1;

// The section's first index of role 1 or 8; null when it has none.
Kv::Index* FirstSearchIndex(Kv::Section& section) {
    // The section keeps the place of this walk, so nothing else may step through its indexes
    // meanwhile. If both roles exist, the one that comes first in the section wins.
    for (Kv::Index* index = section.FirstIndex(); index; index = section.NextIndex()) {
        if (index->GetRoleId() == kTermRole || index->GetRoleId() == kTextRole) return index;
    }
    return nullptr;
}

// A missing window is passed over, so the layout can call this without checking.
void CentreAt(wxWindow* window, int cx, int top) {
    if (window) window->Move((cx - window->GetSize().GetWidth()) / 2, top);
}

// The first row below the window: a top of 10 and a height of 20 give 30. A missing window counts
// as 0.
int BottomOf(const wxWindow* window) { return window ? window->GetRect().GetBottom() + 1 : 0; }

void ShowBitmap(wxWindow* window, int bitmapId) {
    auto* picture = dynamic_cast<wxStaticBitmap*>(window);
    if (!picture) return;
    const wxBitmap bitmap = UiResources::LoadBitmap(bitmapId);
    picture->SetBitmap(bitmap);
    // The control takes the picture's size; a bitmap that failed to load leaves it as it was.
    if (bitmap.IsOk()) picture->SetSize(bitmap.GetWidth(), bitmap.GetHeight());
}

}  // namespace

TabPageForTextBook::TabPageForTextBook(KvView& view)
    : TabPage(kTemplate, view), view_(view), notes_(view) {}

TabPageForTextBook::~TabPageForTextBook() {
    // The fill's steps use the tree, the results line and hits_, so it ends before any of them
    // goes.
    fill_.Stop();
    DestroyButtons();
}

void TabPageForTextBook::OnInitPage() {
    results_ = ResultsLine(FindWindow(kResultsLine));
    tree_ = SearchPane::MakeResultTreeOn(*this, kResultTree);
    // Without the tree nothing is bound, and the other methods return early on the null tree_.
    if (!tree_) return;
    tree_->trackSelect = true;
    keywords_ = std::make_unique<KeywordResultTree>(view_, *tree_);
    SearchPane::BindActivationOn(*this, *tree_, MFC_Controls::CCherryTree::TVHT_ONITEMLABEL,
                                 [this](MFC_Controls::HTREEITEM item) { ActivateItem(item); });
    if (auto* box = dynamic_cast<wxTextCtrl*>(FindWindow(kQueryBox))) {
        SearchPane::UpperCaseAsTyped(*box);
        box->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Search(); });
    }
    if (wxWindow* button = FindWindow(kSearchButton)) {
        button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Search(); });
    }
    // The result is not needed here: after a failed Attach the list is null, and LayoutNotes hides
    // the notes part.
    notes_.Attach(*this);
    // The sort buttons' texts stand on the page as its static texts do.
    for (int id : {Catalog::NotesList::kByPage, Catalog::NotesList::kByTitle}) {
        wxWindow* button = FindWindow(id);
        if (button) button->SetForegroundColour(UiResources::LoadColor(kTextColour));
    }
    Bind(wxEVT_SIZE, &TabPageForTextBook::OnSizeLayout, this);
    // Comes last, because it fills and lays out the controls found and set up above.
    CreateControls();
}

void TabPageForTextBook::DestroyButtons() {
    for (ShadeBtnForSmartBookmark* button : buttons_) delete button;
    buttons_.clear();
    bookmarks_.clear();
}

void TabPageForTextBook::MakeBookmarkButtons(Kv::Section& section) {
    bookmarks_ = section.GetSmartBookmarks();
    int id = kFirstButtonId;
    for (const Kv::Section::SmartBookmark& entry : bookmarks_) {
        Kv::PageLocation location;
        int first = 0;
        int second = 0;
        if (!ShadeBtnForSmartBookmark::FindLocation(section, entry, location)) continue;
        if (!ShadeBtnForSmartBookmark::FindButtonBitmaps(entry.label, first, second)) continue;
        // The id moves on only for buttons really made: with three entries, the second lacking
        // pictures, the buttons get 20000 and 20001 and the divider 20002.
        auto* button = ShadeBtnForSmartBookmark::Make(this, view_, id++, first, second);
        button->SetLocation(location);
        buttons_.push_back(button);
    }
    if (!buttons_.empty())
        buttons_.push_back(ShadeBtnForSmartBookmark::MakeDivider(this, view_, id));
}

void TabPageForTextBook::CreateControls() {
    if (!HasWindow() || !tree_) return;
    // A running fill holds a reference to the old section's index, so it stops before index_ and
    // hits_ are replaced.
    fill_.Stop();
    Kv::Section* section = view_.GetSection();
    index_ = section ? FirstSearchIndex(*section) : nullptr;
    ShowBitmap(FindWindow(kSearchHeader), kSearchHeaderBitmap);
    ShowBitmap(FindWindow(kNotesHeader), kNotesHeaderBitmap);
    DestroyButtons();
    if (section) MakeBookmarkButtons(*section);
    // Refresh reads the radio buttons to sort, so "Page" has to be checked before it.
    notes_.SortByPage();
    notes_.Refresh();
    // ChangeValue empties the box without sending a text event.
    if (auto* box = dynamic_cast<wxTextCtrl*>(FindWindow(kQueryBox))) box->ChangeValue(wxString());
    tree_->DeleteAllItems();
    // Cleared along with the tree, whose items hold positions in this vector.
    hits_.clear();
    results_.Idle();
    const wxSize size = GetClientSize();
    LayoutShades(size.GetWidth(), size.GetHeight());
}

void TabPageForTextBook::LayoutShades(int cx, int cy) {
    wxWindow* query = FindWindow(kQueryBox);
    if (!query || !tree_) return;
    int y = 5;
    for (ShadeBtnForSmartBookmark* button : buttons_) {
        CentreAt(button, cx, y + 3);
        y = BottomOf(button);
    }
    // The line between search and notes lies half the tab's height under the buttons. With no
    // buttons and a height of 600 it is at 305: the tree ends at 300 and the notes header starts
    // at 311.
    const int split = y + cy / 2;
    wxWindow* header = FindWindow(kSearchHeader);
    CentreAt(header, cx, y + 5);
    const int width = std::max(cx - 2 * kSide, 0);
    query->SetSize(kSide, BottomOf(header) + 3, width, query->GetSize().GetHeight());
    wxWindow* button = FindWindow(kSearchButton);
    CentreAt(button, cx, BottomOf(query) + 5);
    wxWindow* line = FindWindow(kResultsLine);
    if (line) line->SetSize(kSide, BottomOf(button) + 5, width, line->GetSize().GetHeight());
    const int treeTop = BottomOf(line) + 3;
    // The notes part is placed first, because it decides where the tree may end.
    const int treeBottom = LayoutNotes(cx, cy, split);
    tree_->SetSize(kSide, treeTop, width, std::max(treeBottom - treeTop, 0));
}

// Shows or hides the notes controls together and returns the tree's lower edge: just above the
// split when they are shown, near the bottom of the tab when not.
int TabPageForTextBook::LayoutNotes(int cx, int cy, int split) {
    wxWindow* header = FindWindow(kNotesHeader);
    wxWindow* label = FindWindow(Catalog::NotesList::kSortLabel);
    wxWindow* byPage = FindWindow(Catalog::NotesList::kByPage);
    wxWindow* byTitle = FindWindow(Catalog::NotesList::kByTitle);
    wxListCtrl* list = notes_.GetList();
    // One missing control is enough to hide the whole part, so the lines below can use them all
    // unchecked.
    const bool shown =
        Catalog::NotesList::PartShown() && header && label && byPage && byTitle && list;
    for (wxWindow* window : {header, label, byPage, byTitle, static_cast<wxWindow*>(list)}) {
        if (window) window->Show(shown);
    }
    if (!shown) return cy - kSide;
    CentreAt(header, cx, split + 6);
    label->Move(kSide, BottomOf(header) + 3);
    byPage->Move(label->GetRect().GetRight() + 1 + 5, label->GetPosition().y);
    byTitle->Move(byPage->GetRect().GetRight() + 1 + 3, label->GetPosition().y);
    const bool exportShown = Catalog::NotesList::ExportShown();
    const int listTop = BottomOf(byTitle) + 3;
    // With the export button the list ends 32 above the bottom instead of 10.
    const int listBottom = cy - (exportShown ? kExportRoom : kSide);
    list->SetSize(kSide, listTop, std::max(cx - 2 * kSide, 0), std::max(listBottom - listTop, 0));
    // The title column takes the width the page column leaves, so the list must have its new size
    // first.
    notes_.SizeColumns();
    if (exportShown) notes_.PlaceExport(list->GetRect(), cx - kExportRight);
    return split - 5;
}

void TabPageForTextBook::Search() {
    if (!tree_) return;
    // Enter in the query box can start a search while the last one is still filling the tree; that
    // fill ends here, before hits_ is replaced.
    fill_.Stop();
    tree_->DeleteAllItems();
    results_.Searching();
    // A section without a term or free-text index has nothing to search: no hits.
    if (!index_) return results_.AfterIdle(ResultsLine::kNoMatch);
    wxBusyCursor wait;
    const auto* box = dynamic_cast<wxTextCtrl*>(FindWindow(kQueryBox));
    const std::string query = box ? box->GetValue().utf8_string() : std::string();
    SearchGuard::Run(results_, [this, &query] {
        // FirstSearchIndex returns one of two roles, so an index that is not of the term role is
        // the free-text one.
        if (index_->GetRoleId() == kTermRole) return SearchTerms(*index_, query);
        SearchText(query);
    });
}

void TabPageForTextBook::SearchTerms(Kv::Index& index, const std::string& query) {
    index.SetResultLimit(kTermLimit);
    if (query.empty()) return;
    bool exact = false;
    bool tooMany = false;
    // The search reports through the flags whether the hits match exactly and whether there were
    // too many; both go on to FillTermTree.
    hits_ = index.Search(query, &exact, &tooMany);
    if (hits_.empty()) return results_.AfterIdle(ResultsLine::kNoMatch);
    FillTermTree(index, exact, tooMany, query);
}

void TabPageForTextBook::FillTermTree(Kv::Index& index, bool exact, bool tooMany,
                                      const std::string& query) {
    // Forgets the chapter of the previous fill, whose tree item has been deleted.
    chapter_ = 0;
    chapterName_.clear();
    SteppedFill::Job job;
    job.count = hits_.size();
    // The rows are added after this method has returned. The index is held by reference, so it
    // must outlast the fill; Stop in CreateControls and in the destructor sees to that.
    job.row = [this, &index](std::size_t i) { AddTerm(index, i); };
    job.progress = [this](std::size_t done) {
        results_.Filling(static_cast<long>(done), static_cast<long>(hits_.size()));
    };
    // The query is captured by value, because the caller's string is gone when the fill ends.
    job.done = [this, &index, exact, tooMany, query](std::size_t, SteppedFill::Outcome outcome) {
        tree_->ScrollToRow(0);
        // A fill that was cut short leaves the results line to whatever stopped it.
        if (outcome != SteppedFill::Outcome::kComplete) return;
        // One exact hit whose term equals the query opens at once: "DOOR" with the single term
        // "DOOR" jumps there. Two exact hits give the plural message and no jump; without an exact
        // match the line tells of alternates.
        const bool single = exact && hits_.size() == 1;
        const bool named = single && HitFields(index, hits_.front())[0] == query;
        if (!exact) results_.Alternate();
        if (exact)
            results_.AfterIdle(named ? ResultsLine::kExactMatch : ResultsLine::kExactMatches);
        if (named) GoToTerm(index, hits_.front());
        if (tooMany && hits_.size() > 1) ResultsLine::TellTooMany();
    };
    job.disable = {FindWindow(kSearchButton)};
    job.focus = tree_;
    fill_.Start(std::move(job));
}

// A run of hits of one chapter (field 1) stands under one expanded item of the chapter; each
// hit's term (field 0) is a child.
void TabPageForTextBook::AddTerm(Kv::Index& index, std::size_t i) {
    const HitFields fields(index, hits_[i]);
    // Only neighbouring hits share an item: chapters A, A, B, A give three items. The test for 0
    // makes an item for the first hit even when its chapter name is empty.
    if (chapter_ == 0 || fields[1] != chapterName_) {
        chapter_ = tree_->InsertItem(DoubleAmpersands(fields[1]));
        tree_->SetItemData(chapter_, kNoHit);
        // The name is kept as read, without doubled ampersands, so that it compares with the next
        // hit's field.
        chapterName_ = fields[1];
    }
    const MFC_Controls::HTREEITEM term = tree_->InsertItem(DoubleAmpersands(fields[0]), chapter_);
    tree_->SetItemData(term, static_cast<std::intptr_t>(i));
    tree_->Expand(chapter_, MFC_Controls::CCherryTree::Expand::kExpand);
}

void TabPageForTextBook::SearchText(const std::string& query) {
    if (query.empty()) return;
    Kv::Section* section = view_.GetSection();
    Kv::IndexKVFreeText* text = section ? Kv::IndexKVFreeText::OfSection(*section) : nullptr;
    // Stays 0 when the section has no free-text index or the query no hit, and Count below then
    // shows that.
    std::int32_t matches = 0;
    if (text) {
        std::string asked = query;
        bool exact = false;
        bool tooMany = false;
        hits_ = text->FindByKind(asked, &exact, &tooMany, kListingKind, "");
        if (!hits_.empty()) {
            std::vector<Kv::ResultGroup> groups;
            // Turns the hits into groups for the tree and returns the number shown in the results
            // line.
            matches =
                text->AddListingHits(hits_, groups, *section, UiResources::LoadString(kPageWord));
            keywords_->AddListingGroups(MFC_Controls::TVI_ROOT, kEntryIndent, groups);
            // Refresh marks the tree for repainting and Update paints it at once, before the
            // results line changes.
            tree_->Refresh();
            tree_->Update();
        }
    }
    results_.Count(matches);
}

// The role of index_ tells which search filled the tree, and so how to read its items.
void TabPageForTextBook::ActivateItem(MFC_Controls::HTREEITEM item) {
    if (!tree_ || item == 0 || !index_) return;
    wxBusyCursor wait;
    if (index_->GetRoleId() == kTextRole) {
        SearchGuard::Run(results_, [this, item] { keywords_->Activate(item); });
        return;
    }
    // In the term tree only chapters have children; activating one opens or closes it.
    if (tree_->ItemHasChildren(item)) return SearchPane::ToggleGroup(*tree_, item);
    const std::intptr_t i = tree_->GetItemData(item);
    // Item data outside hits_, such as a chapter's -1, leads nowhere.
    if (i < 0 || static_cast<std::size_t>(i) >= hits_.size()) return;
    SearchGuard::Run(results_,
                     [this, i] { GoToTerm(*index_, hits_[static_cast<std::size_t>(i)]); });
}

// Serves both the automatic jump after a single exact match and a click on a term. The report
// names the chapter as heading and the term as business, and goes along with the move.
void TabPageForTextBook::GoToTerm(Kv::Index& index, const Kv::IndexHit& hit) {
    const HitFields fields(index, hit);
    PageViewReport report;
    report.type = PageViewReport::kName;
    report.heading = fields[1];
    report.business = fields[0];
    HitNavigation::GoTo(view_, index.GetHitTarget(hit), report);
}

}  // namespace Tabs::Textbook
