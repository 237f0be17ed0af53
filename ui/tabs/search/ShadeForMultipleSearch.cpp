/*
 * Searches up to three indexes of a section with one query and shows the results of one at a time.
 * parts_ holds the index, hits, label and header text of each part, and a Part value is the
 * position in that array and in the tables of roles, strings and names. InitPane picks the indexes
 * and builds the controls, OnSearch fills the parts in turn, and a click on a label swaps the
 * visible control. shown_ is the control that fills the result area, either a part's or the
 * message. Items carry a hit or group number as their data, which the Activate methods turn back
 * into a target.
 */
#include "ui/tabs/search/ShadeForMultipleSearch.h"

#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>

#include "book/sections/Document.h"
#include "book/sections/Index.h"
#include "book/sections/Section.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/tabs/search/HitFields.h"
#include "ui/tabs/search/HitNavigation.h"
#include "ui/tabs/search/SearchGuard.h"
#include "ui/view/KvView.h"

namespace Tabs::View {

namespace {

constexpr int kPrompt = 1056;
constexpr int kLabelColour = 176;
constexpr int kLabelBackground = 181;
constexpr int kMessageFontSize = 14;
constexpr int kColumnSlack = 15;
constexpr int kGap = 5;
constexpr int kGapAfterKeywords = 7;
// Data of items that only head a group. Being negative, it can't be mistaken for a position in the
// hits.
constexpr std::intptr_t kNoHit = -1;

// One position means the same part in this table, in the two below and in parts_, so they have to
// be reordered together.
constexpr std::array<std::int32_t, 3> kRoles = {2, 1, 8};
constexpr std::array<int, 3> kLabelStrings = {242, 241, 240};
const std::array<const char*, 3> kCountNames = {"Category Search Results", "Business Name Results",
                                                "Key Word Search Results"};
const char* const kEmptyQuery = "You need to enter something into the search field.";
const char* const kComplete = "Search complete.\n\nClick on the links above to view results.";

std::string Header(int second) {
    return UiResources::LoadString(ResultsLine::kIdle) + " " + UiResources::LoadString(second);
}

// A run of key-word hits of one listing name on one page label.
struct PageRun {
    std::string label;
    std::vector<Kv::PageLocation> locations;
};

// The hits of one listing name in a row, by their page labels.
struct NameRun {
    std::string name;
    // Equals the number of locations in all the pages together, since each hit adds one to both.
    int count = 0;
    std::vector<PageRun> pages;
};

}  // namespace

ShadeForMultipleSearch::ShadeForMultipleSearch(KvView& view)
    : SearchPane(view, kTemplate, kResultsHeader) {}

// Gives null for the key-word part until InitPane has made keywords_.
wxWindow* ShadeForMultipleSearch::GetResultControl(Part part) const {
    if (part == kCategory) return list_;
    if (part == kBusiness) return business_;
    return keywords_ ? &keywords_->Tree() : nullptr;
}

void ShadeForMultipleSearch::InitPane() {
    list_ = dynamic_cast<wxListCtrl*>(Control(kCategoryList));
    business_ = MakeResultTree(kBusinessTree);
    MFC_Controls::CCherryTree* keywordTree = MakeResultTree(kKeywordTree);
    message_ = ReplaceByLabel(Control(kMessage));
    // keywords_ is made only after this test. OnSearch and LayOut check keywords_ alone and can
    // then use the other controls unchecked.
    if (!list_ || !business_ || !keywordTree || !message_) return;
    business_->trackSelect = true;
    keywordTree->trackSelect = true;
    keywords_ = std::make_unique<KeywordResultTree>(MainView(), *keywordTree);
    margin_ = LeftMarginOf(business_);
    if (auto* query = dynamic_cast<wxTextCtrl*>(Control(kQueryBox))) UpperCaseAsTyped(*query);
    for (PartState& part : parts_) part.header = UiResources::LoadString(ResultsLine::kIdle);
    // Has to come before MakeLabels, which shows a label only if its part has an index.
    const int count = ChooseIndexes();
    MakeLabels();
    list_->AppendColumn(wxS("Categories"), wxLIST_FORMAT_LEFT,
                        std::max(list_->GetSize().GetWidth() - kColumnSlack, 0));
    BindListActivation(*list_, [this](long row) { ActivateCategory(row); });
    message_->SetBkColor(*wxWHITE);
    message_->SetTransparent(false);
    message_->SetTextColor(*wxBLACK);
    message_->SetFontSize(kMessageFontSize);
    message_->SetWordWrap(true);
    for (int p = 0; p < kPartCount; ++p) GetResultControl(static_cast<Part>(p))->Hide();
    shown_ = message_;
    // One index leaves nothing to choose between, so its control takes the place of the message
    // from the start.
    if (count == 1) {
        message_->Hide();
        for (int p = 0; p < kPartCount; ++p) {
            if (!parts_[static_cast<std::size_t>(p)].index) continue;
            shown_ = GetResultControl(static_cast<Part>(p));
            shown_->Show();
        }
    }
    BindActivation(*business_, MFC_Controls::CCherryTree::TVHT_ONITEMLABEL,
                   [this](MFC_Controls::HTREEITEM item) { ActivateBusiness(item); });
    BindActivation(*keywordTree, MFC_Controls::CCherryTree::TVHT_ONITEMLABEL,
                   [this](MFC_Controls::HTREEITEM item) { ActivateKeyword(item); });
    Results().Idle();
}

// The section's indexes of the three roles, a later one of a role replacing an earlier one;
// the number of indexes of these roles met before all three were found.
int ShadeForMultipleSearch::ChooseIndexes() {
    Kv::Section* section = CurrentSection();
    if (!section) return 0;
    int count = 0;
    for (Kv::Index* index = section->FirstIndex(); index; index = section->NextIndex()) {
        for (std::size_t p = 0; p < kRoles.size(); ++p) {
            if (index->GetRoleId() != kRoles[p]) continue;
            parts_[p].index = index;
            // Counts indexes, not parts: two indexes of role 2 and no others give 2 with one part
            // filled.
            ++count;
        }
        // Ends the walk once each part has an index. With the roles 2, 2, 1, 8, 1 the second index
        // replaces the first, the count is 4 and the last index is not reached.
        if (std::all_of(parts_.begin(), parts_.end(),
                        [](const PartState& part) { return part.index; }))
            break;
    }
    return count;
}

// Puts a label where the template has a plain control, with the same id, position and size. These
// are read first because the placeholder can't be used after Destroy. The label is a child of the
// pane and is deleted with it, so the pointers kept to it own nothing.
MFC_Controls::KvLabel* ShadeForMultipleSearch::ReplaceByLabel(wxWindow* placeholder) {
    if (!placeholder) return nullptr;
    const wxRect place = placeholder->GetRect();
    const int id = placeholder->GetId();
    placeholder->Destroy();
    return new MFC_Controls::KvLabel(this, id, place.GetPosition(), place.GetSize());
}

void ShadeForMultipleSearch::MakeLabels() {
    const std::array<wxWindow*, 3> placeholders = {Control("category"), Control(kBusinessLabel),
                                                   Control(kKeywordLabel)};
    for (std::size_t p = 0; p < parts_.size(); ++p) {
        MFC_Controls::KvLabel* label = ReplaceByLabel(placeholders[p]);
        // A part without a placeholder keeps a null label; SetCount and LayOut test for that.
        if (!label) continue;
        parts_[p].label = label;
        label->SetTextColor(UiResources::LoadColor(kLabelColour));
        label->SetLink(true);
        label->SetFontBold(true);
        label->SetTransparent(false);
        label->SetBkColor(UiResources::LoadColor(kLabelBackground));
        label->SetText(UiResources::LoadString(kLabelStrings[p]));
        label->Show(parts_[p].index != nullptr);
        const Part part = static_cast<Part>(p);
        label->Bind(wxEVT_LEFT_UP, [this, part](wxMouseEvent& event) {
            // Lets the label's own handling of the click go on.
            event.Skip();
            ShowPart(part);
        });
    }
}

void ShadeForMultipleSearch::ShowPart(Part part) {
    if (wxWindow* control = GetResultControl(part)) ShowResultControl(control);
}

// Swaps the visible control. The new one takes over the rectangle of the old one, because LayOut
// sizes only the visible control and a hidden one may still have the size of an earlier layout.
// shown_ must not be null, which holds once InitPane has completed.
void ShadeForMultipleSearch::ShowResultControl(wxWindow* window) {
    if (!window || window == shown_) return;
    const wxRect rect = shown_->GetRect();
    shown_->Hide();
    window->SetSize(rect);
    window->Show();
    shown_ = window;
    UpdateResultsHeader();
}

// Shows the header stored for the visible part, or the idle text while the message is visible.
void ShadeForMultipleSearch::UpdateResultsHeader() {
    for (int p = 0; p < kPartCount; ++p) {
        if (shown_ == GetResultControl(static_cast<Part>(p)))
            return Results().Show(parts_[static_cast<std::size_t>(p)].header);
    }
    Results().Idle();
}

// Replaces the label's first text by a name with the count, such as "Category Search Results
// (12)".
void ShadeForMultipleSearch::SetCount(Part part, std::size_t count) {
    if (MFC_Controls::KvLabel* label = parts_[part].label) {
        label->SetText(std::string(kCountNames[part]) + " (" + std::to_string(count) + ")");
    }
}

void ShadeForMultipleSearch::OnSearch() {
    if (!keywords_) return;
    wxBusyCursor wait;
    message_->SetText(UiResources::LoadString(ResultsLine::kSearching));
    Results().Idle();
    list_->DeleteAllItems();
    business_->DeleteAllItems();
    keywords_->Clear();
    const std::string query = ControlText(kQueryBox);
    if (query.empty()) {
        message_->SetText(kEmptyQuery);
        for (int p = 0; p < kPartCount; ++p) {
            SetCount(static_cast<Part>(p), 0);
            parts_[static_cast<std::size_t>(p)].header =
                UiResources::LoadString(ResultsLine::kIdle);
        }
        // ShowResultControl updates the header as well, but it returns early if the message is
        // already visible, so the update is made here too.
        UpdateResultsHeader();
        ShowResultControl(message_);
        return;
    }
    SearchGuard::Run(Results(), [this, &query] {
        // If one part's search throws, the parts after it are not searched, and the text that
        // reports completion is not set.
        for (int p = 0; p < kPartCount; ++p) SearchPart(static_cast<Part>(p), query);
        // SearchPart only stores the headers; this call puts the visible part's one on the line.
        UpdateResultsHeader();
        message_->SetText(kComplete);
    });
}

// Searches one part's index and fills its control, which OnSearch has already emptied. A part
// without an index is skipped, and one without hits gets its count and header but no rows.
void ShadeForMultipleSearch::SearchPart(Part part, const std::string& query) {
    PartState& state = parts_[part];
    if (!state.index) return;
    bool exact = false;
    bool tooMany = false;
    state.hits = state.index->Search(query, &exact, &tooMany);
    const std::size_t n = state.hits.size();
    SetCount(part, n);
    if (n == 0) {
        state.header = Header(ResultsLine::kNoMatch);
        return;
    }
    if (part == kKeyword) {
        state.header = UiResources::LoadString(ResultsLine::kIdle);
        FillKeywordTree();
        // The tree takes at most kKeywordRows hits, so a larger result counts as too many even if
        // the index did not say so. With 501 hits the label reads 501 while the tree is built from
        // 500.
        tooMany = tooMany || n > kKeywordRows;
    } else {
        state.header = Header(exact ? ResultsLine::kExactMatches : ResultsLine::kAlternate);
        if (part == kCategory) FillCategoryList();
        if (part == kBusiness) FillBusinessTree();
    }
    if (tooMany && n > 1) ResultsLine::TellTooMany();
}

void ShadeForMultipleSearch::FillCategoryList() {
    PartState& state = parts_[kCategory];
    for (std::size_t i = 0; i < state.hits.size(); ++i) {
        const long row = list_->InsertItem(
            static_cast<long>(i), wxString::FromUTF8(state.index->GetHitText(state.hits[i])));
        // ActivateCategory finds the hit by this number and not by the row's position.
        list_->SetItemData(row, static_cast<long>(i));
    }
}

// Groups neighbouring hits only. Hits named A, A, B, A give three top items: A with two headings,
// B with one, and A again with one. Each heading carries its hit's number; the names carry kNoHit.
void ShadeForMultipleSearch::FillBusinessTree() {
    PartState& state = parts_[kBusiness];
    MFC_Controls::HTREEITEM business = 0;
    std::string previous;
    for (std::size_t i = 0; i < state.hits.size(); ++i) {
        const HitFields fields(*state.index, state.hits[i]);
        const std::string name = DoubleAmpersands(fields[0]);
        // The test for 0 starts a group at the first hit even if its name is empty and so equals
        // the initial previous.
        if (business == 0 || name != previous) {
            business = business_->InsertItem(name);
            business_->SetItemData(business, kNoHit);
        }
        previous = name;
        const MFC_Controls::HTREEITEM heading =
            business_->InsertItem(DoubleAmpersands(fields[1]), business);
        business_->SetItemData(heading, static_cast<std::intptr_t>(i));
        business_->Expand(business, MFC_Controls::CCherryTree::Expand::kExpand);
    }
    business_->ScrollToRow(0);
}

// The first 500 hits as runs of one listing name, each run by the page labels its hits stand
// on in a row: an item "name (hits)" with a child "pg. label (hits)" per page run, whose
// keyword page group holds the run's locations. The index's files stay open for the fill.
void ShadeForMultipleSearch::FillKeywordTree() {
    PartState& state = parts_[kKeyword];
    keywords_->ClearGroups();
    // Reads everything the tree needs into plain structures, so the index's files can be closed
    // before any item is inserted.
    const auto collect = [this, &state] {
        std::vector<NameRun> found;
        const std::size_t count = std::min(state.hits.size(), kKeywordRows);
        for (std::size_t i = 0; i < count; ++i) {
            const HitFields fields(*state.index, state.hits[i]);
            const Kv::PageLocation location = state.index->GetHitTarget(state.hits[i]);
            const std::string label = PageLabel(location);
            // Runs are nested: a new name starts with no pages, so its first hit also opens a page
            // run. Hits Ash on 4, 4 and 5 and then Elm on 5 give "Ash (3)" with "pg. 4 (2)" and
            // "pg. 5 (1)", and "Elm (1)" with its own "pg. 5 (1)".
            if (found.empty() || found.back().name != fields[1])
                found.push_back({fields[1], 0, {}});
            NameRun& run = found.back();
            ++run.count;
            if (run.pages.empty() || run.pages.back().label != label)
                run.pages.push_back({label, {}});
            run.pages.back().locations.push_back(location);
        }
        return found;
    };
    std::vector<NameRun> runs;
    state.index->BeginAccess();
    try {
        runs = collect();
    } catch (...) {
        // The failure that ended the fill is the one told; closing the files is best effort.
        try {
            state.index->EndAccess();
        } catch (...) {
        }
        throw;
    }
    // Stands outside the try block, so a failure to close after a good read reaches the caller and
    // does not lead to a second EndAccess.
    state.index->EndAccess();
    MFC_Controls::CCherryTree& tree = keywords_->Tree();
    for (NameRun& run : runs) {
        const MFC_Controls::HTREEITEM item =
            tree.InsertItem(DoubleAmpersands(run.name) + " (" + std::to_string(run.count) + ")");
        tree.SetItemData(item, kNoHit);
        for (PageRun& page : run.pages) {
            const std::string text =
                "pg. " + page.label + " (" + std::to_string(page.locations.size()) + ")";
            const MFC_Controls::HTREEITEM child = tree.InsertItem(text, item);
            // Moves the locations out of the run, so their number has to be read into the text
            // before this.
            tree.SetItemData(child, keywords_->AddGroup(std::move(page.locations)));
        }
    }
    tree.ScrollToRow(0);
}

// Falls back to the page's number counted from one if there is no document, no label or an empty
// one: page index 0 gives "1". The order of the tests matters, since GetPageLabel has to fill
// label before it is checked for being empty.
std::string ShadeForMultipleSearch::PageLabel(const Kv::PageLocation& location) const {
    Kv::Section* section = CurrentSection();
    std::shared_ptr<Kv::Document> document = section ? section->GetDocument(false) : nullptr;
    std::string label;
    if (!document || !document->GetPageLabel(location.GetPageIndex(), label) || label.empty())
        label = std::to_string(location.GetPageIndex() + 1);
    return label;
}

// The row only serves to fetch the stored hit number, which is checked against the current hits.
void ShadeForMultipleSearch::ActivateCategory(long row) {
    PartState& state = parts_[kCategory];
    if (!state.index || row < 0) return;
    const auto i = static_cast<std::size_t>(list_->GetItemData(row));
    if (i >= state.hits.size()) return;
    wxBusyCursor wait;
    SearchGuard::Run(Results(), [&state, i, &view = MainView()] {
        PageViewReport report;
        report.type = PageViewReport::kCategory;
        report.heading = state.index->GetHitText(state.hits[i]);
        HitNavigation::GoTo(view, state.index->GetHitTarget(state.hits[i]), report);
    });
}

void ShadeForMultipleSearch::ActivateBusiness(MFC_Controls::HTREEITEM item) {
    PartState& state = parts_[kBusiness];
    if (item == 0 || !state.index) return;
    // Tested before the item data is read: an item with children is a name, which opens or closes
    // and has no target of its own.
    if (business_->ItemHasChildren(item)) return ToggleGroup(*business_, item);
    const std::intptr_t i = business_->GetItemData(item);
    if (i < 0 || static_cast<std::size_t>(i) >= state.hits.size()) return;
    wxBusyCursor wait;
    SearchGuard::Run(Results(), [&state, i, &view = MainView()] {
        const Kv::IndexHit& hit = state.hits[static_cast<std::size_t>(i)];
        const HitFields fields(*state.index, hit);
        PageViewReport report;
        report.type = PageViewReport::kName;
        report.heading = fields[1];
        report.business = fields[0];
        HitNavigation::GoTo(view, state.index->GetHitTarget(hit), report);
    });
    // The business shown, the keys go to the page.
    if (auto* page = MainView().GetPageControl()) page->SetFocus();
}

void ShadeForMultipleSearch::ActivateKeyword(MFC_Controls::HTREEITEM item) {
    if (!keywords_ || item == 0) return;
    // A name opens and closes on its own, as a business does.
    if (keywords_->Tree().ItemHasChildren(item)) return ToggleGroup(keywords_->Tree(), item);
    wxBusyCursor wait;
    SearchGuard::Run(Results(), [this, item] { keywords_->Activate(item); });
}

void ShadeForMultipleSearch::LayOut(int cx, int cy) {
    if (!keywords_) return;
    const int width = std::max(cx - 2 * margin_, 0);
    PlaceAcross(Control(kPrompt), margin_, width);
    PlaceAcross(Control(kQueryBox), margin_, width);
    wxWindow* button = Control(kSearchButton);
    Centre(button, cx);
    int y = button ? button->GetRect().GetBottom() + 1 + kGap : 0;
    // Parts without an index take up no room, so the labels after them move up. With a button
    // ending at 99 the first label starts at 105; if it is 16 high it ends at 120, and the next
    // starts at 126.
    for (std::size_t p = 0; p < parts_.size(); ++p) {
        MFC_Controls::KvLabel* label = parts_[p].label;
        if (!parts_[p].index || !label) continue;
        label->SetSize(margin_, y, width, label->GetSize().GetHeight());
        y = label->GetRect().GetBottom() + 1 + (p == kKeyword ? kGapAfterKeywords : kGap);
    }
    if (wxWindow* header = Control(kResultsHeader)) {
        header->SetSize(margin_, y, width, header->GetSize().GetHeight());
        y = header->GetRect().GetBottom() + 1 + 2;
    }
    // Only the visible control is sized, and it gets no height if the pane is too short for the
    // rows above it.
    if (shown_) shown_->SetSize(margin_, y, width, std::max(cy - margin_ - y, 0));
}

}  // namespace Tabs::View
