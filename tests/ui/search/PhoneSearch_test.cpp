// The phone-number search pane: a number typed across the three boxes (each full box moves the
// focus on) lists the phone index's hits grouped by number; a listing chosen moves the view,
// outlines it and reports a phone page view; a lone exact hit is reported without moving; more
// than 500 hits show 500 and the too-many message; Escape stops a long list midway, leaves the
// pane usable, and the frame refuses to close while the list fills.
#include "book/sections/Index.h"
#include "support/core/MachineInfo.h"
#include "tests/ui/search/SearchFixture.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/tabs/search/HitFields.h"
#include "ui/tabs/search/ShadeForPhoneNumberSearch.h"
#include "ui/view/ListFillLock.h"

namespace {

using page_testing::PageFrame;
using search_testing::SearchFixture;
using Tabs::View::ShadeForPhoneNumberSearch;
using MFC_Controls::HTREEITEM;
using varolis::testing::ModalAnswers;

// Each test drives the pane with real keys and clicks, then compares its tree, results line and
// page-view reports with what the section's role 9 index gives for the same query. SetUp opens the
// frame first, and the index, the pane and the reports are all reached through it. The tree fills
// in queued steps, so rows are read only after PressSearch has waited for the fill to end. The
// Escape test clicks the button itself, because it has to look at the pane while the fill is still
// running.
class PhoneSearch : public SearchFixture {
protected:
    void SetUp() override { Open("WHP", "Residence"); }
    ShadeForPhoneNumberSearch& Pane() {
        ShadeForPhoneNumberSearch* pane = OpenPane<ShadeForPhoneNumberSearch>();
        EXPECT_NE(pane, nullptr);
        return *pane;
    }
    Kv::Index& Phones() { return *section().FindIndexByRole(9); }
    // A query is area code, exchange and line number joined by '|', and a part may stay empty:
    // "|555|" asks by exchange alone, "555||" by area code alone. Each call overwrites exact.
    std::vector<Kv::IndexHit> Expected(const std::string& query, bool& exact) {
        bool truncated = false;
        return Phones().Search(query, &exact, &truncated);
    }
    wxWindow& Box(ShadeForPhoneNumberSearch& pane, int id) { return *pane.FindWindow(id); }
    std::string Text(ShadeForPhoneNumberSearch& pane, int id) {
        return dynamic_cast<wxTextCtrl&>(Box(pane, id)).GetValue().utf8_string();
    }
    // Returns only when the fill has ended, so a message the search brings up needs its answer
    // registered before this call.
    void PressSearch(ShadeForPhoneNumberSearch& pane) {
        Click(Box(pane, ShadeForPhoneNumberSearch::kSearchButton));
        SettleFill([&pane] { return pane.Fill().IsRunning(); });
    }
    // Top items with their children's texts, in order.
    std::vector<std::string> TreeRows(MFC_Controls::CCherryTree& tree) {
        std::vector<std::string> rows;
        // Reads two levels, numbers and their listings. The two blanks put before a listing keep
        // it from passing for a number when the rows are compared.
        for (HTREEITEM top = tree.GetChildItem(MFC_Controls::TVI_ROOT); top; top = tree.GetNextSiblingItem(top)) {
            rows.push_back(tree.GetItemText(top));
            for (HTREEITEM child = tree.GetChildItem(top); child; child = tree.GetNextSiblingItem(child)) {
                rows.push_back("  " + tree.GetItemText(child));
            }
        }
        return rows;
    }
    static std::string ResultsText(ShadeForPhoneNumberSearch& pane) { return pane.Results().GetText(); }
};

TEST_F(PhoneSearch, ANumberTypedAcrossTheThreeBoxesFindsItsListingAndAChosenListingShowsIt) {
    ShadeForPhoneNumberSearch& pane = Pane();
    bool exact = false;
    const std::vector<Kv::IndexHit> sample = Expected("|555|", exact);
    ASSERT_FALSE(sample.empty());
    const Tabs::HitFields number(Phones(), sample.front());
    // All keys go out in one run with an x after the area code. The three boxes come out right
    // only if none of them keeps the x and each full box passes the focus on before the next digit
    // arrives.
    Type(Box(pane, ShadeForPhoneNumberSearch::kAreaCode), number[0] + "x" + number[1] + number[2]);
    EXPECT_EQ(Text(pane, ShadeForPhoneNumberSearch::kAreaCode), number[0]);
    EXPECT_EQ(Text(pane, ShadeForPhoneNumberSearch::kExchange), number[1]);
    EXPECT_EQ(Text(pane, ShadeForPhoneNumberSearch::kLineNumber), number[2]);
    const std::size_t movesBefore = Reports(11).size();
    const std::int32_t pageBefore = ShownPage();
    PressSearch(pane);
    const std::vector<Kv::IndexHit> hits = Expected(number[0] + "|" + number[1] + "|" + number[2], exact);
    // The lone exact hit is what makes the search itself log a report, so the counts below depend
    // on this number having a single listing.
    ASSERT_EQ(hits.size(), 1u);
    ASSERT_TRUE(exact);
    MFC_Controls::CCherryTree& tree = *pane.GetResultTree();
    // The tree holds a listing's text with its ampersands doubled, so the expected text goes
    // through the same function.
    EXPECT_EQ(TreeRows(tree), (std::vector<std::string>{
        ShadeForPhoneNumberSearch::DisplayNumber(number[0], number[1], number[2]),
        "  " + Tabs::DoubleAmpersands(number[3])}));
    EXPECT_EQ(ResultsText(pane), "Results:  1 match found.");
    // This one report comes from the search, with the page unchanged. The click further down must
    // add a second, which is why ExpectShown gets movesBefore + 1 as its starting count.
    EXPECT_EQ(Reports(11).size(), movesBefore + 1);
    EXPECT_EQ(ShownPage(), pageBefore);
    const HTREEITEM listing = tree.GetChildItem(tree.GetChildItem(MFC_Controls::TVI_ROOT));
    wxRect label;
    PageFrame::Settle();
    ASSERT_TRUE(tree.GetItemPartRect(listing, label, true));
    ClickAt(tree.ClientToScreen(label.GetPosition() + wxPoint(4, label.height / 2)));
    ExpectShown(Phones().GetHitTarget(hits.front()), 11, movesBefore + 1);
    EXPECT_NE(Reports(11).back().find("bns="), std::string::npos);
}

TEST_F(PhoneSearch, HitsOfOneNumberShareAGroupAndMoreThan500ShowTheFirst500WithAMessage) {
    ShadeForPhoneNumberSearch& pane = Pane();
    bool exact = false;
    const std::vector<Kv::IndexHit> hits = Expected("555||", exact);
    // The loop below indexes hits up to kMostShown, and the message appears only above that
    // number, so a smaller sample must end the test here.
    ASSERT_GT(hits.size(), ShadeForPhoneNumberSearch::kMostShown);
    std::vector<std::string> expected;
    std::string key;
    for (std::size_t g = 0; g < ShadeForPhoneNumberSearch::kMostShown; ++g) {
        const Tabs::HitFields fields(Phones(), hits[g]);
        const std::string number = ShadeForPhoneNumberSearch::DisplayNumber(fields[0], fields[1], fields[2]);
        // A number row is added only when the number differs from that of the hit before it: hits
        // A, A, B give A, two listings, B, one listing. Grouping therefore follows the index's
        // order and does not gather equal numbers that stand apart.
        if (g == 0 || number != key) expected.push_back(number);
        key = number;
        expected.push_back("  " + Tabs::DoubleAmpersands(fields[3]));
    }
    std::string told;
    // Registered ahead of the search, since the modal dialog opens while PressSearch is still
    // waiting. The text is copied out here because the dialog is gone by the time it is compared.
    ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&told](wxDialog& dialog) {
        told = dynamic_cast<KvAskTellDlg&>(dialog).GetText();
    });
    Type(Box(pane, ShadeForPhoneNumberSearch::kAreaCode), "555");
    PressSearch(pane);
    EXPECT_EQ(TreeRows(*pane.GetResultTree()), expected);
    EXPECT_EQ(ResultsText(pane), "Results:  500 of " + std::to_string(hits.size()));
    EXPECT_EQ(told, "Too many search results to display entire list. Please make your search more specific.");
    // Nothing pending means the dialog did appear and used up its answer.
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
}

TEST_F(PhoneSearch, EscapeStopsALongListMidwayAndThePaneSearchesAgainAfterwards) {
    ShadeForPhoneNumberSearch& pane = Pane();
    bool exact = false;
    const std::vector<Kv::IndexHit> hits = Expected("|555|", exact);
    // With one row to a step the fill is still under way when the click returns, which the checks
    // on the running state need.
    Tabs::SteppedFill::SetRowsPerStep(1);
    Type(Box(pane, ShadeForPhoneNumberSearch::kAreaCode), "555");

    wxWindow& button = Box(pane, ShadeForPhoneNumberSearch::kSearchButton);
    Click(button);
    EXPECT_TRUE(pane.Fill().IsRunning());
    EXPECT_FALSE(button.IsEnabled());
    EXPECT_TRUE(ListFillLock::IsHeld());
    EXPECT_NE(ResultsText(pane).find(" of "), std::string::npos) << ResultsText(pane);
    // Close returns false when the frame vetoes it; the frame must still be shown after the
    // pending events have run.
    EXPECT_FALSE(frame->Close());
    PageFrame::Settle();
    EXPECT_TRUE(frame->IsShown());
    // Escape as the application's key filter reports it to the Escape latch.
    v5r::MachineInfo_for_Windows::SetEscapeDown(true);
    // The key is released before the fill is waited for, so the press has to stay latched: if the
    // release withdrew it, the list would run on to its 500 rows.
    v5r::MachineInfo_for_Windows::SetEscapeDown(false);
    SettleFill([&pane] { return pane.Fill().IsRunning(); });
    PageFrame::Settle();
    // The step size is set by a static call and would carry over into later tests.
    Tabs::SteppedFill::SetRowsPerStep(50);
    const std::string stopped = ResultsText(pane);
    EXPECT_NE(stopped.find(" of "), std::string::npos) << stopped;
    // Together with the check above this proves a stop midway: for 600 hits "37 of 600" passes,
    // while "500 of 600" is a list that ran to its limit.
    EXPECT_NE(stopped, "Results:  500 of " + std::to_string(Expected("555||", exact).size()));
    EXPECT_TRUE(button.IsEnabled());
    EXPECT_FALSE(ListFillLock::IsHeld());
    EXPECT_TRUE(pane.GetResultTree()->IsShown());
    // Type empties only the box it types into. With 555 left in the area code the query would be
    // "555|555|" and not the "|555|" that hits was taken from.
    dynamic_cast<wxTextCtrl&>(Box(pane, ShadeForPhoneNumberSearch::kAreaCode)).Clear();
    Type(Box(pane, ShadeForPhoneNumberSearch::kExchange), "555");
    PressSearch(pane);
    // This wording stands for a list shown whole, so the exchange must have between 2 and 500 hits
    // in the sample.
    EXPECT_EQ(ResultsText(pane), "Results:  " + std::to_string(hits.size()) + " matches found.");
}

}  // namespace
