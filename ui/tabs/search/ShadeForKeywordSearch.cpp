/*
 * Runs name and free-text searches over a section and shows the hits as blocks in one tree. Both
 * OnSearch methods start with BeginSearch, which clears the last result and turns away short
 * queries, then add up a total while they insert blocks; ShowResultCount writes that total and
 * fits the tree below the lines above it. results_ exists only once InitPane has found its
 * controls, and the layout and the searches do nothing without it. Blocks are painted as they are
 * added, so the first ones can be read while later searches still run.
 */
#include "ui/tabs/search/ShadeForKeywordSearch.h"

#include <wx/stattext.h>

#include <algorithm>
#include <exception>

#include "book/Book.h"
#include "book/sections/Section.h"
#include "indexes/IndexKVFreeText.h"
#include "indexes/IndexKVMapFile.h"
#include "ui/controls/UiResources.h"
#include "ui/tabs/search/HitFields.h"
#include "ui/tabs/search/SearchGuard.h"

namespace Tabs::View {

namespace {

constexpr int kPrompt = 1056;
constexpr int kUpdating = 350;
constexpr int kAlternateText = 333;
constexpr int kPageWord = 125;
constexpr int kCategories = 335;
constexpr int kBusinessNames = 336;
constexpr int kAdAndListings = 337;
constexpr int kListingNames = 341;
constexpr int kListingText = 342;
constexpr int kGuides = 367;
constexpr int kEntryIndent = 21;
constexpr int kYellowPages = 4;
constexpr std::int32_t kMapLimit = 5000;
// Result kinds of the free-text index.
constexpr std::int32_t kCategoryKind = 7;
constexpr std::int32_t kGuideKind = 13;
constexpr std::int32_t kBusinessKind = 1;
constexpr std::int32_t kTextKind = 11;
constexpr std::int32_t kListingKind = 6;
constexpr std::int32_t kWhiteTextKind = 12;

std::string Country(const Kv::Book* book) { return book ? book->GetCountryCode() : std::string(); }

// Keeps the index's files open from construction to destruction, so that reading each hit
// of a search does not reopen them.
class HeldAccess {
public:
    // If BeginAccess throws, the object was never constructed, so the destructor does not run and
    // EndAccess is not called.
    explicit HeldAccess(Kv::IndexKVFreeText& index) : index_(index) { index_.BeginAccess(); }
    // Destructors are noexcept by default, so an exception that got out of EndAccess here would
    // end the program.
    ~HeldAccess() {
        // A failed search has already thrown the error the pane shows; closing after it adds none.
        try {
            index_.EndAccess();
        } catch (const std::exception&) {
        }
    }
    // A copy would call EndAccess a second time for a single BeginAccess.
    HeldAccess(const HeldAccess&) = delete;
    HeldAccess& operator=(const HeldAccess&) = delete;

private:
    Kv::IndexKVFreeText& index_;
};

}  // namespace

KeywordSearchPane::KeywordSearchPane(KvView& view) : SearchPane(view, kTemplate, kResultsLine) {}

void KeywordSearchPane::InitPane() {
    MFC_Controls::CCherryTree* tree = MakeResultTree(kResultTree);
    wxWindow* alternate = Control("alternate");
    // results_ stays null if either control is missing, and that null is what LayOut and the
    // searches test.
    if (!tree || !alternate) return;
    results_ = std::make_unique<KeywordResultTree>(MainView(), *tree);
    leftMargin_ = LeftMarginOf(tree);
    bottomMargin_ = BottomMarginOf(tree);
    // The template's gap between the alternate line and the tree, measured before a layout moves
    // them: a line ending at 99 and a tree at 104 give 4. The same gap is used below whichever
    // line stands above the tree.
    alternateGap_ = tree->GetPosition().y - alternate->GetRect().GetBottom() - 1;
    alternate->Hide();
    BindActivation(*tree,
                   MFC_Controls::CCherryTree::TVHT_ONITEMLABEL |
                       MFC_Controls::CCherryTree::TVHT_ONITEMICON |
                       MFC_Controls::CCherryTree::TVHT_ONITEMSTATEICON,
                   [this](MFC_Controls::HTREEITEM item) {
                       SearchGuard::Run(Results(), [this, item] { results_->Activate(item); });
                   });
}

std::string KeywordSearchPane::GetAlternateText() const {
    const wxWindow* alternate = Control("alternate");
    return alternate && alternate->IsShown() ? alternate->GetLabel().utf8_string() : std::string();
}

// Puts the pane into its one-line arrangement, with the alternate line hidden and the tree right
// below the results line. ShowResultCount makes room for the second line when a search needs it.
void KeywordSearchPane::LayOut(int cx, int cy) {
    if (!results_) return;
    const int width = cx - 2 * leftMargin_;
    for (int id : {kPrompt, kQueryBox, kResultsLine}) PlaceAcross(Control(id), leftMargin_, width);
    Centre(Control(kSearchButton), cx);
    wxWindow* alternate = Control("alternate");
    PlaceAcross(alternate, leftMargin_, width);
    if (alternate) alternate->Hide();
    wxWindow* line = Control(kResultsLine);
    const int top = line ? line->GetRect().GetBottom() + 1 + alternateGap_ : 0;
    results_->Tree().SetSize(leftMargin_, top, std::max(width, 0),
                             std::max(cy - bottomMargin_ - top, 0));
}

// The old results go before the length is tested, so a query that is too short still leaves an
// empty tree and a count of 0. results_ is used unchecked; callers test it first.
bool KeywordSearchPane::BeginSearch(const std::string& query) {
    results_->Clear();
    Results().Searching();
    if (wxWindow* alternate = Control("alternate")) alternate->SetLabel(wxString());
    if (query.size() >= kShortest) return true;
    Results().Count(0);
    ResultsLine::TellTooShort();
    return false;
}

// With an alternate term the count moves to the alternate line and the results line reads 0: 12
// hits found under another term show as 0 above and as 12 beside that term. The tree is then
// placed below the alternate line and loses that much height.
void KeywordSearchPane::ShowResultCount(long count, bool alternate, const std::string& term) {
    wxWindow* line = Control(kResultsLine);
    wxWindow* alternateLine = Control("alternate");
    if (!line || !alternateLine) return;
    wxWindow* above = alternate ? alternateLine : line;
    if (alternate) {
        // A single ampersand in a wxWidgets label marks a shortcut key and is not shown, so those
        // in the term are doubled.
        alternateLine->SetLabel(wxString::FromUTF8(
            ResultsLine::Format(kAlternateText, {DoubleAmpersands(term), std::to_string(count)})));
        alternateLine->Show();
    } else {
        alternateLine->SetLabel(wxString());
        alternateLine->Hide();
    }
    const int top = above->GetRect().GetBottom() + 1 + alternateGap_;
    const wxRect r = line->GetRect();
    results_->Tree().SetSize(r.x, top, r.width,
                             std::max(GetClientSize().GetHeight() - bottomMargin_ - top, 0));
    Results().Count(alternate ? 0 : count);
}

// Refresh only marks the tree for painting; Update paints it now instead of at the next pass
// through the event loop.
void KeywordSearchPane::Repaint() {
    results_->Tree().Refresh();
    results_->Tree().Update();
}

void ShadeForKeywordSearch::OnSearch() {
    if (!results_) return;
    SearchGuard::Run(Results(), [this] {
        Kv::Section* section = CurrentSection();
        std::string query = ControlText(kQueryBox);
        // The alternate term is read back from the variable given to FindByKind, so a search can
        // change its query. The text search gets its own copy, to start from the words as typed
        // whatever the searches before it did.
        std::string textQuery = query;
        if (!BeginSearch(query)) return;
        Kv::IndexKVFreeText* index = section ? Kv::IndexKVFreeText::OfSection(*section) : nullptr;
        // Without a section index is null too, so section can be used unchecked from here on.
        if (!index) return Results().Count(0);
        if (!index->IsReady()) Results().Show(UiResources::LoadString(kUpdating));
        // Held from here to the end of the lambda, through each search and the reading of its
        // hits, and released on an exception as well.
        const HeldAccess access(*index);
        const std::string page = UiResources::LoadString(kPageWord);
        long total = 0;
        bool exact = false;
        bool tooMany = false;
        bool alternate = false;
        std::string term;
        std::vector<Kv::ResultGroup> groups;
        // Shows what stands in groups, which the caller must have cleared and filled. The filling
        // happens in the argument list of the call: the Add...Hits method fills groups and returns
        // the count before this body runs. Without the clear, the groups of the block before would
        // be shown again.
        auto block = [&](int separator, int indent, std::int32_t count, bool spacer) {
            total += count;
            results_->AddSeparator(UiResources::LoadString(separator));
            results_->AddListingGroups(MFC_Controls::TVI_ROOT, indent, groups);
            if (spacer) results_->AddSeparator(std::string());
            Repaint();
        };
        if (section->GetSectionType() == kYellowPages) {
            std::vector<Kv::IndexHit> hits =
                index->FindByKind(query, &exact, &tooMany, kCategoryKind, "");
            Results().Searching();
            groups.clear();
            if (!hits.empty())
                block(kCategories, KeywordResultTree::kPictureIndent,
                      index->AddCategoryHits(hits, groups), true);
            hits = index->FindByKind(query, &exact, &tooMany, kGuideKind, "");
            groups.clear();
            if (!hits.empty())
                block(kGuides, kEntryIndent, index->AddGuideHits(hits, groups, *section, page),
                      true);
            hits = index->FindByKind(query, &exact, &tooMany, kBusinessKind, "");
            groups.clear();
            if (!hits.empty())
                block(kBusinessNames, kEntryIndent, index->AddBusinessNameHits(hits, groups), true);
            hits =
                index->FindByKind(textQuery, &exact, &tooMany, kTextKind, Country(CurrentBook()));
            // exact is shared by all four searches, but it is tested only here, after the text
            // search. So the alternate line depends on the ad and listing text alone, and it is
            // shown even when that search has no hits.
            if (!exact) {
                alternate = true;
                term = textQuery;
            }
            groups.clear();
            if (!hits.empty())
                block(kAdAndListings, KeywordResultTree::kPictureIndent,
                      index->AddTextHits(hits, groups, *section, page), false);
        } else {
            const std::vector<Kv::IndexHit> hits =
                index->FindByKind(query, &exact, &tooMany, kListingKind, "");
            if (!hits.empty()) {
                if (!exact) {
                    alternate = true;
                    term = query;
                }
                total = index->AddListingHits(hits, groups, *section, page);
                results_->AddListingGroups(MFC_Controls::TVI_ROOT, kEntryIndent, groups);
                Repaint();
            }
        }
        ShowResultCount(total, alternate, term);
        if (tooMany) ResultsLine::TellTooMany();
    });
}

// Tries the names first. If they match exactly, they are shown, followed by the text hits if those
// are exact too. Otherwise the text search decides: exact hits are shown alone, while inexact ones
// supply a term that is tried on the names again. With 2 names and 5 text hits for that term, the
// count is 7 and the alternate line names the term.
void ShadeForKeywordSearchWhite::OnSearch() {
    if (!results_) return;
    SearchGuard::Run(Results(), [this] {
        Kv::Section* section = CurrentSection();
        const std::string typed = ControlText(kQueryBox);
        if (!BeginSearch(typed) || !section) return;
        // The cast gives null both when there is no role-1 index and when it is of another class;
        // then only the text is searched.
        auto* names = dynamic_cast<Kv::IndexKVMapFile*>(section->FindIndexByRole(1));
        Kv::IndexKVFreeText* text = Kv::IndexKVFreeText::OfSection(*section);
        if (names) names->SetResultLimit(kMapLimit);
        const std::string country = Country(CurrentBook());
        long total = 0;
        bool alternate = false;
        std::string term;
        // Uses names unchecked, as textBlock uses text, so both may be called only where that
        // index has been tested.
        auto nameBlock = [&](const std::vector<Kv::IndexHit>& hits) {
            std::vector<Kv::ResultGroup> groups;
            total += names->AddWhitePageHits(hits, groups);
            results_->AddSeparator(UiResources::LoadString(kListingNames));
            results_->AddListingGroups(MFC_Controls::TVI_ROOT, kEntryIndent, groups);
            results_->AddSeparator(std::string());
            Repaint();
        };
        auto textBlock = [&](const std::vector<Kv::IndexHit>& hits) {
            std::vector<Kv::ResultGroup> groups;
            total += text->AddWhitePageHits(hits, groups, section->IsAggregate());
            results_->AddSeparator(UiResources::LoadString(kListingText));
            results_->AddListingGroups(MFC_Controls::TVI_ROOT, KeywordResultTree::kPictureIndent,
                                       groups);
            Repaint();
        };
        bool exact = false;
        bool tooMany = false;
        std::string query = typed;
        std::vector<Kv::IndexHit> nameHits;
        if (names) {
            names->SetSearchVariant(true);
            nameHits = names->FindMatches(query, &exact, &tooMany);
            // Too many names end the whole search: no block is added and the text is not searched.
            if (tooMany) {
                Results().Count(0);
                ResultsLine::TellTooMany();
                return;
            }
        }
        // Must be tested before the text search below, which writes its own verdict into the same
        // variable.
        if (names && exact) {
            if (!nameHits.empty()) nameBlock(nameHits);
            if (text) {
                const HeldAccess access(*text);
                std::string textQuery = typed;
                const std::vector<Kv::IndexHit> hits =
                    text->FindByKind(textQuery, &exact, &tooMany, kWhiteTextKind, country);
                // The names matched as typed, so text hits found under another term are left out
                // and no alternate line is shown.
                if (exact && !hits.empty()) textBlock(hits);
            }
            return ShowResultCount(total, false, std::string());
        }
        // The name search may have changed query, so the text search starts again from the typed
        // words.
        query = typed;
        if (text) {
            const HeldAccess access(*text);
            const std::vector<Kv::IndexHit> hits =
                text->FindByKind(query, &exact, &tooMany, kWhiteTextKind, country);
            if (exact) {
                if (!hits.empty()) textBlock(hits);
            } else {
                alternate = true;
                term = query;
                if (names) {
                    names->SetSearchVariant(true);
                    // A copy, because FindMatches may change its argument while term is still
                    // needed for the alternate line.
                    std::string again = term;
                    bool againExact = false;
                    bool againTooMany = false;
                    nameHits = names->FindMatches(again, &againExact, &againTooMany);
                    // Added before the text block so that names stand above text, as in the exact
                    // case.
                    if (againExact && !nameHits.empty()) nameBlock(nameHits);
                }
                if (!hits.empty()) textBlock(hits);
            }
        }
        ShowResultCount(total, alternate, term);
    });
}

}  // namespace Tabs::View
