/*
 * Searches an index of business names and shows the hits in a tree, with an online search link
 * above it. OnSearch stores the hits in hits_ and FillResultTree adds their rows through the
 * stepped fill. Each leaf row's item data is a position in hits_, which ActivateItem uses to reach
 * the page through Report. The rows and hits_ therefore have to change together. top_, key_ and
 * hasKey_ carry the current group from one added row to the next.
 */
#include "ui/tabs/search/ShadeForBNS.h"

#include <algorithm>

#include "book/sections/Index.h"
#include "book/sections/Section.h"
#include "ui/controls/UiResources.h"
#include "ui/tabs/search/HeadingLanguages.h"
#include "ui/tabs/search/HitFields.h"
#include "ui/tabs/search/HitNavigation.h"
#include "ui/tabs/search/SearchGuard.h"

namespace Tabs::View {

namespace {

constexpr int kNamesRole = 1;
constexpr int kPrompt = 1056;
constexpr int kGap = 3;
constexpr std::int32_t kCatalogLimit = 100000;
constexpr std::intptr_t kNoHit = -1;

// Relies on ClientType returning lower case.
bool CatalogClient() {
    const std::string type = SearchPane::ClientType();
    return type == "catalog" || type == "textbook";
}

}  // namespace

ShadeForBNS::ShadeForBNS(KvView& view) : SearchPane(view, kTemplate, kResultsLine), online_(view) {}

// An index in the preferred language comes first; otherwise one is taken by role alone. Null
// without a section, so callers have to check.
Kv::Index* ShadeForBNS::BusinessIndex() const {
    Kv::Section* section = CurrentSection();
    if (!section) return nullptr;
    Kv::Index* index = section->FindIndex(kNamesRole, PreferredLanguage());
    return index ? index : section->FindIndexByRole(kNamesRole);
}

void ShadeForBNS::InitPane() {
    tree_ = MakeResultTree(kResultTree);
    link_ = MakeResultTree(kLinkTree);
    if (!tree_ || !link_) return;
    tree_->trackSelect = true;
    // Measured while the tree still has the template's rectangle. LayOut works from these two
    // margins at every size, so they must be read before it first moves the tree.
    leftMargin_ = LeftMarginOf(tree_);
    bottomMargin_ = BottomMarginOf(tree_);
    // Stays hidden until LayOut finds the link on and gives it a place.
    link_->Hide();
    online_.Fill(*link_);
    Bind(
        MFC_Controls::NM_CLICK,
        [this](MFC_Controls::TreeNotifyEvent&) {
            // Takes the query as it stands at the click, which may differ from the last one
            // searched.
            online_.Open(ControlText(kQueryBox), kTypeString);
        },
        kLinkTree);
    Kv::Section* section = CurrentSection();
    const HeadingLanguages languages =
        section ? HeadingLanguages::Of(*section, false) : HeadingLanguages();
    englishHint_ = languages.EnglishHint(PreferredLanguage(), CurrentBook());
    if (wxWindow* hint = Control("hint")) hint->Show(englishHint_);
    BindActivation(*tree_, MFC_Controls::CCherryTree::TVHT_ONITEMLABEL,
                   [this](MFC_Controls::HTREEITEM item) { ActivateItem(item); });
    Results().Idle();
}

// Only the first character counts: "1" and "10" both turn grouping on. Catalog and textbook
// clients get the standard tree whatever the string says.
bool ShadeForBNS::Grouped() const {
    return !CatalogClient() && UiResources::LoadString(kGrouping).rfind('1', 0) == 0;
}

void ShadeForBNS::OnSearch() {
    if (!tree_) return;
    Results().Idle();
    SearchGuard::Run(Results(), [this] {
        // A fill still under way would go on adding rows from hits_ under top_, so it has to stop
        // before the tree is emptied and hits_ is replaced.
        Fill().Stop();
        tree_->DeleteAllItems();
        Kv::Index* index = BusinessIndex();
        if (!index) return;
        const std::string query = ControlText(kQueryBox);
        if (CatalogClient()) index->SetResultLimit(kCatalogLimit);
        // An empty query ends here with an empty tree and the idle text.
        if (query.empty()) return;
        bool exact = false;
        bool tooMany = false;
        hits_ = index->Search(query, &exact, &tooMany);
        if (hits_.empty()) {
            Results().Count(0);
            if (tooMany) ResultsLine::TellTooMany();
            return;
        }
        FillResultTree(*index, exact, tooMany);
    });
}

// The job holds the index by reference, so the index must live until the fill ends. The tree's
// shape is decided once, before the first row, so that all rows of one fill follow the same
// layout.
void ShadeForBNS::FillResultTree(Kv::Index& index, bool exact, bool tooMany) {
    top_ = 0;
    key_.clear();
    // Needed beside key_: a first hit with an empty name would equal the cleared key and find no
    // top row to go under.
    hasKey_ = false;
    const bool grouped = Grouped();
    const bool catalog = CatalogClient();
    SteppedFill::Job job;
    job.count = hits_.size();
    job.row = [this, &index, grouped, catalog](std::size_t i) {
        if (grouped) return AddGrouped(index, i);
        AddStandard(index, i, catalog);
    };
    job.progress = [this](std::size_t done) {
        Results().Filling(static_cast<long>(done), static_cast<long>(hits_.size()));
    };
    job.done = [this, &index, exact, tooMany](std::size_t, SteppedFill::Outcome outcome) {
        tree_->ScrollToRow(0);
        // A fill that did not complete leaves the results line as it was.
        if (outcome != SteppedFill::Outcome::kComplete) return;
        // The count stays for an exact search with several hits; the branches below replace it for
        // a single exact match or for alternates.
        Results().Count(static_cast<long>(hits_.size()));
        if (exact && hits_.size() == 1) {
            Results().SingleMatch();
            // Reports the hit without moving the view, unlike a click on its row.
            Report(index, hits_.front(), false);
        } else if (!exact) {
            Results().Alternate();
        }
        if (tooMany) ResultsLine::TellTooMany();
    };
    job.disable = {Control(kSearchButton)};
    job.focus = tree_;
    Fill().Start(std::move(job));
}

// The hits (Acme, Plumbers), (Acme, Roofers), (Best, Roofers) give Acme with two children and Best
// with one. For a catalog client they give Plumbers with Acme, then Roofers with Acme and Best.
// Each hit is compared only with the one before, so equal top texts share a row only when they are
// adjacent.
void ShadeForBNS::AddStandard(Kv::Index& index, std::size_t i, bool catalog) {
    const HitFields fields(index, hits_[i]);
    const std::string name = DoubleAmpersands(fields[0]);
    const std::string heading = DoubleAmpersands(fields[1]);
    const std::string& top = catalog ? heading : name;
    if (!hasKey_ || top != key_) {
        top_ = tree_->InsertItem(top);
        // The top row stands for no single hit; the hit numbers are on its children.
        tree_->SetItemData(top_, kNoHit);
    }
    const MFC_Controls::HTREEITEM child = tree_->InsertItem(catalog ? name : heading, top_);
    tree_->SetItemData(child, static_cast<std::intptr_t>(i));
    tree_->Expand(top_, MFC_Controls::CCherryTree::Expand::kExpand);
    key_ = top;
    hasKey_ = true;
}

// A name with one hit stays a plain row that leads straight to it. If hits 4 and 5 are both Acme,
// hit 4 makes a row with data 4. Hit 5 then adds a child with data 4, sets the row to -1 and adds
// a child with data 5. A third hit finds children already there and only adds its own.
void ShadeForBNS::AddGrouped(Kv::Index& index, std::size_t i) {
    const HitFields fields(index, hits_[i]);
    const std::string name = DoubleAmpersands(fields[0]);
    const std::string heading = DoubleAmpersands(fields[1]);
    if (!hasKey_ || name != key_) {
        top_ = tree_->InsertItem(name);
        tree_->SetItemData(top_, static_cast<std::intptr_t>(i));
        key_ = name;
        hasKey_ = true;
        return;
    }
    // A second hit of the same name turns the plain item into a group: its first hit moves
    // under it as a child.
    if (!tree_->ItemHasChildren(top_)) {
        // Read before the row's data is overwritten below, as this is the only record of which hit
        // the row stood for.
        const std::intptr_t first = tree_->GetItemData(top_);
        const HitFields firstFields(index, hits_[static_cast<std::size_t>(first)]);
        const MFC_Controls::HTREEITEM moved =
            tree_->InsertItem(DoubleAmpersands(firstFields[1]), top_);
        tree_->SetItemData(moved, first);
        tree_->SetItemData(top_, kNoHit);
    }
    const MFC_Controls::HTREEITEM child = tree_->InsertItem(heading, top_);
    tree_->SetItemData(child, static_cast<std::intptr_t>(i));
    // Groups are left closed here, while AddStandard opens its own.
    tree_->Expand(top_, MFC_Controls::CCherryTree::Expand::kCollapse);
}

void ShadeForBNS::ActivateItem(MFC_Controls::HTREEITEM item) {
    // Item 0 comes from Return or Space with nothing selected.
    if (!tree_ || item == 0) return;
    // A row with children only opens or closes; the hit lookup below is for leaves.
    if (tree_->ItemHasChildren(item)) return Toggle(*tree_, item);
    const std::intptr_t i = tree_->GetItemData(item);
    // Rejects kNoHit and any number outside the current hits.
    if (i < 0 || static_cast<std::size_t>(i) >= hits_.size()) return;
    Kv::Index* index = BusinessIndex();
    if (!index) return;
    SearchGuard::Run(
        Results(), [this, index, i] { Report(*index, hits_[static_cast<std::size_t>(i)], true); });
}

// With move the view goes to the hit's target; without it the page view is only reported. Both use
// the same location and texts.
void ShadeForBNS::Report(Kv::Index& index, const Kv::IndexHit& hit, bool move) {
    const HitFields fields(index, hit);
    PageViewReport report;
    report.type = PageViewReport::kName;
    report.heading = fields[1];
    report.business = fields[0];
    const Kv::PageLocation location = index.GetHitTarget(hit);
    if (move) return HitNavigation::GoTo(MainView(), location, report);
    HitNavigation::Report(MainView(), location, report);
}

void ShadeForBNS::LayOut(int cx, int cy) {
    if (!tree_) return;
    const int width = cx - 2 * leftMargin_;
    wxWindow* hint = Control("hint");
    // The hint's top is where the column starts even when the hint is hidden. PlaceAcross keeps
    // that top, so repeated layouts start from the same place.
    int top = hint ? hint->GetPosition().y : 0;
    if (englishHint_ && hint) {
        PlaceAcross(hint, leftMargin_, width);
        top = hint->GetRect().GetBottom() + 1 + kGap;
    }
    // Places one window at top and moves top below it: a window at 10 with height 20 ends at row
    // 29, so the next starts at 29 + 1 + 3 = 33. A missing window takes no room and no gap.
    auto stack = [&top, this, width](wxWindow* window, bool centred) {
        if (!window) return;
        const wxSize size = window->GetSize();
        const int x = centred ? (GetClientSize().GetWidth() - size.GetWidth()) / 2 : leftMargin_;
        window->SetSize(x, top, centred ? size.GetWidth() : std::max(width, 0), size.GetHeight());
        top = window->GetRect().GetBottom() + 1 + kGap;
    };
    stack(Control(kPrompt), false);
    stack(Control(kQueryBox), false);
    stack(Control(kSearchButton), true);
    stack(Control(kResultsLine), false);
    // With the link off its room goes to the result tree.
    if (online_.IsOn()) {
        stack(link_, false);
        link_->Show();
    }
    // The tree takes what is left: with cy 400, a bottom margin of 10 and top at 150 it is 240
    // high. Both sizes stop at 0 in a pane too small for the column.
    tree_->SetSize(leftMargin_, top, std::max(width, 0), std::max(cy - bottomMargin_ - top, 0));
}

}  // namespace Tabs::View
