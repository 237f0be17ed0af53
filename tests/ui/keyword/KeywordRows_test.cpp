// The keyword pane's rows as the user opens and closes them: a click on a collapsed top row,
// the block separators included, closes every top row first.
#include "tests/ui/search/SearchFixture.h"
#include "ui/tabs/search/KeywordResultTree.h"
#include "ui/tabs/search/ShadeForKeywordSearch.h"

namespace {

using MFC_Controls::CCherryTree;
using MFC_Controls::HTREEITEM;
using search_testing::PageFrame;
using search_testing::SearchFixture;
using Tabs::View::ShadeForKeywordSearch;

// Clicks rows of the keyword result tree at screen points taken from their measured labels. After
// a search, the test picks the first childless row with text and the first row with children. It
// makes sure the latter is open, clicks the former, and then expects the open row closed and the
// shown page unchanged.
class KeywordRows : public SearchFixture {
protected:
    void ClickRow(CCherryTree& tree, HTREEITEM row) {
        // Scrolling moves the row, so the label is measured only after the tree has settled; an
        // earlier rectangle could send the click to another row.
        tree.EnsureVisible(row);
        PageFrame::Settle();
        wxRect label;
        ASSERT_TRUE(tree.GetItemPartRect(row, label, true));
        ClickAt(tree.ClientToScreen(label.GetPosition() + wxPoint(4, label.height / 2)));
    }
    static bool Expanded(CCherryTree& tree, HTREEITEM row) {
        return tree.GetItemState(row, CCherryTree::TVIS_EXPANDED) != 0;
    }
};

TEST_F(KeywordRows, ASeparatorClickedClosesTheOpenRows) {
    Open("WHP", "Keywords");
    ShadeForKeywordSearch* pane = OpenPane<ShadeForKeywordSearch>();
    ASSERT_NE(pane, nullptr);
    Type(*pane->FindWindow(Tabs::SearchPane::kQueryBox), "plumbers");
    Click(*pane->FindWindow(Tabs::SearchPane::kSearchButton));
    CCherryTree& tree = pane->GetResults()->Tree();
    HTREEITEM separator = 0;
    HTREEITEM group = 0;
    for (HTREEITEM row = tree.GetChildItem(MFC_Controls::TVI_ROOT); row;
         row = tree.GetNextSiblingItem(row)) {
        // Childless rows with empty text are the spacers between blocks, so the text check keeps
        // them from being taken for a separator.
        if (!tree.ItemHasChildren(row) && !tree.GetItemText(row).empty() && !separator)
            separator = row;
        if (tree.ItemHasChildren(row) && !group) group = row;
    }
    ASSERT_NE(separator, 0u);
    ASSERT_NE(group, 0u);
    // A row that is already open is not clicked, so the check starts from an open row whatever
    // state the search left.
    if (!Expanded(tree, group)) ClickRow(tree, group);
    ASSERT_TRUE(Expanded(tree, group));
    const std::int32_t shown = ShownPage();
    ClickRow(tree, separator);
    EXPECT_FALSE(Expanded(tree, group)) << "the open row is closed";
    EXPECT_EQ(ShownPage(), shown) << "a separator leads nowhere";
}

}  // namespace
