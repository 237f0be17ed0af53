// Return in the panes of the View tab on the sample's white pages, pressed as a user presses
// it: in the phone pane's line-number box it searches, on a listing of the result tree it
// shows the listing, and pressed while a long list still fills it starts the new search, after
// which the listings file is closed as after any search.
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "book/sections/Index.h"
#include "tests/ui/search/SearchFixture.h"
#include "ui/tabs/search/HitFields.h"
#include "ui/tabs/search/ShadeForPhoneNumberSearch.h"
#include "ui/tabs/search/SteppedFill.h"

namespace {

using MFC_Controls::HTREEITEM;
using search_testing::PageFrame;
using search_testing::SearchFixture;
using Tabs::View::ShadeForPhoneNumberSearch;

// How many of the process's open files are the file of that name.
int OpenFilesNamed(const std::string& name) {
    int count = 0;
    // Linux keeps a symbolic link here for each open descriptor of the process, so a file opened
    // twice counts twice. The result -1 keeps a folder that cannot be read apart from a count of
    // 0.
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return -1;
    while (const dirent* entry = readdir(folder)) {
        char target[PATH_MAX] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink writes no terminating null, so the path is built from the returned length. The
        // entries "." and ".." are no links; the call fails on them and they are passed over.
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0) continue;
        const std::string path(target, static_cast<std::size_t>(length));
        // Only the end of the path is compared, so the file's folder need not be known. The size
        // test comes first because the subtraction would wrap for a path shorter than the name, as
        // with "/dev/null" (9) against "listings.dat" (12).
        if (path.size() >= name.size() &&
            path.compare(path.size() - name.size(), name.size(), name) == 0) {
            ++count;
        }
    }
    closedir(folder);
    return count;
}

// Keys go to whichever window has the focus, so the tests assert or set the focus before they send
// Return. Rows are read after Settle, when no fill is running.
class PaneKeys : public SearchFixture {
protected:
    void SetUp() override { Open("WHP", "Residence"); }
    // Puts the step size back even when a failed ASSERT leaves a test early with one row to a
    // step. The base class then destroys the frame.
    void TearDown() override {
        Tabs::SteppedFill::SetRowsPerStep(50);
        SearchFixture::TearDown();
    }
    ShadeForPhoneNumberSearch& Pane() {
        ShadeForPhoneNumberSearch* pane = OpenPane<ShadeForPhoneNumberSearch>();
        EXPECT_NE(pane, nullptr);
        return *pane;
    }
    wxTextCtrl& Box(ShadeForPhoneNumberSearch& pane, int id) {
        return dynamic_cast<wxTextCtrl&>(*pane.FindWindow(id));
    }
    // A listed number of exchange 555: its exchange and line.
    std::vector<std::string> ANumber() {
        Kv::Index& phones = *section().FindIndexByRole(9);
        bool exact = false;
        bool truncated = false;
        const std::vector<Kv::IndexHit> hits = phones.Search("|555|", &exact, &truncated);
        // The empty result fails the caller's size check, so hits.back() is not reached on an
        // empty list.
        if (hits.size() < 2) return {};
        const Tabs::HitFields fields(phones, hits.back());
        return {fields[1], fields[2]};
    }
    // Top items and their children, in order.
    std::vector<std::string> Rows(MFC_Controls::CCherryTree& tree) {
        std::vector<std::string> rows;
        for (HTREEITEM top = tree.GetRootItem(); top; top = tree.GetNextSiblingItem(top)) {
            rows.push_back(tree.GetItemText(top));
            for (HTREEITEM child = tree.GetChildItem(top); child;
                 child = tree.GetNextSiblingItem(child)) {
                rows.push_back("  " + tree.GetItemText(child));
            }
        }
        return rows;
    }
    // A failing ASSERT in here ends only this helper; the calling test goes on.
    void Settle(ShadeForPhoneNumberSearch& pane) {
        SettleFill([&pane] { return pane.Fill().IsRunning(); });
        ASSERT_FALSE(pane.Fill().IsRunning()) << "the list to be filled";
    }
};

TEST_F(PaneKeys, ReturnInTheLineNumberBoxSearchesAsTheSearchButtonDoes) {
    ShadeForPhoneNumberSearch& pane = Pane();
    const std::vector<std::string> number = ANumber();
    ASSERT_EQ(number.size(), 2u);
    Type(Box(pane, ShadeForPhoneNumberSearch::kExchange), number[0]);
    // The digits that follow are sent without a click, so they reach the line number only if the
    // full exchange box has already passed the focus on.
    ASSERT_EQ(wxWindow::FindFocus(), &Box(pane, ShadeForPhoneNumberSearch::kLineNumber));
    mouse.Text(number[1].c_str());
    PageFrame::Settle();
    mouse.Char(WXK_RETURN);
    PageFrame::Settle();
    Settle(pane);
    // Rows and results line are copied now because the button's search fills the same tree again.
    // The boxes stay as they are, so both searches ask the same query.
    const std::vector<std::string> byReturn = Rows(*pane.GetResultTree());
    const std::string lineByReturn = pane.Results().GetText();

    Click(*pane.FindWindow(ShadeForPhoneNumberSearch::kSearchButton));
    Settle(pane);
    const std::vector<std::string> byButton = Rows(*pane.GetResultTree());
    // Two empty lists would also compare equal, so the button's search has to have found
    // something.
    ASSERT_FALSE(byButton.empty());
    EXPECT_EQ(byReturn, byButton);
    EXPECT_EQ(lineByReturn, pane.Results().GetText());
}

TEST_F(PaneKeys, ReturnOnTheResultTreeOpensANumberAndShowsAListing) {
    ShadeForPhoneNumberSearch& pane = Pane();
    Type(Box(pane, ShadeForPhoneNumberSearch::kExchange), "555");
    Click(*pane.FindWindow(ShadeForPhoneNumberSearch::kSearchButton));
    Settle(pane);
    MFC_Controls::CCherryTree& tree = *pane.GetResultTree();
    const HTREEITEM number = tree.GetRootItem();
    ASSERT_NE(tree.GetChildItem(number), 0u);
    const auto expanded = [&tree](HTREEITEM item) {
        return tree.GetItemState(item, MFC_Controls::CCherryTree::TVIS_EXPANDED) != 0;
    };
    // A click on the number closes it and leaves the keys with the tree.
    const bool open = expanded(number);
    ASSERT_TRUE(open) << "the white pages' numbers stand open";
    wxRect label;
    ASSERT_TRUE(tree.GetItemPartRect(number, label, true));
    ClickAt(tree.ClientToScreen(label.GetPosition() + wxPoint(label.width / 2, label.height / 2)));
    // The one click has three effects the rest relies on: it closes the number, gives the tree the
    // focus and selects the number. Return then acts on the number and toggles it open.
    ASSERT_EQ(expanded(number), !open);
    ASSERT_EQ(wxWindow::FindFocus(), &tree);
    ASSERT_EQ(tree.GetSelectedItem(), number);
    mouse.Char(WXK_RETURN);
    PageFrame::Settle();
    ASSERT_EQ(expanded(number), open) << "Return opens the number again";
    // Counted after the Return that opened the number, so that only the Return on the listing can
    // add to it.
    const std::size_t shown = Reports(11).size();
    mouse.Char(WXK_DOWN);
    PageFrame::Settle();
    // Down reaches the first listing only because the number stands open; a closed number's
    // children are skipped.
    ASSERT_EQ(tree.GetSelectedItem(), tree.GetChildItem(number));
    mouse.Char(WXK_RETURN);
    PageFrame::Settle();
    EXPECT_EQ(Reports(11).size(), shown + 1);
}

TEST_F(PaneKeys, ReturnWhileAListFillsSearchesAgainAndTheListingsFileClosesAfterwards) {
    ShadeForPhoneNumberSearch& pane = Pane();
    Kv::Index& phones = *section().FindIndexByRole(9);
    bool exact = false;
    bool truncated = false;
    const std::vector<Kv::IndexHit> hits = phones.Search("555||", &exact, &truncated);
    ASSERT_GT(hits.size(), 20u) << "a list long enough to stop midway";
    // The last hit is the one searched for later, so that the front row can tell the new result
    // from the broken-off list, which starts with the first hit.
    const Tabs::HitFields number(phones, hits.back());
    // After a whole search the listings file is as open as before it; the list shows the
    // first 500 and says so.
    Type(Box(pane, ShadeForPhoneNumberSearch::kAreaCode), "555");
    varolis::testing::ModalAnswers::Instance().ExpectAnswered(wxID_OK);
    Click(*pane.FindWindow(ShadeForPhoneNumberSearch::kSearchButton));
    Settle(pane);
    // The answer is used up, so the message has come and gone before the open files are counted.
    ASSERT_EQ(varolis::testing::ModalAnswers::Instance().Pending(), 0u);
    // The count to return to is taken after a complete search and not assumed to be zero, since
    // the file may be held open apart from any search.
    const int openAfterSearch = OpenFilesNamed("listings.dat");

    // One row to a step keeps this second fill going while the click and the keys below arrive.
    Tabs::SteppedFill::SetRowsPerStep(1);
    Click(*pane.FindWindow(ShadeForPhoneNumberSearch::kSearchButton));
    ASSERT_TRUE(pane.Fill().IsRunning());
    Click(Box(pane, ShadeForPhoneNumberSearch::kExchange));
    // The exchange box is empty, takes its digits and passes the focus on for the line number. The
    // area code still holds 555 from the first search, so Return asks for one full number.
    mouse.Text((number[1] + number[2]).c_str());
    mouse.Char(WXK_RETURN);
    PageFrame::Settle();
    // Raised again before the wait, so the remaining rows are added 50 to a step.
    Tabs::SteppedFill::SetRowsPerStep(50);
    Settle(pane);
    const std::vector<std::string> rows = Rows(*pane.GetResultTree());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(),
              ShadeForPhoneNumberSearch::DisplayNumber(number[0], number[1], number[2]));
    // A count above the earlier one would mean that the interrupted fill, or the one that replaced
    // it, had left the file open.
    EXPECT_EQ(OpenFilesNamed("listings.dat"), openAfterSearch);
}

}  // namespace
