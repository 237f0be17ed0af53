// The textbook tab on the sample's textbook: a term typed and searched lists the term index's
// hits under their chapters, a single exact hit moves the view at once, a chosen term moves
// the view to its page, outlines it and reports the page view; the contents button goes to the
// contents page; the notes pane under the search lists the section's highlights.
#include <wx/listctrl.h>

#include <memory>

#include "book/StickyNote.h"
#include "book/StickyNoteList.h"
#include "book/sections/Index.h"
#include "tests/ui/search/SearchFixture.h"
#include "tests/ui/testing/ResourceOverride.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/tabs/HitFields.h"
#include "ui/tabs/ShadeBtnForSmartBookmark.h"
#include "ui/tabs/ShadeForNotes.h"
#include "ui/tabs/TabPageForTextBook.h"

namespace {

using MFC_Controls::CCherryTree;
using MFC_Controls::HTREEITEM;
using page_testing::PageFrame;
using search_testing::SearchFixture;
using Tabs::Textbook::TabPageForTextBook;

class TextbookTab : public SearchFixture {
protected:
    // The publisher's resource module turns the highlights on, which the notes pane lists.
    void SetUp() override {
        clientType_ = KvApp::Get().GetBookTypeText();
        KvApp::Get().SetBookTypeText("TEXTBOOK");
        highlights_ = std::make_unique<varolis::testing::ResourceOverride>(
            varolis::testing::ResourceOverride::Strings{"351\tYES\n"});
        Open("TXT", "Science");
    }
    void TearDown() override {
        SearchFixture::TearDown();
        highlights_.reset();
        KvApp::Get().SetBookTypeText(clientType_);
    }

    TabPageForTextBook& Tab() {
        auto& strip = dynamic_cast<MFC_Controls::TabCtrl&>(view().GetTabs()->GetStrip());
        const int index = view().GetTabs()->IndexOf(ViewTabs::kTextBook);
        EXPECT_GE(index, 0);
        return dynamic_cast<TabPageForTextBook&>(*strip.GetPage(index));
    }
    Kv::Index& Terms() { return *section().FindIndexByRole(1); }
    CCherryTree& Tree() { return *Tab().GetResultTree(); }
    std::string Line() { return Tab().Results().GetText(); }

    void SearchFor(const std::string& query) {
        Type(*Tab().FindWindow(TabPageForTextBook::kQueryBox), query);
        Click(*Tab().FindWindow(TabPageForTextBook::kSearchButton));
        SettleFill([this] { return Tab().Fill().IsRunning(); });
    }
    // The tree's rows, children indented by two blanks.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (HTREEITEM top = Tree().GetChildItem(MFC_Controls::TVI_ROOT); top;
             top = Tree().GetNextSiblingItem(top)) {
            rows.push_back(Tree().GetItemText(top));
            for (HTREEITEM child = Tree().GetChildItem(top); child; child = Tree().GetNextSiblingItem(child))
                rows.push_back("  " + Tree().GetItemText(child));
        }
        return rows;
    }
    // The rows the index's hits for the query make: each run of one chapter under it.
    std::vector<std::string> ExpectedRows(const std::string& query) {
        bool exact = false;
        bool tooMany = false;
        std::vector<std::string> rows;
        std::string chapter;
        for (const Kv::IndexHit& hit : Terms().Search(query, &exact, &tooMany)) {
            const Tabs::HitFields fields(Terms(), hit);
            if (rows.empty() || fields[1] != chapter) rows.push_back(fields[1]);
            chapter = fields[1];
            rows.push_back("  " + fields[0]);
        }
        return rows;
    }
    // The view shows the term's page (an article's point: nothing to outline) and reported it.
    void ExpectMoved(const Kv::PageLocation& target, std::size_t reportsBefore) {
        EXPECT_EQ(ShownPage(), target.GetPageIndex());
        EXPECT_EQ(Reports(3).size(), reportsBefore + 1);
    }
    void ClickItem(HTREEITEM item) {
        wxRect rect;
        ASSERT_TRUE(Tree().GetItemPartRect(item, rect, true));
        ClickAt(Tree().ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2)));
    }

private:
    std::string clientType_;
    std::unique_ptr<varolis::testing::ResourceOverride> highlights_;
};

TEST_F(TextbookTab, ATermListsItsHitsUnderTheirChaptersAndAChosenTermShowsItsPage) {
    ASSERT_EQ(view().GetTabs()->KindAt(view().GetTabs()->GetCurSel()), ViewTabs::kTextBook);
    ASSERT_EQ(Tab().GetSearchIndex(), &Terms());
    SearchFor("WATER");
    const std::vector<std::string> expected = ExpectedRows("WATER");
    ASSERT_EQ(expected.size(), 4u) << "one term in two chapters";
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(Line(), "Results: Exact Matches Found");
    bool exact = false;
    bool tooMany = false;
    const std::vector<Kv::IndexHit> hits = Terms().Search("WATER", &exact, &tooMany);
    const std::size_t before = Reports(3).size();
    const HTREEITEM second = Tree().GetNextSiblingItem(Tree().GetChildItem(MFC_Controls::TVI_ROOT));
    ClickItem(Tree().GetChildItem(second));
    ExpectMoved(Terms().GetHitTarget(hits.back()), before);
    EXPECT_NE(Reports(3).back().find("WATER"), std::string::npos) << Reports(3).back();
    // A click on a chapter closes it; its term is then no longer a row.
    ClickItem(second);
    EXPECT_EQ(Tree().GetItemState(second, CCherryTree::TVIS_EXPANDED), 0u);
}

TEST_F(TextbookTab, TheResultsLineFollowsTheIndexAndASingleExactTermMovesAtOnce) {
    struct Case {
        std::string query;
        std::string line;
        bool moves;
    };
    const Case cases[] = {
        {"BAROMETER", "Results: Exact Match Found", true},
        {"ZEBRA", "Results: No Match Found", false},
        {"S", "Results: Exact Matches Found", false},
        {"", "Results: Searching...", false},
        {"WATER", "Results: Exact Matches Found", false},
    };
    for (const Case& c : cases) {
        const std::int32_t shownBefore = ShownPage();
        const std::size_t reportsBefore = Reports(3).size();
        SearchFor(c.query);
        EXPECT_EQ(Line(), c.line) << c.query;
        EXPECT_EQ(Rows(), c.query.empty() ? std::vector<std::string>() : ExpectedRows(c.query)) << c.query;
        if (!c.moves) {
            EXPECT_EQ(ShownPage(), shownBefore) << c.query;
            continue;
        }
        bool exact = false;
        bool tooMany = false;
        const std::vector<Kv::IndexHit> hits = Terms().Search(c.query, &exact, &tooMany);
        ASSERT_EQ(hits.size(), 1u);
        ExpectMoved(Terms().GetHitTarget(hits.front()), reportsBefore);
    }
}

TEST_F(TextbookTab, TheContentsButtonGoesToTheContentsPage) {
    ASSERT_EQ(section().GetSmartBookmarks().size(), 1u);
    const std::vector<Kv::IndexHit> hits = Terms().Search("CONTENTS", nullptr, nullptr);
    ASSERT_FALSE(hits.empty());
    const auto& buttons = Tab().GetBookmarkButtons();
    ASSERT_EQ(buttons.size(), 2u) << "the contents button and the divider under it";
    EXPECT_TRUE(buttons[0]->HasLocation());
    EXPECT_FALSE(buttons[1]->HasLocation());
    Click(*buttons[0]);
    EXPECT_EQ(ShownPage(), Terms().GetHitTarget(hits.front()).GetPageIndex());
    EXPECT_EQ(ShownPage(), 1) << "the second page";
    EXPECT_LT(buttons[0]->GetRect().GetBottom(),
              Tab().FindWindow(TabPageForTextBook::kSearchHeader)->GetPosition().y);
}

TEST_F(TextbookTab, TheNotesPaneListsTheSectionsHighlightsAndARowShowsItsPage) {
    ASSERT_NE(view().GetNotes(), nullptr);
    const auto& panes = Tab().GetPanes();
    ASSERT_EQ(panes.size(), 1u) << "the highlights are on";
    auto& notes = dynamic_cast<Tabs::Catalog::ShadeForNotes&>(*panes[0]);
    EXPECT_TRUE(notes.IsShown());
    EXPECT_GT(notes.GetPosition().y, Tree().GetRect().GetBottom());
    auto note = std::make_shared<Kv::StickyNote>();
    Kv::PageLocation location(4, 100, 100, {v5r::Rect(100, 100, 150, 150)});
    location.SetSectionIndex(view().GetHistory().Live().sectionIndex);
    note->SetLocation(location);
    note->SetTitle("Storm warning");
    note->SetKind(Kv::StickyNote::kHighlight);
    view().GetNotes()->Add(note);
    view().RefreshNotePanes();
    PageFrame::Settle();
    wxListCtrl& list = *notes.GetList();
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetItemText(0, 1).utf8_string(), "Storm warning");
    wxRect rect;
    ASSERT_TRUE(list.GetItemRect(0, rect));
    ClickAt(list.ClientToScreen(wxPoint(rect.x + 10, rect.y + rect.height / 2)));
    EXPECT_EQ(ShownPage(), 4);
    view().GetNotes()->Remove(note);
}

TEST_F(TextbookTab, TheTabShowsItsButtonsSearchAndNotesAsTheReferenceDoes) {
    SearchFor("WATER");
    TabPageForTextBook& tab = Tab();
    const wxImage shown = varolis::testing::GrabWindow(tab);
    const std::string reference = std::string(VAROLIS_UI_REFERENCE_DIR) + "/textbook-tab.png";
    wxImage expected;
    ASSERT_TRUE(expected.LoadFile(wxString::FromUTF8(reference), wxBITMAP_TYPE_PNG))
        << "no reference; the tab is in " << varolis::testing::SaveForInspection(shown, "textbook-tab");
    const auto difference = varolis::testing::ComparePictures(shown, expected);
    EXPECT_TRUE(difference.sameSize && difference.meanDifference < 2.0 &&
                difference.differingFraction < 0.005)
        << "mean " << difference.meanDifference << ", differing " << difference.differingFraction
        << "; the tab is in " << varolis::testing::SaveForInspection(shown, "textbook-tab");
}

}  // namespace
