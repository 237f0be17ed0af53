// The textbook tab on the sample's textbook, in a program built for textbooks (the resource
// folder beside the test program names the book type): a term typed and searched lists the
// term index's hits under their chapters, a single exact hit moves the view at once, a chosen
// term moves the view to its page, outlines it and reports the page view; the contents button
// goes to the contents page; the notes part in the lower half, under its header picture and
// without collapsible panes, lists the section's notes as the switches ask, sorts them, and a
// row shows its page.
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>

#include "book/StickyNote.h"
#include "book/StickyNoteList.h"
#include "book/sections/Index.h"
#include "resources/ResourceModule.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/search/SearchFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/UiResources.h"
#include "ui/tabs/catalog/NotesList.h"
#include "ui/tabs/catalog/ShadeBtnForSmartBookmark.h"
#include "ui/tabs/catalog/TabPageForTextBook.h"
#include "ui/tabs/search/HitFields.h"

namespace {

using MFC_Controls::CCherryTree;
using MFC_Controls::HTREEITEM;
using page_testing::PageFrame;
using search_testing::SearchFixture;
using Tabs::Catalog::NotesList;
using Tabs::Textbook::TabPageForTextBook;

// Each test starts with the textbook section open and its tab in front. The helpers go through the
// tab's own controls and compare with what the term index gives when asked directly, so the
// expected rows follow the sample's content. A test that needs other program strings builds the
// frame again with ReopenWithStrings. The notes a test adds are kept in notes_ until RemoveNotes
// takes them out.
class TextbookTab : public SearchFixture {
protected:
    void SetUp() override { OpenTextbook(); }
    // The frame goes first, then UiResources is pointed back at the program's own resources. The
    // fixture's module_ is destroyed right after this, and the raw pointer given to SetModule
    // would otherwise outlive it into the next test.
    void TearDown() override {
        SearchFixture::TearDown();
        UiResources::SetModule(&KvApp::Get().GetResources());
    }
    void OpenTextbook() {
        Open("TXT", "Science");
        // A failure here in SetUp keeps the test body from running. Called from ReopenWithStrings,
        // the assertion leaves just this function.
        ASSERT_EQ(view().GetTabs()->KindAt(view().GetTabs()->GetCurSel()), ViewTabs::kTextBook)
            << "the book type read from the program's resources: "
            << KvApp::Get().GetBookTypeText();
    }
    // The frame again, with the program's strings under the lines given.
    void ReopenWithStrings(const std::string& lines) {
        // The order matters: the old frame is gone before module_ is replaced, and the strings
        // file is written before the module that reads the folder is made. The tab is then built
        // under the new strings. A line is the string's number, a tab and its text, as in
        // "303\tNO\n".
        SearchFixture::TearDown();
        frame = nullptr;
        scratch_.Write("extres/strings.txt", lines);
        module_ = std::make_unique<Kv::ResourceModule>(scratch_ / "extres");
        UiResources::SetModule(module_.get());
        OpenTextbook();
    }

    // Looks the page up on each call, so the answer is right after ReopenWithStrings too. A
    // reference kept from before a reopening belongs to the old frame and must not be used.
    TabPageForTextBook& Tab() {
        auto& strip = dynamic_cast<MFC_Controls::TabCtrl&>(view().GetTabs()->GetStrip());
        const int index = view().GetTabs()->IndexOf(ViewTabs::kTextBook);
        EXPECT_GE(index, 0);
        return dynamic_cast<TabPageForTextBook&>(*strip.GetPage(index));
    }
    // The index with role 1, the one the tab searches. The pointer is followed unchecked, so this
    // is for sections that have such an index; the test on the yellow pages does without it.
    Kv::Index& Terms() { return *section().FindIndexByRole(1); }
    CCherryTree& Tree() { return *Tab().GetResultTree(); }
    std::string Line() { return Tab().Results().GetText(); }

    // Searches as a user does, then waits until the tab's fill of the result tree has stopped
    // running. The rows and the results line are complete from then on, so callers read them
    // without a wait of their own.
    void SearchFor(const std::string& query) {
        Type(*Tab().FindWindow(TabPageForTextBook::kQueryBox), query);
        Click(*Tab().FindWindow(TabPageForTextBook::kSearchButton));
        SettleFill([this] { return Tab().Fill().IsRunning(); });
    }
    // The tree's rows, children indented by two blanks.
    std::vector<std::string> Rows() {
        // Walks two levels, chapters and the terms below them, in the order the tree holds them. A
        // chapter with one term gives two entries, the second beginning with two blanks.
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
        // Asks the index itself and starts a chapter row whenever the chapter differs from that of
        // the hit before. Hits in chapters A, A, B, A thus give three chapter rows and four term
        // rows, seven in all: a chapter that comes back gets a second row. The flags are needed
        // for the call and not looked at.
        bool exact = false;
        bool tooMany = false;
        std::vector<std::string> rows;
        std::string chapter;
        for (const Kv::IndexHit& hit : Terms().Search(query, &exact, &tooMany)) {
            const Tabs::HitFields fields(Terms(), hit);
            // The test for an empty list gives the first hit its chapter row even when that
            // chapter's name is empty and so equals the starting value.
            if (rows.empty() || fields[1] != chapter) rows.push_back(fields[1]);
            chapter = fields[1];
            rows.push_back("  " + fields[0]);
        }
        return rows;
    }
    // The view shows the term's page (an article's point: nothing to outline) and reported it.
    void ExpectMoved(const Kv::PageLocation& target, std::size_t reportsBefore) {
        // The caller counts the reports before it acts. One more than that means the move was
        // reported, and reported once.
        EXPECT_EQ(ShownPage(), target.GetPageIndex());
        EXPECT_EQ(Reports(3).size(), reportsBefore + 1);
    }
    void ClickItem(HTREEITEM item) {
        wxRect rect;
        // The rectangle is in the tree's client coordinates, hence the conversion to the screen
        // before the click at its middle. A row without a rectangle fails here and no click is
        // sent.
        ASSERT_TRUE(Tree().GetItemPartRect(item, rect, true));
        ClickAt(Tree().ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2)));
    }
    std::shared_ptr<Kv::StickyNote> AddNote(std::int32_t page, const std::string& title,
                                            std::int32_t kind) {
        auto note = std::make_shared<Kv::StickyNote>();
        Kv::PageLocation location(page, 100, 100, {v5r::Rect(100, 100, 150, 150)});
        // The note gets the section the view shows now, since the notes part lists the notes of
        // that section. Adding does not bring the list up to date: callers follow with
        // RefreshNotePanes and Settle.
        location.SetSectionIndex(view().GetHistory().Live().sectionIndex);
        note->SetLocation(location);
        note->SetTitle(title);
        note->SetKind(kind);
        view().GetNotes()->Add(note);
        notes_.push_back(note);
        return note;
    }
    void RemoveNotes() {
        // Takes out just the notes this fixture added; others in the view's collection stay.
        for (const auto& note : notes_) view().GetNotes()->Remove(note);
        notes_.clear();
    }
    std::vector<std::string> ListedTitles() {
        std::vector<std::string> titles;
        wxListCtrl& list = *Tab().Notes().GetList();
        // Column 1 holds the title. The titles come in row order, so comparing the whole vector
        // checks the sorting as well as the content.
        for (long row = 0; row < list.GetItemCount(); ++row)
            titles.push_back(list.GetItemText(row, 1).utf8_string());
        return titles;
    }
    wxWindow& Control(int id) {
        wxWindow* window = Tab().FindWindow(id);
        EXPECT_NE(window, nullptr) << "control " << id;
        // Falls back to the tab itself so that the caller gets a valid reference and the test goes
        // on after the recorded failure. A caller that casts the result to a certain control type
        // then gets a std::bad_cast.
        return window ? *window : *static_cast<wxWindow*>(&Tab());
    }
    // The line between the search part and the notes part: half the tab under the buttons.
    int SplitLine() {
        // GetBottom names the last pixel row inside the rectangle, so one is added to get the
        // first free row. With the last button ending at row 39 and a client height of 600, top is
        // 40 and the line is at 340. Without buttons the part starts at 5.
        const auto& buttons = Tab().GetBookmarkButtons();
        const int top = buttons.empty() ? 5 : buttons.back()->GetRect().GetBottom() + 1;
        return top + Tab().GetClientSize().GetHeight() / 2;
    }

private:
    // Declared before module_, so it is destroyed after it: the module goes before the folder it
    // was made from.
    varolis::testing::ScratchDir scratch_;
    std::unique_ptr<Kv::ResourceModule> module_;
    std::vector<std::shared_ptr<Kv::StickyNote>> notes_;
};

TEST_F(TextbookTab, ATermListsItsHitsUnderTheirChaptersAndAChosenTermShowsItsPage) {
    ASSERT_EQ(view().GetTabs()->KindAt(view().GetTabs()->GetCurSel()), ViewTabs::kTextBook);
    ASSERT_EQ(Tab().GetSearchIndex(), &Terms());
    SearchFor("WATER");
    const std::vector<std::string> expected = ExpectedRows("WATER");
    // Two chapter rows and two term rows: the same term stands once in each chapter.
    ASSERT_EQ(expected.size(), 4u) << "one term in two chapters";
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(Line(), "Results: Exact Matches Found");
    bool exact = false;
    bool tooMany = false;
    const std::vector<Kv::IndexHit> hits = Terms().Search("WATER", &exact, &tooMany);
    const std::size_t before = Reports(3).size();
    // The second top-level row is the second chapter. Its one term is the last of the two hits,
    // which is why the move is compared with hits.back().
    const HTREEITEM second = Tree().GetNextSiblingItem(Tree().GetChildItem(MFC_Controls::TVI_ROOT));
    ClickItem(Tree().GetChildItem(second));
    ExpectMoved(Terms().GetHitTarget(hits.back()), before);
    EXPECT_NE(Reports(3).back().find("WATER"), std::string::npos) << Reports(3).back();
    // A click on a chapter closes it and gives it the closed image.
    ClickItem(second);
    EXPECT_EQ(Tree().GetItemState(second, CCherryTree::TVIS_EXPANDED), 0u);
    int image = -1;
    int selected = -1;
    // The row has one image for its plain and one for its selected state. Both must be the closed
    // one, since the click may have selected the row.
    ASSERT_TRUE(Tree().GetItemImage(second, image, selected));
    EXPECT_EQ(image, 1);
    EXPECT_EQ(selected, 1);
}

TEST_F(TextbookTab, TheResultsLineFollowsTheIndexAndASingleExactTermMovesAtOnce) {
    struct Case {
        std::string query;
        std::string line;
        // Set just for the query with one exact hit. WATER is exact too but has two hits, so the
        // user has to choose and the view stays.
        bool moves;
    };
    const Case cases[] = {
        {"BAROMETER", "Results: Exact Match Found", true},
        {"ZEBRA", "Results: No Match Found", false},
        // No term begins so: the longest beginning that has terms gives suggestions, said once.
        {"BAROMETERZ", "Results:  Alternate suggestion(s)", false},
        {"S", "Results: Exact Matches Found", false},
        {"", "Results: Searching...", false},
        {"WATER", "Results: Exact Matches Found", false},
    };
    for (const Case& c : cases) {
        // Read again for each query, because the first one moves the view and the later ones must
        // leave it where that put it.
        const std::int32_t shownBefore = ShownPage();
        const std::size_t reportsBefore = Reports(3).size();
        SearchFor(c.query);
        EXPECT_EQ(Line(), c.line) << c.query;
        // An empty query must leave the tree empty. The index is not asked about it, as its answer
        // to an empty string is not what the tab shows.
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

// The yellow pages have neither a term index nor a free-text index to search: a search there
// ends at once as one without hits, the wait cursor off.
TEST_F(TextbookTab, ASearchInASectionWithoutATermOrTextIndexEndsWithoutHits) {
    // SetUp has opened the textbook already. That frame is taken down and forgotten before another
    // section is opened; the fixture's TearDown then takes down the new one.
    SearchFixture::TearDown();
    frame = nullptr;
    Open("yel", "Listings");
    ASSERT_EQ(view().GetTabs()->KindAt(view().GetTabs()->GetCurSel()), ViewTabs::kTextBook);
    ASSERT_EQ(Tab().GetSearchIndex(), nullptr);
    SearchFor("plumb");
    EXPECT_EQ(Line(), "Results: No Match Found");
    EXPECT_TRUE(Rows().empty());
    // wxIsBusy holds until each wxBeginBusyCursor has had its wxEndBusyCursor, so this catches a
    // search that returns early and leaves the cursor on.
    EXPECT_FALSE(wxIsBusy()) << "the wait cursor stays on";
}

TEST_F(TextbookTab, TheContentsButtonGoesToTheContentsPage) {
    ASSERT_EQ(section().GetSmartBookmarks().size(), 1u);
    // The button's target is what the index finds for CONTENTS, so the click is checked against
    // the first hit of the same query. Page indexes start at 0, which makes index 1 the second
    // page.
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

TEST_F(TextbookTab, TheNotesPartStandsUnderItsHeaderPictureInTheLowerHalfWithoutPanes) {
    TabPageForTextBook& tab = Tab();
    EXPECT_TRUE(tab.GetShades().empty()) << "no pane headers";
    EXPECT_TRUE(tab.GetPanes().empty()) << "no collapsible panes";
    const wxSize size = tab.GetClientSize();
    const int split = SplitLine();
    auto& header = dynamic_cast<wxStaticBitmap&>(Control(TabPageForTextBook::kNotesHeader));
    // The expected places are worked out from the picture's own size, so another picture under
    // this number moves them along. In a tab 300 wide a picture 200 wide starts at x 50.
    const wxBitmap picture = UiResources::LoadBitmap(518);
    ASSERT_TRUE(picture.IsOk()) << "the notes header picture";
    EXPECT_TRUE(header.IsShown());
    EXPECT_EQ(header.GetSize(), picture.GetSize());
    EXPECT_EQ(header.GetPosition(), wxPoint((size.GetWidth() - picture.GetWidth()) / 2, split + 6));
    // The tree ends 5 pixels above the line and the header starts 6 below it, which leaves 11 free
    // rows between them.
    EXPECT_EQ(Tree().GetRect().GetBottom() + 1, split - 5)
        << "the result tree ends above the notes";
    wxWindow& label = Control(NotesList::kSortLabel);
    auto& byPage = dynamic_cast<wxRadioButton&>(Control(NotesList::kByPage));
    auto& byTitle = dynamic_cast<wxRadioButton&>(Control(NotesList::kByTitle));
    EXPECT_EQ(label.GetLabel(), wxS("Sort by:"));
    EXPECT_EQ(label.GetPosition(), wxPoint(10, header.GetRect().GetBottom() + 1 + 3));
    // GetRight is the last column inside the label, so one is added before the gap of 5. A label
    // at x 10 that is 50 wide has its right at 59, and the button starts at 65.
    EXPECT_EQ(byPage.GetPosition(),
              wxPoint(label.GetRect().GetRight() + 1 + 5, label.GetPosition().y));
    EXPECT_EQ(byTitle.GetPosition(),
              wxPoint(byPage.GetRect().GetRight() + 1 + 3, label.GetPosition().y));
    EXPECT_TRUE(byPage.GetValue());
    const wxRect list = Tab().Notes().GetList()->GetRect();
    // This wxRect constructor takes both corners as pixels inside the rectangle. In a tab 300 wide
    // the last column is 289, which leaves a margin of 10 on the right, the same as on the left.
    EXPECT_EQ(list, wxRect(wxPoint(10, byTitle.GetRect().GetBottom() + 1 + 3),
                           wxPoint(size.GetWidth() - 11, size.GetHeight() - 11)));
    EXPECT_FALSE(Control(NotesList::kExport).IsShown()) << "the export switch is off";
}

TEST_F(TextbookTab, TheNotesPartListsTheSectionsHighlightsSortsThemAndARowShowsItsPage) {
    ASSERT_NE(view().GetNotes(), nullptr);
    // The notes are added against their page order, so a list that merely keeps the order of
    // adding fails the check by page. Titles and pages also sort in opposite ways, so the two
    // buttons cannot be mistaken for each other.
    AddNote(4, "Alpha front", Kv::StickyNote::kHighlight);
    AddNote(2, "Zeta storm", Kv::StickyNote::kHighlight);
    AddNote(3, "A sticky note", Kv::StickyNote::kNote);
    view().RefreshNotePanes();
    PageFrame::Settle();
    EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"Zeta storm", "Alpha front"}))
        << "by page, and no sticky notes with their switch off";
    Click(Control(NotesList::kByTitle));
    EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"Alpha front", "Zeta storm"}));
    Click(Control(NotesList::kByPage));
    wxListCtrl& list = *Tab().Notes().GetList();
    wxRect rect;
    // Back in page order, row 1 is the note on page 4. The title is checked before the click, so a
    // wrong order is not taken for a wrong jump.
    ASSERT_TRUE(list.GetItemRect(1, rect));
    ASSERT_EQ(list.GetItemText(1, 1).utf8_string(), "Alpha front");
    ClickAt(list.ClientToScreen(wxPoint(rect.x + 10, rect.y + rect.height / 2)));
    EXPECT_EQ(ShownPage(), 4);
    RemoveNotes();
}

TEST_F(TextbookTab, WithBothListingSwitchesOffTheNotesPartIsHiddenAndTheTreeReachesTheBottom) {
    // The tests in this file show what the strings switch: 303 the sticky notes, 351 the
    // highlights, 353 the export button. With the first two off the notes part has nothing to
    // list.
    ReopenWithStrings("303\tNO\n351\tNO\n");
    for (int id : {TabPageForTextBook::kNotesHeader, NotesList::kSortLabel, NotesList::kByPage,
                   NotesList::kByTitle, NotesList::kList, NotesList::kExport}) {
        EXPECT_FALSE(Control(id).IsShown()) << "control " << id;
    }
    // No split line applies now; the tree runs down to the margin of 10 pixels.
    EXPECT_EQ(Tree().GetRect().GetBottom() + 1, Tab().GetClientSize().GetHeight() - 10);
}

TEST_F(TextbookTab,
       ALowerCaseYesShowsTheNotesPartButListsNoStickyNotesAndTheExportButtonStandsUnderIt) {
    // The lower-case yes at 303 is the point: it does not count as on for listing sticky notes,
    // while the YES at 351 lists the highlights.
    ReopenWithStrings("303\tyes\n351\tYES\n353\tYES\n");
    AddNote(2, "Alpha front", Kv::StickyNote::kHighlight);
    AddNote(3, "A sticky note", Kv::StickyNote::kNote);
    view().RefreshNotePanes();
    PageFrame::Settle();
    EXPECT_TRUE(Control(TabPageForTextBook::kNotesHeader).IsShown());
    EXPECT_EQ(ListedTitles(), std::vector<std::string>{"Alpha front"});
    const wxSize size = Tab().GetClientSize();
    const wxRect list = Tab().Notes().GetList()->GetRect();
    // The export button takes its room from the list, which otherwise ends 10 pixels above the
    // bottom. In a tab 600 high the list's last row is 567 and the button starts at 570.
    EXPECT_EQ(list.GetBottom() + 1, size.GetHeight() - 32);
    auto& button = dynamic_cast<wxButton&>(Control(NotesList::kExport));
    EXPECT_TRUE(button.IsShown());
    EXPECT_EQ(button.GetLabel(), wxS("Export Highlights..."));
    EXPECT_EQ(button.GetPosition(), wxPoint(10, list.GetBottom() + 1 + 2));
    EXPECT_EQ(button.GetRect().GetRight() + 1, size.GetWidth() - 9);
    RemoveNotes();
}

TEST_F(TextbookTab, TheTabShowsItsButtonsSearchAndNotesAsTheReferenceDoes) {
    // The reference shows the tab with these results, so the search has to be done before the
    // picture is taken.
    SearchFor("WATER");
    TabPageForTextBook& tab = Tab();
    // Taken before the reference is loaded, so a missing reference still leaves a picture to look
    // at. The saving stands in the failure message and happens just when the check fails.
    const wxImage shown = varolis::testing::GrabWindow(tab);
    const std::string reference = std::string(VAROLIS_UI_REFERENCE_DIR) + "/textbook-tab.png";
    wxImage expected;
    ASSERT_TRUE(expected.LoadFile(wxString::FromUTF8(reference), wxBITMAP_TYPE_PNG))
        << "no reference; the tab is in " << varolis::testing::SaveForInspection(shown, "textbook-tab");
    const auto difference = varolis::testing::ComparePictures(shown, expected);
    // Small differences in drawing are let through: the mean must stay under 2.0 and the differing
    // share under half a percent, and both must hold. A picture of another size fails outright.
    EXPECT_TRUE(difference.sameSize && difference.meanDifference < 2.0 &&
                difference.differingFraction < 0.005)
        << "mean " << difference.meanDifference << ", differing " << difference.differingFraction
        << "; the tab is in " << varolis::testing::SaveForInspection(shown, "textbook-tab");
}

}  // namespace
