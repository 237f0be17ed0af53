// The Directories tab's panes on the sample catalogue: the installed directories by title, the
// online ones of the parent catalogue on request, and opening the chosen one in the view.
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/sections/Index.h"
#include "tests/ui/panes/PaneFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/controls/lists/CCherryTree.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/tabs/directories/ShadeForDirectorySearch.h"
#include "ui/tabs/directories/ShadeForTitleSearch.h"
#include "ui/tabs/search/HitFields.h"

namespace {

using panes_testing::PageFrame;
using panes_testing::PaneFixture;
using MFC_Controls::CCherryTree;
using MFC_Controls::HTREEITEM;
using Tabs::Directories::ShadeForCommunitySearch;
using Tabs::Directories::ShadeForDirectorySearch;
using Tabs::Directories::ShadeForTitleSearch;
using Tabs::Directories::ShadeForVEDARSearch;

// Each test starts on the Directories tab of the same sample section. The helpers act through
// pointer clicks and typed queries, then read the list or tree back as plain strings. Most
// expected values are computed from the open catalogue and its index, so they follow the sample
// data instead of repeating it.
class DirectoryPanes : public PaneFixture {
protected:
    // The section has to be shown before the tab is clicked, because ClickTab looks the tab up in
    // the open view.
    void SetUp() override {
        ShowSample("yel", "Yellow Pages");
        ClickTab(ViewTabs::kDirectories);
    }
    Kv::Archive& catalogue() { return *document->GetCatalogue(); }
    // The id must belong to a wxListCtrl inside the pane, since the result of the cast is
    // dereferenced at once.
    wxListCtrl& List(wxWindow& pane, int id) { return *dynamic_cast<wxListCtrl*>(pane.FindWindow(id)); }
    static std::vector<std::string> Items(wxListCtrl& list) {
        std::vector<std::string> items;
        for (long i = 0; i < list.GetItemCount(); ++i) items.push_back(list.GetItemText(i).utf8_string());
        return items;
    }
    // The item's rectangle is relative to the list, while ClickAt takes a screen point, hence the
    // conversion. The click lands 20 pixels in from the row's left edge at half its height. A
    // failed ASSERT leaves this helper but not the calling test.
    void ClickItem(wxListCtrl& list, long item) {
        wxRect rect;
        ASSERT_TRUE(list.GetItemRect(item, rect));
        ClickAt(list.ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2)));
        PageFrame::Settle();
    }
    std::string ShownBook() { return view().GetCurrentBook()->GetTitle(); }

    // Types the query into the pane's box and presses Search.
    void Search(ShadeForDirectorySearch& pane, const std::string& query) {
        // OpenByHeader leaves an open pane as it is, so a test can search several times in a row
        // without closing the pane in between.
        OpenByHeader(pane);
        Type(*pane.FindWindow(ShadeForDirectorySearch::kQuery), query);
        Click(*pane.FindWindow(ShadeForDirectorySearch::kSearch));
    }
    // The results line the index's answer to the query calls for.
    static std::string ExpectedResults(Kv::Index& index, const std::string& query) {
        bool exact = false;
        bool truncated = false;
        const auto hits = index.Search(query, &exact, &truncated);
        // The order of the cases matters. One exact hit gets the singular line, and hits without
        // an exact match get the suggestion line, even when there is just one. What remains is
        // counted, so an empty answer reads "0 matches found." whatever the flag says.
        if (hits.size() == 1 && exact) return "Results:  1 match found.";
        if (!hits.empty() && !exact) return "Results:  Alternate suggestion(s)";
        return "Results:  " + std::to_string(hits.size()) + " matches found.";
    }
    // The tree as "group" and "  child" lines.
    static std::vector<std::string> TreeLines(const CCherryTree& tree) {
        std::vector<std::string> lines;
        // The root item is the first group and the other groups are its siblings. A zero handle
        // ends either loop, and nothing deeper than the children is read.
        for (HTREEITEM group = tree.GetRootItem(); group; group = tree.GetNextSiblingItem(group)) {
            lines.push_back(tree.GetItemText(group));
            for (HTREEITEM child = tree.GetChildItem(group); child; child = tree.GetNextSiblingItem(child))
                lines.push_back("  " + tree.GetItemText(child));
        }
        return lines;
    }
    // Group captions are not compared, just the children's texts. The first match in tree order
    // wins, and 0 means none was found, so callers check for it before clicking.
    HTREEITEM FindItem(const CCherryTree& tree, const std::string& text) {
        for (HTREEITEM group = tree.GetRootItem(); group; group = tree.GetNextSiblingItem(group)) {
            for (HTREEITEM child = tree.GetChildItem(group); child; child = tree.GetNextSiblingItem(child))
                if (tree.GetItemText(child) == text) return child;
        }
        return 0;
    }
    void ClickItem(CCherryTree& tree, HTREEITEM item) {
        // The item is scrolled into view before its rectangle is taken, as scrolling moves the
        // label and an earlier rectangle would point at the wrong place.
        tree.EnsureVisible(item);
        PageFrame::Settle();
        wxRect label;
        ASSERT_TRUE(tree.GetItemPartRect(item, label, true));
        // The click goes to the middle of the label: one starting at x 40 and 60 wide is clicked
        // at x 70.
        ClickAt(tree.ClientToScreen(wxPoint(label.x + label.width / 2, label.y + label.height / 2)));
        PageFrame::Settle();
    }
};

TEST_F(DirectoryPanes, TheTitlePaneListsTheInstalledDirectoriesAndOpensTheOneClicked) {
    auto* pane = FindPane<ShadeForTitleSearch>(ViewTabs::kDirectories);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->IsShownOnScreen());
    EXPECT_EQ(pane->GetLayoutKind(), ShadeForTitleSearch::LayoutKind::kInstalledAndOnline);
    wxListCtrl& installed = List(*pane, ShadeForTitleSearch::kInstalled);
    // Titles are gathered in catalogue order, so the comparison checks the order of the rows as
    // well as their content, and row 2 below must open titles[2].
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < catalogue().GetBookCount(); ++i) titles.push_back(catalogue().GetBook(i)->GetTitle());
    EXPECT_EQ(Items(installed), titles);
    EXPECT_EQ(pane->GetLink()->GetText(), "-- Click to retrieve online list --");
    EXPECT_FALSE(List(*pane, ShadeForTitleSearch::kOnline).IsShown());

    // The community guide opens faster than the white pages.
    ClickItem(installed, 2);
    EXPECT_EQ(ShownBook(), titles[2]);
    // The same Archive object is expected here, because an installed directory opens from the
    // catalogue already in the view.
    EXPECT_EQ(view().GetCurrentCatalogue(), &catalogue());
}

TEST_F(DirectoryPanes, TheOnlineListShowsTheParentsDirectoriesNotInstalledAndOpensFromTheParent) {
    auto* pane = FindPane<ShadeForTitleSearch>(ViewTabs::kDirectories);
    ASSERT_NE(pane, nullptr);
    Click(*pane->GetLink());
    wxListCtrl& online = List(*pane, ShadeForTitleSearch::kOnline);
    ASSERT_TRUE(online.IsShownOnScreen());
    EXPECT_FALSE(pane->GetLink()->IsShown());
    const std::shared_ptr<Kv::Archive> parent = catalogue().GetParentArchive();
    ASSERT_NE(parent, nullptr);
    std::vector<std::string> installed;
    for (std::size_t i = 0; i < catalogue().GetBookCount(); ++i) installed.push_back(catalogue().GetBook(i)->GetTitle());
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < parent->GetBookCount(); ++i) {
        const std::string title = parent->GetBook(i)->GetTitle();
        // A parent's directory counts as installed when its title matches exactly. Those left keep
        // the parent's order, which the online list must show too.
        if (std::find(installed.begin(), installed.end(), title) == installed.end()) expected.push_back(title);
    }
    // With nothing left to list, the comparison below could pass on an empty list and expected[0]
    // would not exist.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Items(online), expected);

    ClickItem(online, 0);
    EXPECT_EQ(ShownBook(), expected[0]);
    // File paths are compared instead of pointers, so the check holds even if the view has its own
    // Archive object for the parent's file.
    EXPECT_EQ(view().GetCurrentCatalogue()->GetFilePath(), parent->GetFilePath());
}

TEST_F(DirectoryPanes, AVedarCodeListsItsDirectoriesAndOpensTheChosenOneOrSaysItIsNotAvailable) {
    auto* pane = FindPane<ShadeForVEDARSearch>(ViewTabs::kDirectories);
    ASSERT_NE(pane, nullptr);
    Kv::Index* index = pane->FindIndex();
    ASSERT_NE(index, nullptr);
    for (const std::string query : {"00826", "4"}) {
        Search(*pane, query);
        EXPECT_EQ(pane->GetResultsText(), ExpectedResults(*index, query)) << query;
        bool exact = false;
        bool truncated = false;
        std::vector<std::string> expected;
        std::string group;
        for (const Kv::IndexHit& hit : index->Search(query, &exact, &truncated)) {
            const Tabs::HitFields fields(*index, hit);
            // A group line is due whenever the first field differs from the previous hit's: hits
            // in groups A, A, B give A, two children, B, one child. The test for an empty list
            // gives the first hit its group line even if that field is blank.
            if (expected.empty() || fields[0] != group) expected.push_back(fields[0]);
            group = fields[0];
            expected.push_back("  " + fields[2] + ", " + fields[1]);
        }
        EXPECT_EQ(TreeLines(*pane->GetTree()), expected) << query;
    }

    Search(*pane, "008260");
    ASSERT_EQ(pane->GetHits().size(), 1u);
    const std::string title = Tabs::HitFields(*index, pane->GetHits()[0])[2];
    // The text has the form of the child lines above, without the two blanks that TreeLines puts
    // in front.
    HTREEITEM item = FindItem(*pane->GetTree(), title + ", " + Tabs::HitFields(*index, pane->GetHits()[0])[1]);
    ASSERT_NE(item, 0u);
    ClickItem(*pane->GetTree(), item);
    EXPECT_EQ(ShownBook(), title);
    EXPECT_EQ(view().GetCurrentCatalogue(), &catalogue());
}

TEST_F(DirectoryPanes, AVedarCodeOfADirectoryInNeitherCatalogueIsNotAvailable) {
    auto* pane = FindPane<ShadeForVEDARSearch>(ViewTabs::kDirectories);
    ASSERT_NE(pane, nullptr);
    Search(*pane, "008262");
    ASSERT_EQ(pane->GetHits().size(), 1u);
    const HTREEITEM group = pane->GetTree()->GetRootItem();
    ASSERT_NE(group, 0u);
    // The title shown beforehand is kept to prove that the refused click leaves the view on the
    // same directory.
    const std::string before = ShownBook();
    std::string told;
    // The answer is set up before the click, since the modal dialog runs while the click is being
    // handled. The handler stores the dialog's text in a local that outlives it.
    varolis::testing::ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&told](wxDialog& dialog) {
        told = dynamic_cast<KvAskTellDlg&>(dialog).GetText();
    });
    ClickItem(*pane->GetTree(), pane->GetTree()->GetChildItem(group));
    // Nothing pending means the dialog did appear and used up the answer.
    EXPECT_EQ(varolis::testing::ModalAnswers::Instance().Pending(), 0u);
    EXPECT_EQ(told, "Book not available.");
    EXPECT_EQ(ShownBook(), before);
    // A click on the group closes it and changes its picture.
    ClickItem(*pane->GetTree(), group);
    EXPECT_EQ(pane->GetItemImage(group), ShadeForDirectorySearch::kClosedGroup);
    EXPECT_FALSE(pane->GetTree()->GetItemState(group, CCherryTree::TVIS_EXPANDED));
}

TEST_F(DirectoryPanes, ACommunityListsWhereEachDirectoryIsFoundAndOpensOneFromTheParent) {
    auto* pane = FindPane<ShadeForCommunitySearch>(ViewTabs::kDirectories);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->GetWebSite().empty());
    auto& legend = List(*pane, ShadeForCommunitySearch::kLegend);
    EXPECT_EQ(Items(legend), (std::vector<std::string>{"Find Locally", "Find at Live site"}));
    Kv::Index* index = pane->FindIndex();
    ASSERT_NE(index, nullptr);
    Search(*pane, "Northbank");
    EXPECT_EQ(pane->GetResultsText(), ExpectedResults(*index, "Northbank"));
    const std::shared_ptr<Kv::Archive> parent = catalogue().GetParentArchive();
    ASSERT_NE(parent, nullptr);
    CCherryTree& tree = *pane->GetTree();
    std::size_t listed = 0;
    for (HTREEITEM group = tree.GetRootItem(); group; group = tree.GetNextSiblingItem(group)) {
        for (HTREEITEM child = tree.GetChildItem(group); child; child = tree.GetNextSiblingItem(child)) {
            // A child's item data is the position of its hit in GetHits. The call to at() throws
            // on a bad position, so wrong data fails the test instead of reading past the end.
            const auto& hit = pane->GetHits().at(static_cast<std::size_t>(tree.GetItemData(child)));
            const Tabs::HitFields fields(*index, hit);
            EXPECT_EQ(tree.GetItemText(group), fields[4] + ", " + fields[1]);
            EXPECT_EQ(tree.GetItemText(child), fields[2]);
            bool installed = false;
            for (std::size_t i = 0; i < catalogue().GetBookCount(); ++i)
                installed = installed || catalogue().GetBook(i)->GetCode() == fields[3];
            EXPECT_EQ(pane->GetItemImage(child), installed ? ShadeForDirectorySearch::kFoundLocally
                                                           : ShadeForDirectorySearch::kFoundLive)
                << fields[2];
            ++listed;
        }
    }
    // The loops check just the rows that exist, so the count is needed to catch a missing or extra
    // one.
    EXPECT_EQ(listed, pane->GetHits().size());

    const std::string earlier = parent->GetBook(0)->GetTitle();
    // Children in this tree carry the bare title, so the parent's first directory can be looked up
    // by title alone.
    const HTREEITEM item = FindItem(tree, earlier);
    ASSERT_NE(item, 0u);
    ClickItem(tree, item);
    EXPECT_EQ(ShownBook(), earlier);
    EXPECT_EQ(view().GetCurrentCatalogue()->GetFilePath(), parent->GetFilePath());
}

}  // namespace
