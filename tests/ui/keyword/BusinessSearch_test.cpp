// The yellow-pages panes of a section with business names and English and Spanish headings:
// a business name typed lists its hits as names with their headings (an ampersand shown once);
// a heading chosen moves the view, outlines the listing and reports its page view. Category
// search in English and, after the Spanish button is chosen, in Spanish, each listing what
// that language's index returns; a category chosen shows its page and reports a category view.
// A Spanish reader of Spanish-only headings of the sample publisher is pointed to the English
// yellow pages.
#include <wx/listctrl.h>
#include <wx/radiobut.h>

#include <algorithm>
#include <string>

#include "book/Book.h"
#include "book/sections/Index.h"
#include "tests/ui/search/SearchFixture.h"
#include "ui/app/KvApp.h"
#include "ui/tabs/search/HeadingLanguages.h"
#include "ui/tabs/search/HitFields.h"
#include "ui/tabs/search/ShadeForBNS.h"
#include "ui/tabs/search/ShadeForHeadingSearch.h"

namespace {

using page_testing::PageFrame;
using search_testing::SearchFixture;
using Tabs::View::ShadeForBNS;
using Tabs::View::ShadeForHeadingSearch;
using MFC_Controls::HTREEITEM;

class BusinessSearch : public SearchFixture {
protected:
    void SetUp() override { Open("WHP", "Business Names"); }
    std::vector<Kv::IndexHit> Expected(Kv::Index& index, const std::string& query, bool& exact) {
        bool truncated = false;
        return index.Search(query, &exact, &truncated);
    }
    void SearchFor(Tabs::SearchPane& pane, const std::string& query) {
        Type(*pane.FindWindow(Tabs::SearchPane::kQueryBox), query);
        Click(*pane.FindWindow(Tabs::SearchPane::kSearchButton));
        SettleFill([&pane] { return pane.Fill().IsRunning(); });
    }
    std::vector<std::string> Rows(wxListCtrl& list) {
        std::vector<std::string> rows;
        for (long i = 0; i < list.GetItemCount(); ++i) rows.push_back(list.GetItemText(i).utf8_string());
        return rows;
    }
    Kv::Index* HeadingIndex(bool english) {
        for (std::size_t i = 0; i < section().GetIndexCount(); ++i) {
            Kv::Index* index = section().GetIndex(i);
            if (index->GetRoleId() != 2) continue;
            if (english ? Tabs::HeadingLanguages::IsEnglish(*index) : Tabs::HeadingLanguages::IsSpanish(*index))
                return index;
        }
        return nullptr;
    }
};

TEST_F(BusinessSearch, ABusinessNameListsItsHeadingsAndAHeadingChosenShowsTheListing) {
    ShadeForBNS* pane = OpenPane<ShadeForBNS>();
    ASSERT_NE(pane, nullptr);
    Kv::Index& index = *pane->BusinessIndex();
    EXPECT_EQ(index.GetRoleId(), 1);
    SearchFor(*pane, "Smith");
    bool exact = false;
    const std::vector<Kv::IndexHit> hits = Expected(index, "Smith", exact);
    ASSERT_FALSE(hits.empty());
    std::vector<std::string> expected;
    std::string key;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const Tabs::HitFields fields(index, hits[i]);
        const std::string name = Tabs::DoubleAmpersands(fields[0]);
        if (i == 0 || name != key) expected.push_back(name);
        key = name;
        expected.push_back("  " + Tabs::DoubleAmpersands(fields[1]));
    }
    MFC_Controls::CCherryTree& tree = *pane->GetResultTree();
    std::vector<std::string> rows;
    HTREEITEM withAmpersand = 0;
    for (HTREEITEM top = tree.GetChildItem(MFC_Controls::TVI_ROOT); top; top = tree.GetNextSiblingItem(top)) {
        rows.push_back(tree.GetItemText(top));
        if (tree.GetItemText(top).find("&&") != std::string::npos) withAmpersand = top;
        for (HTREEITEM child = tree.GetChildItem(top); child; child = tree.GetNextSiblingItem(child))
            rows.push_back("  " + tree.GetItemText(child));
    }
    EXPECT_EQ(rows, expected);
    ASSERT_NE(withAmpersand, 0u) << "the sample has \"Smith & Ford\"";
    const std::string shown = MFC_Controls::CCherryTree::LabelText(tree.GetItemText(withAmpersand));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '&'), 1) << shown;
    const std::string line = pane->Results().GetText();
    if (exact && hits.size() == 1) {
        EXPECT_EQ(line, "Results:  1 match found.");
    } else {
        EXPECT_EQ(line, exact ? "Results:  " + std::to_string(hits.size()) + " matches found."
                              : std::string("Results:  Alternate suggestion(s)"));
    }
    const HTREEITEM heading = tree.GetChildItem(withAmpersand);
    const auto hit = static_cast<std::size_t>(tree.GetItemData(heading));
    PageFrame::Settle();
    wxRect label;
    ASSERT_TRUE(tree.GetItemPartRect(heading, label, true));
    const std::size_t before = Reports(3).size();
    ClickAt(tree.ClientToScreen(label.GetPosition() + wxPoint(4, label.height / 2)));
    ExpectShown(index.GetHitTarget(hits[hit]), 3, before);
    EXPECT_NE(Reports(3).back().find("bns=Smith"), std::string::npos) << Reports(3).back();
}

TEST_F(BusinessSearch, CategoriesAreSearchedInTheLanguageChosenAndAChosenCategoryShowsItsPage) {
    KvApp::Get().GetPreferences().SetLanguage("ENU");
    frame->Destroy();
    PageFrame::Settle();
    Open("WHP", "Business Names");
    ShadeForHeadingSearch* pane = OpenPane<ShadeForHeadingSearch>();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->IsBilingual());
    auto* english = dynamic_cast<wxRadioButton*>(pane->FindWindow(ShadeForHeadingSearch::kEnglish));
    auto* spanish = dynamic_cast<wxRadioButton*>(pane->FindWindow(ShadeForHeadingSearch::kSpanish));
    ASSERT_TRUE(english->IsShown());
    EXPECT_TRUE(english->GetValue());
    EXPECT_FALSE(spanish->GetValue());
    EXPECT_EQ(english->GetLabel().utf8_string(), "English or");
    const struct {
        bool english;
        const char* query;
    } cases[] = {{true, "Bak"}, {false, "Pana"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        if (!c.english) Click(*spanish);
        EXPECT_EQ(spanish->GetValue(), !c.english);
        EXPECT_EQ(english->GetValue(), c.english);
        SearchFor(*pane, c.query);
        Kv::Index& index = *HeadingIndex(c.english);
        EXPECT_EQ(pane->GetCurrentIndex(), &index);
        bool exact = false;
        const std::vector<Kv::IndexHit> hits = Expected(index, c.query, exact);
        ASSERT_FALSE(hits.empty());
        std::vector<std::string> expected;
        for (const Kv::IndexHit& hit : hits) expected.push_back(index.GetHitText(hit));
        EXPECT_EQ(Rows(*pane->GetResultList()), expected);
        // The whole heading is its one exact match.
        const std::string whole = index.GetHitText(hits.front());
        SearchFor(*pane, whole);
        const std::vector<Kv::IndexHit> one = Expected(index, whole, exact);
        ASSERT_EQ(one.size(), 1u) << whole;
        ASSERT_TRUE(exact) << whole;
        EXPECT_EQ(Rows(*pane->GetResultList()), std::vector<std::string>{whole});
        EXPECT_EQ(pane->Results().GetText(), "Results:  1 match found.");
        wxRect rect;
        ASSERT_TRUE(pane->GetResultList()->GetItemRect(0, rect));
        const std::size_t before = Reports(5).size();
        ClickAt(pane->GetResultList()->ClientToScreen(wxPoint(rect.x + 10, rect.y + rect.height / 2)));
        ExpectShown(index.GetHitTarget(hits.front()), 5, before);
        EXPECT_NE(Reports(5).back().find("heading="), std::string::npos) << Reports(5).back();
    }
}

// The preferred language of the test, the one before back when it ends.
class PreferredLanguage {
public:
    explicit PreferredLanguage(const std::string& language)
        : before_(KvApp::Get().GetPreferences().GetLanguage()) {
        KvApp::Get().GetPreferences().SetLanguage(language);
    }
    ~PreferredLanguage() { KvApp::Get().GetPreferences().SetLanguage(before_); }
    PreferredLanguage(const PreferredLanguage&) = delete;
    PreferredLanguage& operator=(const PreferredLanguage&) = delete;

private:
    std::string before_;
};

// A Spanish reader of the sample publisher's yellow pages reads the book file written for
// Spanish readers; over a section whose headings are in Spanish only, the category pane tells
// at its top, above its prompt, that the English yellow pages have more. Over a section with
// English headings too, or for an English reader, the line stays hidden.
class EnglishHint : public SearchFixture {};

TEST_F(EnglishHint, ASpanishReaderOfSpanishOnlyHeadingsIsPointedToTheEnglishYellowPages) {
    const struct {
        const char* language;
        const char* section;
        bool hint;
    } cases[] = {
        {"ESN", "Linearised Listings", true},
        {"ESN", "Yellow Pages", false},
        {"ENU", "Linearised Listings", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.section);
        PreferredLanguage language(c.language);
        TearDown();
        Open("yel", c.section);
        EXPECT_EQ(view().GetSection()->GetBook()->GetLanguage(), c.language);
        ShadeForHeadingSearch* pane = OpenPane<ShadeForHeadingSearch>();
        ASSERT_NE(pane, nullptr);
        wxWindow* hint = pane->FindWindow(wxS("hint"));
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->IsShownOnScreen(), c.hint);
        if (!c.hint) continue;
        // The label is wrapped to the pane's width: its lines read as the one text.
        std::string label = hint->GetLabel().utf8_string();
        std::replace(label.begin(), label.end(), '\n', ' ');
        EXPECT_EQ(label,
                  "If you didn't find what you were looking for, search in the English Yellow "
                  "Pages. Just change the section in the yellow box above.");
        EXPECT_LT(hint->GetRect().GetBottom(),
                  pane->FindWindow(Tabs::SearchPane::kQueryBox)->GetPosition().y);
    }
}

}  // namespace
