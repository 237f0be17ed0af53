// The name search pane: a name typed and searched lists the areas the names index gives for
// it, or moves the view at once to the first hit; an area chosen moves the view to its hit and
// outlines it. The pane only moves the view: it logs no page view of its own.
#include <wx/listctrl.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "book/sections/Index.h"
#include "indexes/IndexKVXFromTo.h"
#include "tests/ui/search/SearchFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/tabs/search/HitFields.h"
#include "ui/tabs/search/ShadeForNameSearch.h"

namespace {

using search_testing::SearchFixture;
using Tabs::View::ShadeForNameSearch;

class NameSearch : public SearchFixture {
protected:
    ShadeForNameSearch& Pane() {
        ShadeForNameSearch* pane = OpenPane<ShadeForNameSearch>();
        EXPECT_NE(pane, nullptr);
        return *pane;
    }
    Kv::Index& Names() { return *section().FindIndexByRole(1); }
    // The name of the index's n-th entry in key order.
    std::string EntryName(int n) {
        Kv::IndexHit entry = Names().FirstEntry();
        for (int i = 0; i < n; ++i) entry = Names().NextEntry();
        return Tabs::HitFields(Names(), entry)[0];
    }
    std::vector<std::string> Rows(wxListCtrl& list) {
        std::vector<std::string> rows;
        for (long i = 0; i < list.GetItemCount(); ++i) rows.push_back(list.GetItemText(i).utf8_string());
        return rows;
    }
    // The view moved to the location's page and outlined it, and the pane logged no page view
    // since the number of name reports was counted.
    void ExpectShownUnlogged(const Kv::PageLocation& location, std::size_t nameReportsBefore) {
        EXPECT_EQ(ShownPage(), location.GetPageIndex());
        EXPECT_FALSE(Outlines().empty());
        EXPECT_EQ(Reports(3).size(), nameReportsBefore) << "no page view of the name pane";
    }
    void SearchFor(ShadeForNameSearch& pane, const std::string& query) {
        Type(*pane.FindWindow(ShadeForNameSearch::kQueryBox), query);
        Click(*pane.FindWindow(ShadeForNameSearch::kSearchButton));
        SettleFill([&pane] { return pane.Fill().IsRunning(); });
    }
};

TEST_F(NameSearch, ATypedNameListsTheAreasOfItsHitsAndAnAreaChosenShowsItsListing) {
    Open("WHP", "Residential");
    ASSERT_TRUE(section().IsAggregate());
    ShadeForNameSearch& pane = Pane();
    wxListCtrl& areas = *pane.GetAreaList();
    ASSERT_TRUE(areas.IsShown());
    const std::string name = EntryName(40);
    SearchFor(pane, name);
    bool exact = false;
    bool truncated = false;
    const std::vector<Kv::IndexHit> hits = Names().Search(name, &exact, &truncated);
    ASSERT_FALSE(hits.empty());
    std::vector<std::string> expected;
    for (const Kv::IndexHit& hit : hits) {
        expected.push_back(Tabs::HitFields(Names(), hit)[1] + " (" +
                           std::to_string(hit.GetTrailingNumber()) + ")");
    }
    EXPECT_EQ(Rows(areas), expected);
    // The areas are the sample's communities (tools/sample/communities.txt).
    for (const std::string& row : Rows(areas)) {
        const std::string area = row.substr(0, row.rfind(" ("));
        EXPECT_TRUE(area == "Harbour City" || area == "Northbank" || area == "Eastmere" ||
                    area == "Saltford")
            << row;
    }
    EXPECT_EQ(pane.FindWindow(ShadeForNameSearch::kAreasCaption)->GetLabel().utf8_string(),
              exact ? "Exact match found in these areas:" : "Closest match found in these areas:");
    const std::size_t before = Reports(3).size();
    const long row = static_cast<long>(hits.size()) - 1;
    wxRect rect;
    ASSERT_TRUE(areas.GetItemRect(row, rect));
    ClickAt(areas.ClientToScreen(wxPoint(rect.x + 10, rect.y + rect.height / 2)));
    ExpectShownUnlogged(Names().GetHitTarget(hits.back()), before);
}

TEST_F(NameSearch, AOneLetterQueryListsTheAreasWithoutTheirCounts) {
    Open("WHP", "Residential");
    ShadeForNameSearch& pane = Pane();
    const std::string letter = EntryName(3).substr(0, 1);
    SearchFor(pane, letter);
    bool exact = false;
    bool truncated = false;
    const std::vector<Kv::IndexHit> hits = Names().Search(letter, &exact, &truncated);
    std::vector<std::string> expected;
    for (const Kv::IndexHit& hit : hits) expected.push_back(Tabs::HitFields(Names(), hit)[1]);
    EXPECT_EQ(Rows(*pane.GetAreaList()), expected);
}

TEST_F(NameSearch, TheEditBoxTakesUpperCaseAndEnterSearches) {
    Open("WHP", "Residential");
    ShadeForNameSearch& pane = Pane();
    const std::string name = EntryName(12);
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Type(*pane.FindWindow(ShadeForNameSearch::kQueryBox), lower);
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(pane.FindWindow(ShadeForNameSearch::kQueryBox))->GetValue().utf8_string(),
              name);
    mouse.Char(WXK_RETURN);
    SettleFill([&pane] { return pane.Fill().IsRunning(); });
    EXPECT_GT(pane.GetAreaList()->GetItemCount(), 0);
    EXPECT_EQ(static_cast<std::size_t>(pane.GetAreaList()->GetItemCount()), pane.GetHits().size());
}

TEST_F(NameSearch, ASectionWithoutAreasMovesTheViewToTheFirstHitAtOnce) {
    Open("WHP", "Business");
    ASSERT_FALSE(section().IsAggregate());
    ShadeForNameSearch& pane = Pane();
    EXPECT_FALSE(pane.GetAreaList()->IsShown());
    const std::string name = EntryName(5);
    const std::size_t before = Reports(3).size();
    SearchFor(pane, name);
    bool exact = false;
    bool truncated = false;
    const std::vector<Kv::IndexHit> hits = Names().Search(name, &exact, &truncated);
    ASSERT_FALSE(hits.empty());
    ExpectShownUnlogged(Names().GetHitTarget(hits.front()), before);
}

// On the residence pages a name typed as the pane's hint asks, "Last Name, First Name", shows
// the page of that name, as the name typed with a blank does; also where the next page begins
// with the same surname, after which the comma form would sort.
TEST_F(NameSearch, ALastCommaFirstNameOnTheResidencePagesShowsThePageOfThatName) {
    Open("KVF", "Residence");
    auto* list = dynamic_cast<Kv::IndexKVXFromTo*>(section().FindIndexByRole(1));
    ASSERT_NE(list, nullptr);
    const std::vector<Kv::IndexKVXFromTo::Entry>& entries = list->GetEntries();
    std::string surname;
    std::string given;
    std::int32_t page = -1;
    for (std::size_t i = 0; i + 1 < entries.size() && page < 0; ++i) {
        std::istringstream words(entries[i].lastName);
        words >> surname >> given;
        const bool name = !given.empty() && std::all_of(given.begin(), given.end(), ::isalpha);
        if (name && entries[i + 1].firstName.starts_with(surname + " ") &&
            entries[i + 1].pageIndex != entries[i].pageIndex) {
            page = entries[i].pageIndex;
        }
    }
    ASSERT_GE(page, 0) << "the sample has a surname running over a page's end";
    // Typed as a person types it, in mixed case.
    const auto typed = [](std::string word) {
        for (std::size_t i = 1; i < word.size(); ++i)
            word[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[i])));
        return word;
    };
    for (const std::string& query :
         {typed(surname) + ", " + typed(given), typed(surname) + " " + typed(given)}) {
        SCOPED_TRACE(query);
        ShadeForNameSearch& pane = Pane();
        SearchFor(pane, query);
        EXPECT_EQ(ShownPage(), page);
        varolis::testing::SaveForInspection(varolis::testing::GrabWindow(*frame),
                                            "residence-search");
    }
}

}  // namespace
