// The keyword panes: a phrase searched in a yellow-pages section lists the free-text index's
// categories, guides, business names and ad and listing text in blocks after their separator
// rows; in a white-pages section its listing text; a row chosen moves the view to its page and
// outlines the place; a query of one character is refused with "Please make your search more
// specific." in both forms.
#include "book/Book.h"
#include "book/sections/Section.h"
#include "indexes/IndexKVFreeText.h"
#include "tests/ui/search/SearchFixture.h"
#include "ui/controls/UiResources.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/tabs/search/HitFields.h"
#include "ui/tabs/search/ShadeForKeywordSearch.h"

namespace {

using page_testing::PageFrame;
using search_testing::SearchFixture;
using Tabs::View::KeywordSearchPane;
using Tabs::View::ShadeForKeywordSearch;
using Tabs::View::ShadeForKeywordSearchWhite;
using MFC_Controls::HTREEITEM;
using varolis::testing::ModalAnswers;

// Types phrases into the keyword panes and compares the result tree with rows built separately
// from the section's free-text index. Tree and index results are both flattened into lists of
// strings, children indented by two blanks, so that one comparison covers order, nesting and
// separators. A row with a place is then clicked, and the page shown must be that of the first
// location stored for it. The refusal test reads the dialog's text instead and expects an empty
// tree.
class KeywordSearch : public SearchFixture {
protected:
    void SearchFor(KeywordSearchPane& pane, const std::string& query) {
        Type(*pane.FindWindow(Tabs::SearchPane::kQueryBox), query);
        Click(*pane.FindWindow(Tabs::SearchPane::kSearchButton));
    }
    // Produces the shape TreeRows gives for a tree of two levels: a group's title, then its items
    // two blanks deeper. Ampersands are doubled because the tree's item text holds them that way.
    static void AddRows(std::vector<std::string>& rows, const std::vector<Kv::ResultGroup>& groups) {
        for (const Kv::ResultGroup& group : groups) {
            rows.push_back(Tabs::DoubleAmpersands(group.title));
            for (const Kv::ResultItem& item : group.items) rows.push_back("  " + Tabs::DoubleAmpersands(item.title));
        }
    }
    // Walks depth first, each parent before its children, adding two blanks a level: a top row A
    // with a child B gives "A", "  B".
    std::vector<std::string> TreeRows(MFC_Controls::CCherryTree& tree, HTREEITEM parent = MFC_Controls::TVI_ROOT,
                                      const std::string& indent = "") {
        std::vector<std::string> rows;
        for (HTREEITEM row = tree.GetChildItem(parent); row; row = tree.GetNextSiblingItem(row)) {
            rows.push_back(indent + tree.GetItemText(row));
            for (const std::string& child : TreeRows(tree, row, indent + "  ")) rows.push_back(child);
        }
        return rows;
    }
    // The first row that leads to a place.
    HTREEITEM FirstPlaceRow(MFC_Controls::CCherryTree& tree) {
        // Item data of zero or more is an index into the pane's Groups(); a negative value marks a
        // row without a place. A group is tested before its items, and 0 is returned when no row
        // qualifies.
        for (HTREEITEM group = tree.GetChildItem(MFC_Controls::TVI_ROOT); group; group = tree.GetNextSiblingItem(group)) {
            if (tree.GetItemData(group) >= 0) return group;
            for (HTREEITEM item = tree.GetChildItem(group); item; item = tree.GetNextSiblingItem(item)) {
                if (tree.GetItemData(item) >= 0) return item;
            }
        }
        return 0;
    }
    void ChooseAndExpectShown(KeywordSearchPane& pane, HTREEITEM row) {
        MFC_Controls::CCherryTree& tree = pane.GetResults()->Tree();
        tree.EnsureVisible(row);
        PageFrame::Settle();
        // The target is copied before the click, so the expectation does not depend on what the
        // click does to the pane's groups.
        const Kv::PageLocation target =
            pane.GetResults()->Groups()[static_cast<std::size_t>(tree.GetItemData(row))].front();
        const std::size_t views = Reports(0).size();
        const std::int32_t before = ShownPage();
        wxRect label;
        // The label has a rectangle only once the row is in view, so events are pumped until it
        // can be measured.
        ASSERT_TRUE(varolis::testing::PumpUntil([&] { return tree.GetItemPartRect(row, label, true); },
                                                "the chosen row scrolled into view"));
        ClickAt(tree.ClientToScreen(label.GetPosition() + wxPoint(4, label.height / 2)));
        EXPECT_EQ(ShownPage(), target.GetPageIndex());
        EXPECT_FALSE(Outlines().empty());
        // One more page view is expected only if the page changes; for a row on the page already
        // shown the count is left unchecked.
        if (before != target.GetPageIndex()) EXPECT_EQ(Reports(0).size(), views + 1);
    }
};

TEST_F(KeywordSearch, AYellowPagesPhraseListsEachKindOfResultInItsBlock) {
    Open("WHP", "Keywords");
    ShadeForKeywordSearch* pane = OpenPane<ShadeForKeywordSearch>();
    ASSERT_NE(pane, nullptr);
    const std::string phrase = "plumbers";
    SearchFor(*pane, phrase);
    Kv::IndexKVFreeText& index = *Kv::IndexKVFreeText::OfSection(section());
    const std::string page = UiResources::LoadString(125);
    const std::string country = view().GetCurrentBook()->GetCountryCode();
    std::vector<std::string> expected;
    long total = 0;
    bool exact = false;
    bool tooMany = false;
    // The array order is the order of the blocks in the tree. Each entry gives the index kind, the
    // string resource of its separator and whether an empty row follows; the last block has none.
    const struct {
        std::int32_t kind;
        int separator;
        bool spacer;
    } blocks[] = {{7, 335, true}, {13, 367, true}, {1, 336, true}, {11, 337, false}};
    for (const auto& block : blocks) {
        // Each search gets a fresh copy of the phrase, so a change made to query by one call
        // cannot reach the next.
        std::string query = phrase;
        const std::vector<Kv::IndexHit> hits =
            index.FindByKind(query, &exact, &tooMany, block.kind, block.kind == 11 ? country : "");
        // A kind without hits adds neither separator nor spacer, so the tree must not show an
        // empty block.
        if (hits.empty()) continue;
        std::vector<Kv::ResultGroup> groups;
        switch (block.kind) {
        case 7: total += index.AddCategoryHits(hits, groups); break;
        case 13: total += index.AddGuideHits(hits, groups, section(), page); break;
        case 1: total += index.AddBusinessNameHits(hits, groups); break;
        default: total += index.AddTextHits(hits, groups, section(), page); break;
        }
        expected.push_back(UiResources::LoadString(block.separator));
        AddRows(expected, groups);
        if (block.spacer) expected.push_back("");
    }
    // Without this check, a phrase that finds nothing would let an empty tree match an empty list.
    ASSERT_GT(total, 0);
    EXPECT_EQ(TreeRows(pane->GetResults()->Tree()), expected);
    EXPECT_EQ(pane->Results().GetText(),
              exact ? "Results:  " + std::to_string(total) + " matches found." : "Results:  0 matches found.");
    const HTREEITEM row = FirstPlaceRow(pane->GetResults()->Tree());
    ASSERT_NE(row, 0u);
    ChooseAndExpectShown(*pane, row);
}

TEST_F(KeywordSearch, AWhitePagesPhraseListsTheListingText) {
    Open("WHP", "Residence");
    ShadeForKeywordSearchWhite* pane = OpenPane<ShadeForKeywordSearchWhite>();
    ASSERT_NE(pane, nullptr);
    const std::string phrase = "smith";
    SearchFor(*pane, phrase);
    Kv::IndexKVFreeText& index = *Kv::IndexKVFreeText::OfSection(section());
    std::string query = phrase;
    bool exact = false;
    bool tooMany = false;
    const std::vector<Kv::IndexHit> hits =
        index.FindByKind(query, &exact, &tooMany, 12, view().GetCurrentBook()->GetCountryCode());
    // The result line expected below carries the total, which holds only for an exact search.
    ASSERT_TRUE(exact);
    ASSERT_FALSE(hits.empty());
    std::vector<Kv::ResultGroup> groups;
    const long total = index.AddWhitePageHits(hits, groups, section().IsAggregate());
    std::vector<std::string> expected = {UiResources::LoadString(342)};
    AddRows(expected, groups);
    EXPECT_EQ(TreeRows(pane->GetResults()->Tree()), expected);
    EXPECT_EQ(pane->Results().GetText(), "Results:  " + std::to_string(total) + " matches found.");
    const HTREEITEM row = FirstPlaceRow(pane->GetResults()->Tree());
    ASSERT_NE(row, 0u);
    ChooseAndExpectShown(*pane, row);
}

TEST_F(KeywordSearch, AOneCharacterQueryIsRefusedInBothForms) {
    for (const char* name : {"Keywords", "Residence"}) {
        SCOPED_TRACE(name);
        // The second round must close the first round's frame and let its events run out before
        // Open builds another.
        if (frame) {
            frame->Destroy();
            PageFrame::Settle();
        }
        Open("WHP", name);
        // Asking for the common base type lets the same steps run on the yellow-pages and the
        // white-pages form.
        KeywordSearchPane* pane = OpenPane<KeywordSearchPane>();
        ASSERT_NE(pane, nullptr);
        std::string told;
        // The answer is registered before the search because the dialog is modal and opens while
        // the click is handled. Its text is read inside the callback, while the dialog still
        // exists.
        ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&told](wxDialog& dialog) {
            told = dynamic_cast<KvAskTellDlg&>(dialog).GetText();
        });
        SearchFor(*pane, "s");
        EXPECT_EQ(told, "Please make your search more specific.");
        EXPECT_EQ(pane->Results().GetText(), "Results:  0 matches found.");
        EXPECT_EQ(pane->GetResults()->Tree().GetCount(), 0);
    }
}

}  // namespace
