// The Directories tab's panes on the sample catalogue: the installed directories by title, the
// online ones of the parent catalogue on request, and opening the chosen one in the view.
#include <wx/listctrl.h>

#include <algorithm>

#include "book/Archive.h"
#include "book/Book.h"
#include "tests/ui/panes/PaneFixture.h"
#include "ui/controls/KvLabel.h"
#include "ui/tabs/ShadeForTitleSearch.h"

namespace {

using panes_testing::PageFrame;
using panes_testing::PaneFixture;
using Tabs::Directories::ShadeForTitleSearch;

class DirectoryPanes : public PaneFixture {
protected:
    void SetUp() override {
        ShowSample("yel", "Yellow Pages");
        ClickTab(ViewTabs::kDirectories);
    }
    Kv::Archive& catalogue() { return *document->GetCatalogue(); }
    wxListCtrl& List(wxWindow& pane, int id) { return *dynamic_cast<wxListCtrl*>(pane.FindWindow(id)); }
    static std::vector<std::string> Items(wxListCtrl& list) {
        std::vector<std::string> items;
        for (long i = 0; i < list.GetItemCount(); ++i) items.push_back(list.GetItemText(i).utf8_string());
        return items;
    }
    void ClickItem(wxListCtrl& list, long item) {
        wxRect rect;
        ASSERT_TRUE(list.GetItemRect(item, rect));
        ClickAt(list.ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2)));
        PageFrame::Settle();
    }
    std::string ShownBook() { return view().GetCurrentBook()->GetTitle(); }
};

TEST_F(DirectoryPanes, TheTitlePaneListsTheInstalledDirectoriesAndOpensTheOneClicked) {
    auto* pane = FindPane<ShadeForTitleSearch>(ViewTabs::kDirectories);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->IsShownOnScreen());
    EXPECT_EQ(pane->GetLayoutKind(), ShadeForTitleSearch::LayoutKind::kInstalledAndOnline);
    wxListCtrl& installed = List(*pane, ShadeForTitleSearch::kInstalled);
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < catalogue().GetBookCount(); ++i) titles.push_back(catalogue().GetBook(i)->GetTitle());
    EXPECT_EQ(Items(installed), titles);
    EXPECT_EQ(pane->GetLink()->GetText(), "-- Click to retrieve online list --");
    EXPECT_FALSE(List(*pane, ShadeForTitleSearch::kOnline).IsShown());

    ClickItem(installed, 0);
    EXPECT_EQ(ShownBook(), titles[0]);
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
        if (std::find(installed.begin(), installed.end(), title) == installed.end()) expected.push_back(title);
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Items(online), expected);

    ClickItem(online, 0);
    EXPECT_EQ(ShownBook(), expected[0]);
    EXPECT_EQ(view().GetCurrentCatalogue()->GetFilePath(), parent->GetFilePath());
}

}  // namespace
