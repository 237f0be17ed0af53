// The multiple search pane: one word searched in the section's category, business-name and
// key-word indexes; each label counts its index's hits, a click on a label shows that index's
// results, and a chosen result moves the view to it, outlines it and (categories and
// businesses) reports the page view.
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <cctype>
#include <chrono>

#include "book/sections/Index.h"
#include "resources/ResourceModule.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/search/SearchFixture.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/tabs/search/HitFields.h"
#include "ui/tabs/search/ShadeForMultipleSearch.h"

namespace {

using MFC_Controls::CCherryTree;
using MFC_Controls::HTREEITEM;
using search_testing::SearchFixture;
using Tabs::View::ShadeForMultipleSearch;
using Part = ShadeForMultipleSearch::Part;

// Each test opens its own section after SetUp has installed this edition's resources, so the pane
// it opens is built from them. The helpers drive the pane through its real controls, while Hits
// asks the indexes directly for the values to compare with.
class MultipleSearch : public SearchFixture {
protected:
    void SetUp() override {
        // The sample's edition with the multiple search, as its publisher ships it.
        module_ = std::make_unique<Kv::ResourceModule>(
            varolis::testing::SourceDir() / "tools" / "sample" / "editions" / "search" / "extres");
        UiResources::SetModule(module_.get());
    }
    void TearDown() override {
        // The base tears down while this edition's module is still installed, and the
        // application's own resources are put back after that. The module itself is freed later,
        // with the fixture, so UiResources is not left pointing at a freed one.
        SearchFixture::TearDown();
        UiResources::SetModule(&KvApp::Get().GetResources());
    }

    // EXPECT_NE is used because the ASSERT macros return without a value and do not compile in a
    // function that returns a reference.
    ShadeForMultipleSearch& Pane() {
        ShadeForMultipleSearch* pane = OpenPane<ShadeForMultipleSearch>();
        EXPECT_NE(pane, nullptr);
        return *pane;
    }
    // Searches through the box and the button, so the pane's own handlers run. Tests call it more
    // than once on one pane, so the query has to replace what the box held before, also when it is
    // empty.
    void SearchFor(ShadeForMultipleSearch& pane, const std::string& query) {
        Type(*pane.FindWindow(ShadeForMultipleSearch::kQueryBox), query);
        Click(*pane.FindWindow(ShadeForMultipleSearch::kSearchButton));
    }
    // Asks the index itself, past the pane, which gives the tests their expected hits in the
    // index's order. Search needs both flags as out arguments; their values are not used here.
    std::vector<Kv::IndexHit> Hits(Kv::Index& index, const std::string& query) {
        bool exact = false;
        bool tooMany = false;
        return index.Search(query, &exact, &tooMany);
    }
    static std::string LabelText(ShadeForMultipleSearch& pane, Part part) {
        return pane.GetCountLabel(part)->GetText();
    }
    // Flattens the top two levels of the tree in display order and marks a child by two leading
    // spaces. A business with two headings gives "Name", "  First", "  Second". Deeper levels are
    // not visited.
    static std::vector<std::string> TreeRows(CCherryTree& tree) {
        std::vector<std::string> rows;
        for (HTREEITEM top = tree.GetChildItem(MFC_Controls::TVI_ROOT); top; top = tree.GetNextSiblingItem(top)) {
            rows.push_back(tree.GetItemText(top));
            for (HTREEITEM child = tree.GetChildItem(top); child; child = tree.GetNextSiblingItem(child))
                rows.push_back("  " + tree.GetItemText(child));
        }
        return rows;
    }
    // Clicks 4 pixels inside the left edge of the item's rectangle, at half its height. A failed
    // ASSERT_TRUE leaves this helper alone; the calling test runs on.
    void ClickItem(CCherryTree& tree, HTREEITEM item) {
        wxRect rect;
        ASSERT_TRUE(tree.GetItemPartRect(item, rect, true));
        ClickAt(tree.ClientToScreen(wxPoint(rect.x + 4, rect.y + rect.height / 2)));
    }
    static bool Expanded(CCherryTree& tree, HTREEITEM item) {
        return tree.GetItemState(item, CCherryTree::TVIS_EXPANDED) != 0;
    }
    // The item's image, when its selected image is the same.
    static int Image(CCherryTree& tree, HTREEITEM item) {
        // The two start values differ, so a call that reports success without filling them in
        // still ends in -1 and not in a matching pair.
        int image = -1;
        int selected = -2;
        if (!tree.GetItemImage(item, image, selected) || image != selected) return -1;
        return image;
    }
    // A second press on the same row within the double-click time is a double click: the next
    // click comes once that time has passed, as a person's does.
    static void WaitOutDoubleClick() {
        // The clock starts at the call, so call it straight after the click to be waited out.
        // Events are pumped during the wait, so the windows go on working. Where the system gives
        // no double-click time, GetMetric returns -1 and the wait ends at the first check.
        const auto since = std::chrono::steady_clock::now();
        const auto doubleClick =
            std::chrono::milliseconds(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC));
        varolis::testing::PumpUntil(
            [&] { return std::chrono::steady_clock::now() - since >= doubleClick; },
            "the double-click time after the last click");
    }

private:
    // Owns the module whose raw pointer UiResources holds during the test.
    std::unique_ptr<Kv::ResourceModule> module_;
};

TEST_F(MultipleSearch, CategoriesAndBusinessesAreCountedShownByTheirLabelsAndChosen) {
    Open("WHP", "Business Names");
    ShadeForMultipleSearch& pane = Pane();
    Kv::Index* categories = pane.GetIndex(ShadeForMultipleSearch::kCategory);
    Kv::Index* businesses = pane.GetIndex(ShadeForMultipleSearch::kBusiness);
    ASSERT_NE(categories, nullptr);
    ASSERT_NE(businesses, nullptr);
    // This section has no key-word index: the pane gives null for it and hides its label, though
    // the label object still exists.
    EXPECT_EQ(pane.GetIndex(ShadeForMultipleSearch::kKeyword), nullptr);
    EXPECT_FALSE(pane.GetCountLabel(ShadeForMultipleSearch::kKeyword)->IsShown());
    EXPECT_EQ(pane.GetShownControl(), pane.GetMessage()) << "two indexes: the message shows first";
    // A word that both indexes find: the first letters of a category that names businesses too.
    std::vector<std::string> words;
    // The walk keeps its position inside the index, as IsAtEnd takes no entry. The words are
    // therefore gathered first and searched in a second loop, so that no Search falls between two
    // NextEntry calls.
    for (Kv::IndexHit entry = categories->FirstEntry(); !categories->IsAtEnd();
         entry = categories->NextEntry()) {
        words.push_back(categories->GetHitText(entry).substr(0, 2));
    }
    std::string query;
    for (const std::string& word : words) {
        // The first word found by both indexes wins: once query is set, the empty() test fails and
        // the later words are not searched.
        if (query.empty() && !Hits(*categories, word).empty() && !Hits(*businesses, word).empty())
            query = word;
    }
    ASSERT_FALSE(query.empty()) << "no word that both indexes find";
    SearchFor(pane, query);
    // The order of these hits matters as much as their number: the tree's item data and the list's
    // row numbers are used below as positions in them.
    const std::vector<Kv::IndexHit> categoryHits = Hits(*categories, query);
    const std::vector<Kv::IndexHit> businessHits = Hits(*businesses, query);
    ASSERT_FALSE(businessHits.empty());
    ASSERT_FALSE(categoryHits.empty());
    EXPECT_EQ(LabelText(pane, ShadeForMultipleSearch::kCategory),
              "Category Search Results (" + std::to_string(categoryHits.size()) + ")");
    EXPECT_EQ(LabelText(pane, ShadeForMultipleSearch::kBusiness),
              "Business Name Results (" + std::to_string(businessHits.size()) + ")");
    EXPECT_EQ(pane.GetMessage()->GetText(), "Search complete.\n\nClick on the links above to view results.");
    // Hits alone do not bring up a result control when there are two indexes; the message stays
    // until a label is clicked.
    EXPECT_EQ(pane.GetShownControl(), pane.GetMessage());

    Click(*pane.GetCountLabel(ShadeForMultipleSearch::kBusiness));
    // A cast to a reference throws std::bad_cast when the control is of another type, which fails
    // the test here and not at some later use.
    auto& tree = dynamic_cast<CCherryTree&>(*pane.GetResultControl(ShadeForMultipleSearch::kBusiness));
    ASSERT_EQ(pane.GetShownControl(), &tree);
    EXPECT_TRUE(tree.IsShown());
    EXPECT_FALSE(pane.GetMessage()->IsShown());
    std::vector<std::string> expected;
    std::string previous;
    // Builds the rows the tree should have. Field 0 is the top row and field 1 the row below it,
    // and neighbouring hits with the same field 0 share one top row: (A, x), (A, y), (B, x) give
    // "A", "  x", "  y", "B", "  x". The empty() test gives the first hit its top row even if its
    // name were empty, like the start value of previous.
    for (const Kv::IndexHit& hit : businessHits) {
        const Tabs::HitFields fields(*businesses, hit);
        if (expected.empty() || Tabs::DoubleAmpersands(fields[0]) != previous) {
            expected.push_back(Tabs::DoubleAmpersands(fields[0]));
        }
        previous = Tabs::DoubleAmpersands(fields[0]);
        expected.push_back("  " + Tabs::DoubleAmpersands(fields[1]));
    }
    EXPECT_EQ(TreeRows(tree), expected);
    // With position 0, rfind looks at the start of the text alone, so this is a prefix test.
    EXPECT_EQ(pane.Results().GetText().rfind("Results: ", 0), 0u) << pane.Results().GetText();
    // The number of reports is taken before the click, so that ExpectShown can tell the new report
    // from older ones. Businesses are counted under 3 here, categories under 5 further down.
    std::size_t before = Reports(3).size();
    // The first child of the first top row: choosing a result means clicking a heading, while a
    // click on the business row above it opens or closes it.
    const HTREEITEM heading = tree.GetChildItem(tree.GetChildItem(MFC_Controls::TVI_ROOT));
    ClickItem(tree, heading);
    // The item data is the hit's position in businessHits, so the expected target is found without
    // comparing texts.
    ExpectShown(businesses->GetHitTarget(businessHits[static_cast<std::size_t>(tree.GetItemData(heading))]), 3,
                before);
    EXPECT_EQ(wxWindow::FindFocus(), view().GetPageControl()) << "the keys go to the page shown";
    // A business closes on a click on its name and takes the closed image; the next click
    // opens it again with the open image.
    const HTREEITEM business = tree.GetParentItem(heading);
    // The tree shows its businesses opened at first, so the first click below has to close this
    // one. Image 0 goes with an open item, image 1 with a closed one.
    ASSERT_TRUE(Expanded(tree, business));
    EXPECT_EQ(Image(tree, business), 0);
    ClickItem(tree, business);
    EXPECT_TRUE(varolis::testing::PumpUntil([&] { return !Expanded(tree, business); },
                                            "the business closed"));
    EXPECT_EQ(Image(tree, business), 1);
    WaitOutDoubleClick();
    ClickItem(tree, business);
    EXPECT_TRUE(varolis::testing::PumpUntil([&] { return Expanded(tree, business); },
                                            "the business opened"));
    EXPECT_EQ(Image(tree, business), 0);

    Click(*pane.GetCountLabel(ShadeForMultipleSearch::kCategory));
    auto& list = dynamic_cast<wxListCtrl&>(*pane.GetResultControl(ShadeForMultipleSearch::kCategory));
    ASSERT_EQ(pane.GetShownControl(), &list);
    // The categories come as a flat list, one row for each hit in the same order, so row i can be
    // compared with hit i.
    ASSERT_EQ(list.GetItemCount(), static_cast<int>(categoryHits.size()));
    for (std::size_t i = 0; i < categoryHits.size(); ++i) {
        EXPECT_EQ(list.GetItemText(static_cast<long>(i)).utf8_string(), categories->GetHitText(categoryHits[i]));
    }
    // Taken anew, since category choices are counted under another number than the business choice
    // above.
    before = Reports(5).size();
    wxRect rect;
    // Row 0 belongs to categoryHits.front(), whose target is expected after the click.
    ASSERT_TRUE(list.GetItemRect(0, rect));
    ClickAt(list.ClientToScreen(wxPoint(rect.x + 10, rect.y + rect.height / 2)));
    ExpectShown(categories->GetHitTarget(categoryHits.front()), 5, before);
}

TEST_F(MultipleSearch, AnEmptyQueryZeroesTheCountsAndShowsTheMessage) {
    Open("WHP", "Business Names");
    ShadeForMultipleSearch& pane = Pane();
    Kv::Index* businesses = pane.GetIndex(ShadeForMultipleSearch::kBusiness);
    ASSERT_NE(businesses, nullptr);
    // The start of the first entry's own name is searched, so the word comes from the index
    // itself. The results are then brought up on purpose: the return to the message can be seen
    // only if something else was shown before.
    SearchFor(pane, Tabs::HitFields(*businesses, businesses->FirstEntry())[0].substr(0, 2));
    Click(*pane.GetCountLabel(ShadeForMultipleSearch::kBusiness));
    ASSERT_NE(pane.GetShownControl(), pane.GetMessage());
    SearchFor(pane, "");
    EXPECT_EQ(pane.GetShownControl(), pane.GetMessage());
    EXPECT_TRUE(pane.GetMessage()->IsShown());
    EXPECT_EQ(pane.GetMessage()->GetText(), "You need to enter something into the search field.");
    EXPECT_EQ(LabelText(pane, ShadeForMultipleSearch::kCategory), "Category Search Results (0)");
    EXPECT_EQ(LabelText(pane, ShadeForMultipleSearch::kBusiness), "Business Name Results (0)");
    // The line goes back to its bare caption, without the space and text that follow the colon
    // after a label is clicked.
    EXPECT_EQ(pane.Results().GetText(), "Results:");
}

// The query box takes upper-case letters, as the name pane's does: a word typed in lower
// case shows and is searched in upper case.
TEST_F(MultipleSearch, TheQueryBoxTakesUpperCaseAsTyped) {
    Open("WHP", "Business Names");
    ShadeForMultipleSearch& pane = Pane();
    Kv::Index* businesses = pane.GetIndex(ShadeForMultipleSearch::kBusiness);
    ASSERT_NE(businesses, nullptr);
    const std::string word = Tabs::HitFields(*businesses, businesses->FirstEntry())[0].substr(0, 3);
    std::string lower = word;
    // The cast to unsigned char is needed because tolower and toupper are undefined for negative
    // char values, which bytes above 127 can be.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string upper = word;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A word of digits alone would be the same in both cases, and the test would then prove
    // nothing.
    ASSERT_NE(lower, upper) << "the word has letters";
    SearchFor(pane, lower);
    auto& box = dynamic_cast<wxTextCtrl&>(*pane.FindWindow(ShadeForMultipleSearch::kQueryBox));
    EXPECT_EQ(box.GetValue().utf8_string(), upper);
    // The expected count comes from the upper-case word, the one the box shows.
    EXPECT_EQ(LabelText(pane, ShadeForMultipleSearch::kBusiness),
              "Business Name Results (" + std::to_string(Hits(*businesses, upper).size()) + ")");
}

TEST_F(MultipleSearch, AKeywordIndexAloneShowsItsTreeOfNamesAndPagesFromTheStart) {
    Open("WHP", "Keywords");
    ShadeForMultipleSearch& pane = Pane();
    Kv::Index* keywords = pane.GetIndex(ShadeForMultipleSearch::kKeyword);
    ASSERT_NE(keywords, nullptr);
    auto& tree = dynamic_cast<CCherryTree&>(*pane.GetResultControl(ShadeForMultipleSearch::kKeyword));
    // With a single index there is nothing to choose between, so its tree is up before any search
    // and no label has to be clicked.
    EXPECT_EQ(pane.GetShownControl(), &tree);
    EXPECT_FALSE(pane.GetMessage()->IsShown());
    EXPECT_FALSE(pane.GetCountLabel(ShadeForMultipleSearch::kCategory)->IsShown());
    EXPECT_TRUE(pane.GetCountLabel(ShadeForMultipleSearch::kKeyword)->IsShown());
    SearchFor(pane, "plumbers");
    const std::vector<Kv::IndexHit> hits = Hits(*keywords, "plumbers");
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(LabelText(pane, ShadeForMultipleSearch::kKeyword),
              "Key Word Search Results (" + std::to_string(hits.size()) + ")");
    // Each name item counts its hits; each of its pages counts the locations of its group, and
    // the groups hold the first 500 hits in order.
    std::size_t listed = 0;
    std::size_t groupsSeen = 0;
    for (HTREEITEM top = tree.GetChildItem(MFC_Controls::TVI_ROOT); top; top = tree.GetNextSiblingItem(top)) {
        const std::string text = tree.GetItemText(top);
        std::size_t inName = 0;
        for (HTREEITEM page = tree.GetChildItem(top); page; page = tree.GetNextSiblingItem(page)) {
            // A page item's data is its position in GetKeywordGroups; at() throws if it is out of
            // range.
            const auto& group = pane.GetKeywordGroups().at(static_cast<std::size_t>(tree.GetItemData(page)));
            EXPECT_EQ(tree.GetItemText(page).rfind("pg. ", 0), 0u);
            EXPECT_NE(tree.GetItemText(page).find("(" + std::to_string(group.size()) + ")"), std::string::npos);
            for (const Kv::PageLocation& location : group) {
                EXPECT_EQ(location.GetPageIndex(), keywords->GetHitTarget(hits[listed]).GetPageIndex());
                ++listed;
            }
            inName += group.size();
            ++groupsSeen;
        }
        // The last " (" is taken, so a name with brackets of its own still works: "Ash (North)
        // (5)" gives " (5)". Without any count, rfind gives npos and substr throws, which also
        // fails the test.
        EXPECT_EQ(text.substr(text.rfind(" (")), " (" + std::to_string(inName) + ")") << text;
    }
    // The tree stops at kKeywordRows while the label counts all the hits: 620 hits give a label of
    // 620 and 500 listed locations.
    EXPECT_EQ(listed, std::min<std::size_t>(hits.size(), ShadeForMultipleSearch::kKeywordRows));
    // Together with the checks above, this shows that no group is left without a page item.
    EXPECT_EQ(groupsSeen, pane.GetKeywordGroups().size());

    const HTREEITEM name = tree.GetChildItem(MFC_Controls::TVI_ROOT);
    const auto expanded = [&tree](HTREEITEM item) {
        return tree.GetItemState(item, CCherryTree::TVIS_EXPANDED) != 0;
    };
    // A click toggles a name, so an already open one must not be clicked.
    if (!expanded(name)) ClickItem(tree, name);
    ASSERT_TRUE(expanded(name));

    const HTREEITEM page = tree.GetChildItem(name);
    const auto& group = pane.GetKeywordGroups().at(static_cast<std::size_t>(tree.GetItemData(page)));
    ClickItem(tree, page);
    // A page item stands for a whole group, and choosing it goes to the group's first location.
    EXPECT_EQ(ShownPage(), group.front().GetPageIndex());
    EXPECT_FALSE(Outlines().empty());

    // A name opens and closes on its own click alone. A street's or community's name stands in
    // the listings of several names.
    std::string place;
    // Looks for a word whose hits lie under at least two names, seen by field 1 differing from the
    // first hit's. Words that reach the row limit are passed over, since their tree may be cut
    // before the second name. A word without hits is harmless: the inner loop does not run, so
    // front() is not called.
    for (const char* word :
         {"anchor", "beacon", "ash", "bay", "saltford", "eastmere", "northbank"}) {
        const std::vector<Kv::IndexHit> found = Hits(*keywords, word);
        if (found.size() >= ShadeForMultipleSearch::kKeywordRows) continue;
        for (const Kv::IndexHit& hit : found) {
            if (place.empty() &&
                Tabs::HitFields(*keywords, hit)[1] != Tabs::HitFields(*keywords, found.front())[1])
                place = word;
        }
    }
    ASSERT_FALSE(place.empty()) << "no word in the listings of two names and under 500 hits";
    SearchFor(pane, place);
    // The tree is read again from its root, because the items and the group fetched above belong
    // to the earlier search.
    const HTREEITEM first = tree.GetChildItem(MFC_Controls::TVI_ROOT);
    const HTREEITEM other = tree.GetNextSiblingItem(first);
    ASSERT_NE(other, 0u) << "two names";
    // Brings the two names to a known start, the first open and the other closed, whichever way
    // the search left them.
    if (!expanded(first)) ClickItem(tree, first);
    ASSERT_TRUE(expanded(first));
    if (expanded(other)) ClickItem(tree, other);
    ASSERT_FALSE(expanded(other));
    ClickItem(tree, other);
    EXPECT_TRUE(varolis::testing::PumpUntil([&] { return expanded(other); }, "the name opened"));
    EXPECT_TRUE(expanded(first)) << "opening a name leaves the others as they are";
    EXPECT_EQ(Image(tree, other), 0);
    WaitOutDoubleClick();
    ClickItem(tree, other);
    EXPECT_TRUE(varolis::testing::PumpUntil([&] { return !expanded(other); }, "the name closed"));
    EXPECT_TRUE(expanded(first));
    EXPECT_EQ(Image(tree, other), 1);
}

}  // namespace
