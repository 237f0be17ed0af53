/*
 * Searches the section's phone index for a number typed in three boxes and shows the hits in a
 * two-level tree. OnSearch joins the boxes into one query and stores the hits; FillResultTree then
 * adds them through a stepped job, holding the index open for access until the job is done. Leaf
 * rows carry their position in the stored hits, which is how a click finds its hit again. A new
 * search must therefore stop the fill and empty the tree before it replaces the hits.
 */
#include "ui/tabs/search/ShadeForPhoneNumberSearch.h"

#include <wx/textctrl.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "book/sections/Index.h"
#include "book/sections/Section.h"
#include "ui/tabs/search/HitFields.h"
#include "ui/tabs/search/HitNavigation.h"
#include "ui/tabs/search/SearchGuard.h"

namespace Tabs::View {

namespace {

constexpr int kPhoneRole = 9;
constexpr int kPrompt = 1056;
// The six windows of the number row, left to right.
constexpr const char* kOpenBracket = "open";

// Strings of different length compare unequal, as both ends are given. The casts matter because
// tolower is undefined for negative char values.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The box takes digits (and editing keys) only, at most length of them.
void DigitsOnly(wxTextCtrl& box, unsigned long length) {
    box.SetMaxLength(length);
    box.Bind(wxEVT_CHAR, [](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        // A key that is not skipped is swallowed. Codes below the space let Backspace, Tab and
        // Enter through, and those above WXK_START the arrows; '7' passes as a digit, while 'A'
        // (65) fails each test. The check against 128 keeps isdigit within its valid range.
        if (key < WXK_SPACE || key == WXK_DELETE || key > WXK_START ||
            (key < 128 && std::isdigit(key))) {
            event.Skip();
        }
    });
}

}  // namespace

ShadeForPhoneNumberSearch::ShadeForPhoneNumberSearch(KvView& view)
    : SearchPane(view, kTemplate, kResultsLine) {}

ShadeForPhoneNumberSearch::~ShadeForPhoneNumberSearch() { ReleaseAccess(); }

// Pairs one EndAccess with the BeginAccess in FillResultTree. The pointer is cleared first, so the
// calls from a new search, a finished fill and the destructor can overlap without ending access
// twice.
void ShadeForPhoneNumberSearch::ReleaseAccess() {
    Kv::Index* index = std::exchange(accessed_, nullptr);
    if (index) index->EndAccess();
}

std::string ShadeForPhoneNumberSearch::DisplayNumber(const std::string& area,
                                                     const std::string& exchange,
                                                     const std::string& line) {
    // Four blanks stand in for an absent area code and its dash: "312-555-0123" against "
    // 555-0123", both twelve characters long.
    return (area.empty() ? std::string(4, ' ') : area + "-") + exchange + "-" + line;
}

void ShadeForPhoneNumberSearch::InitPane() {
    tree_ = MakeResultTree(kResultTree);
    if (!tree_) return;
    leftMargin_ = LeftMarginOf(tree_);
    bottomMargin_ = BottomMarginOf(tree_);
    const struct {
        int id;
        unsigned long length;
        int next;
    } boxes[] = {{kAreaCode, 3, kExchange}, {kExchange, 3, kLineNumber}, {kLineNumber, 4, 0}};
    for (const auto& box : boxes) {
        auto* text = dynamic_cast<wxTextCtrl*>(Control(box.id));
        if (!text) continue;
        DigitsOnly(*text, box.length);
        if (box.next != 0) {
            // The table entry is captured by copy because the table is gone once InitPane returns,
            // while the handler lives on. The third digit of the area code or exchange moves the
            // focus to the next box.
            text->Bind(wxEVT_TEXT, [this, text, box](wxCommandEvent& event) {
                event.Skip();
                wxWindow* next = Control(box.next);
                if (next && text->GetValue().length() == box.length) next->SetFocus();
            });
        }
        if (box.id != kAreaCode) {
            text->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
                const int key = event.GetKeyCode();
                // Other keys must be skipped, or wxWidgets would send no character event and
                // nothing could be typed.
                if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER) return event.Skip();
                OnSearch();
            });
        }
    }
    BindActivation(*tree_, MFC_Controls::CCherryTree::TVHT_ONITEMLABEL,
                   [this](MFC_Controls::HTREEITEM item) { ActivateItem(item); });
}

Kv::Index* ShadeForPhoneNumberSearch::PhoneIndex() const {
    Kv::Section* section = CurrentSection();
    if (!section) return nullptr;
    for (Kv::Index* index = section->FirstIndex(); index; index = section->NextIndex()) {
        if (index->GetRoleId() == kPhoneRole) return index;
    }
    return nullptr;
}

void ShadeForPhoneNumberSearch::OnSearch() {
    if (!tree_) return;
    Results().Idle();
    SearchGuard::Run(Results(), [this] {
        // The order matters: the old job reads hits_ and its index, so it stops before its access
        // is ended and before the rows and hits it uses go away.
        Fill().Stop();
        ReleaseAccess();
        tree_->DeleteAllItems();
        Kv::Index* index = PhoneIndex();
        if (!index) return;
        // Empty boxes still leave their bars, so each part keeps its place: "312|555|0123", or
        // "|555|0123" without an area code.
        const std::string query =
            ControlText(kAreaCode) + "|" + ControlText(kExchange) + "|" + ControlText(kLineNumber);
        exact_ = false;
        tooMany_ = false;
        hits_ = index->Search(query, &exact_, &tooMany_);
        // Too many can come from the index itself or from more hits than the tree shows.
        if (hits_.size() > kMostShown) tooMany_ = true;
        if (hits_.empty()) {
            Results().Count(0);
            if (tooMany_) ResultsLine::TellTooMany();
            return;
        }
        FillResultTree(*index);
    });
}

void ShadeForPhoneNumberSearch::FillResultTree(Kv::Index& index) {
    const std::size_t total = hits_.size();
    const std::size_t shown = std::min(total, kMostShown);
    const auto count = static_cast<long>(total);
    Results().Filling(0, count);
    const std::int32_t type = CurrentSection() ? CurrentSection()->GetSectionType() : 0;
    index.BeginAccess();
    // Remembered so that ReleaseAccess can end the access even if the fill does not reach its end.
    accessed_ = &index;
    // The last position is shown - 1, which is not negative because OnSearch returns early on an
    // empty result.
    index.PrefetchHits(hits_, 0, static_cast<std::int32_t>(shown) - 1);
    tree_->Hide();
    // The old handle belongs to a row already deleted, so the first hit must open a new group.
    group_ = 0;
    groupKey_.clear();
    SteppedFill::Job job;
    job.count = shown;
    job.row = [this, &index, type](std::size_t g) { AddHit(index, g, type); };
    job.progress = [this, count](std::size_t done) {
        Results().Filling(static_cast<long>(done), count);
    };
    // Access ends and the tree reappears whatever the outcome, but the messages and the report
    // need a complete fill. A single exact match is reported as a page view without moving the
    // view.
    job.done = [this, &index, shown](std::size_t, SteppedFill::Outcome outcome) {
        ReleaseAccess();
        if (outcome == SteppedFill::Outcome::kComplete && !tooMany_) {
            Results().Count(static_cast<long>(shown));
        }
        tree_->ScrollToRow(0);
        tree_->Show();
        if (outcome != SteppedFill::Outcome::kComplete) return;
        if (exact_ && hits_.size() == 1) {
            Results().SingleMatch();
            Report(index, hits_.front(), false);
        }
        if (tooMany_) ResultsLine::TellTooMany();
    };
    job.disable = {Control(kSearchButton)};
    job.focus = Control(kExchange);
    Fill().Start(std::move(job));
}

void ShadeForPhoneNumberSearch::AddHit(Kv::Index& index, std::size_t g, std::int32_t sectionType) {
    const bool yellow = sectionType == 4;
    if (!yellow && (sectionType < 5 || sectionType > 7)) return;
    const HitFields fields(index, hits_[g]);
    const std::string number = DisplayNumber(fields[0], fields[1], fields[2]);
    const std::string name = DoubleAmpersands(fields[3]);
    const std::string heading = DoubleAmpersands(fields[4]);
    // Only neighbouring hits share a group: two hits in a row for one number give one parent with
    // two children, but the same number after a different one opens a second parent. In section
    // type 4 the parent also shows the name from the group's first hit, and the headings go
    // beneath it, collapsed.
    if (group_ == 0 || !EqualIgnoringCase(number, groupKey_)) {
        group_ = tree_->InsertItem(yellow ? number + "  " + name : number);
        groupKey_ = number;
    }
    const MFC_Controls::HTREEITEM child = tree_->InsertItem(yellow ? heading : name, group_);
    tree_->SetItemData(child, static_cast<std::intptr_t>(g));
    tree_->Expand(group_, yellow ? MFC_Controls::CCherryTree::Expand::kCollapse
                                 : MFC_Controls::CCherryTree::Expand::kExpand);
}

void ShadeForPhoneNumberSearch::ActivateItem(MFC_Controls::HTREEITEM item) {
    if (!tree_ || item == 0) return;
    // Parent rows carry no hit, so they just open or close.
    if (tree_->ItemHasChildren(item)) return Toggle(*tree_, item);
    const std::intptr_t g = tree_->GetItemData(item);
    if (g < 0 || static_cast<std::size_t>(g) >= hits_.size()) return;
    Kv::Index* index = PhoneIndex();
    if (!index) return;
    SearchGuard::Run(
        Results(), [this, index, g] { Report(*index, hits_[static_cast<std::size_t>(g)], true); });
}

// Reads the name and heading straight from the hit, without the doubled ampersands of the tree
// rows. With move false the page view is reported and the view stays where it is.
void ShadeForPhoneNumberSearch::Report(Kv::Index& index, const Kv::IndexHit& hit, bool move) {
    const HitFields fields(index, hit);
    PageViewReport report;
    report.type = PageViewReport::kPhoneNumber;
    report.heading = fields[4];
    report.business = fields[3];
    const Kv::PageLocation location = index.GetHitTarget(hit);
    if (move) return HitNavigation::GoTo(MainView(), location, report);
    HitNavigation::Report(MainView(), location, report);
}

void ShadeForPhoneNumberSearch::LayOut(int cx, int cy) {
    if (!tree_) return;
    const int width = cx - 2 * leftMargin_;
    PlaceAcross(Control(kPrompt), leftMargin_, width);
    std::vector<wxWindow*> row = {Control(kOpenBracket)};
    for (int id : {kAreaCode, 1061, kExchange, 1058, kLineNumber}) row.push_back(Control(id));
    // The row moves as one block, and only if all its windows exist.
    if (std::find(row.begin(), row.end(), nullptr) == row.end()) {
        const int left = row.front()->GetPosition().x;
        const int rowWidth = row.back()->GetRect().GetRight() + 1 - left;
        // With cx 300, left 20 and a row 200 wide the shift is 30; a second layout at the same
        // width finds left at 50 and shifts by 0.
        const int shift = (cx - rowWidth) / 2 - left;
        for (wxWindow* window : row)
            window->Move(window->GetPosition().x + shift, window->GetPosition().y);
    }
    Centre(Control(kSearchButton), cx);
    PlaceAcross(Control(kResultsLine), leftMargin_, width);
    const int top = tree_->GetPosition().y;
    tree_->SetSize(leftMargin_, top, std::max(width, 0), std::max(cy - bottomMargin_ - top, 0));
}

}  // namespace Tabs::View
