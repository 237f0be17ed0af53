// The main view's tab strip and tab pages on the sample catalogue, driven with the mouse and
// the keyboard: the tabs shown, switching tabs with each tab's own view state, the View tab's
// section combo, a section that cannot be shown, back and forward across sections and tabs;
// where the strip stands without the logo and with a single tab.
#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "book/sections/Section.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ResourceOverride.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/lists/KvCascadeCB.h"
#include "ui/controls/lists/KvCascadeLB.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/view/TabPageForView.h"
#include "ui/view/KvView.h"

namespace {

using page_testing::PageFrame;
using Tabs::View::TabPageForView;

class ViewTabs_ : public varolis::testing::YellowPagesFrame {
protected:
    ViewTabs_() : YellowPagesFrame(wxDefaultSize) {}

    void SetUp() override {
        YellowPagesFrame::SetUp();
        ASSERT_NE(view().GetTabs(), nullptr);
    }
    MFC_Controls::TabCtrl& strip() {
        return dynamic_cast<MFC_Controls::TabCtrl&>(view().GetTabs()->GetStrip());
    }
    TabPageForView& viewTab() {
        return dynamic_cast<TabPageForView&>(
            *strip().GetPage(view().GetTabs()->IndexOf(ViewTabs::kView)));
    }
    void ClickCentre(const wxRect& rect) {
        ClickAt(strip().ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2)));
    }
    // Clicks the tab, first clicking the row's scroll arrows until the whole tab is in view.
    void ClickTab(ViewTabs::Kind kind) {
        const int index = view().GetTabs()->IndexOf(kind);
        ASSERT_GE(index, 0);
        const int row = strip().GetScrollArrowRect(false).IsEmpty()
                            ? strip().GetClientSize().GetWidth()
                            : strip().GetScrollArrowRect(false).GetLeft();
        for (int clicks = 0; clicks < view().GetTabs()->GetCount(); ++clicks) {
            const wxRect item = strip().GetItemRect(index);
            if (item.GetLeft() >= 0 && item.GetRight() < row) break;
            ClickCentre(strip().GetScrollArrowRect(item.GetLeft() >= 0));
        }
        const wxRect item = strip().GetItemRect(index);
        ASSERT_TRUE(item.GetLeft() >= 0 && item.GetRight() < row)
            << "tab " << index << " out of reach";
        ClickCentre(item);
    }
    void Key(int key) {
        mouse.Char(key);
        PageFrame::Settle();
    }
    void ClickRow(MFC_Controls::KvCascadeLB& list, int row) {
        const int height = list.GetItemHeight();
        ClickAt(list.ClientToScreen(
            wxPoint(list.GetClientSize().GetWidth() / 2, row * height + height / 2 + 1)));
    }
    // Opens the section combo from the keyboard and clicks down the cascade to the section:
    // the branch holding it on each level, then its own item.
    void ChooseSection(int item) {
        MFC_Controls::KvCascadeCB& combo = *viewTab().GetSectionCombo();
        combo.SetFocus();
        PageFrame::Settle();
        Key(WXK_DOWN);
        ASSERT_TRUE(combo.GetDroppedState());
        for (int level = 0; level < MFC_Controls::KvCascadeCB::kMaxLevels; ++level) {
            MFC_Controls::KvCascadeLB* list = combo.GetLevel(level);
            ASSERT_NE(list, nullptr) << "level " << level;
            int branch = -1;
            for (int row = 0; row < list->GetCount(); ++row) {
                if (list->LeafIndexOf(row) == item) return ClickRow(*list, row);
                const bool last = row + 1 == list->GetCount();
                if (list->LeafIndexOf(row) < 0 && list->LeafBaseOf(row) <= item &&
                    (last || item < list->LeafBaseOf(row + 1))) {
                    branch = row;
                }
            }
            ASSERT_GE(branch, 0) << "level " << level;
            ClickRow(*list, branch);
        }
    }
};

TEST_F(ViewTabs_, TheSampleShowsTearPagesDirectoriesAndViewWithTheViewTabSelected) {
    ViewTabs& tabs = *view().GetTabs();
    EXPECT_EQ(tabs.GetCount(), 3);
    EXPECT_EQ(tabs.IndexOf(ViewTabs::kTearPages), 0);
    EXPECT_EQ(tabs.IndexOf(ViewTabs::kDirectories), 1);
    EXPECT_EQ(tabs.IndexOf(ViewTabs::kView), 2);
    EXPECT_EQ(tabs.IndexOf(ViewTabs::kReverseSearch), -1);
    EXPECT_EQ(tabs.GetCurSel(), 2);
    EXPECT_EQ(view().GetHistory().GetCurrent().tabIndex, 2);
    EXPECT_TRUE(viewTab().IsShown());
    const wxRect rect = strip().GetRect();
    EXPECT_EQ(rect.GetLeft(), 0);
    EXPECT_EQ(rect.GetWidth(), 252);
    EXPECT_EQ(rect.GetTop(), 65);
    EXPECT_EQ(strip().GetItemRect(1).GetSize(), wxSize(80, 24));
}

TEST_F(ViewTabs_, TheSectionComboListsTheBooksSectionsAndSelectsTheShownOne) {
    MFC_Controls::KvCascadeCB& combo = *viewTab().GetSectionCombo();
    Kv::Book& book = *view().GetCurrentBook();
    ASSERT_EQ(static_cast<std::size_t>(combo.GetCount()), book.GetSectionCount());
    for (int i = 0; i < combo.GetCount(); ++i) {
        EXPECT_EQ(combo.GetLBText(i), book.GetSection(static_cast<std::size_t>(i))->GetName()) << i;
    }
    EXPECT_EQ(combo.GetCurSel(), view().GetHistory().GetCurrent().sectionIndex);
    EXPECT_EQ(combo.GetLBText(combo.GetCurSel()), view().GetSection()->GetName());
}

TEST_F(ViewTabs_, ChoosingEachSectionInTheComboMovesTheViewThere) {
    const int count = viewTab().GetSectionCombo()->GetCount();
    ASSERT_GE(count, 2);
    for (int item = count - 1; item >= 0; --item) {
        ChooseSection(item);
        Kv::Section* expected = dynamic_cast<Kv::Section*>(
            view().GetCurrentBook()->GetSection(static_cast<std::size_t>(item)));
        EXPECT_EQ(view().GetHistory().GetCurrent().sectionIndex, item);
        EXPECT_EQ(view().GetSection(), expected) << item;
        EXPECT_EQ(viewTab().GetSectionCombo()->GetCurSel(), item);
        EXPECT_FALSE(viewTab().GetSectionCombo()->GetDroppedState());
    }
}

TEST_F(ViewTabs_, EachTabKeepsItsOwnViewStateAndGetsItBackWhenClickedAgain) {
    ClickTab(ViewTabs::kDirectories);
    EXPECT_EQ(view().GetTabs()->GetCurSel(), 1);
    EXPECT_FALSE(viewTab().IsShown());
    ClickTab(ViewTabs::kView);
    view().GetPageControl()->SetFocus();
    Key(WXK_F6);
    Key(WXK_F6);
    ASSERT_EQ(view().GetPageIndex(), 2);
    ClickTab(ViewTabs::kTearPages);
    EXPECT_EQ(view().GetHistory().GetCurrent().tabIndex, 0);
    EXPECT_EQ(view().GetTabState(ViewTabs::kView).pageIndex, 2);
    // The Tear Pages tab shows its own page until a tear page is viewed there.
    EXPECT_EQ(view().GetHistory().GetCurrent().displayKind, KvView::kShowsWebPage);
    EXPECT_EQ(std::filesystem::path(view().GetHistory().GetCurrent().text).filename(),
              "tearpage.htm");
    EXPECT_FALSE(view().GetPageControl()->IsShown());
    ClickTab(ViewTabs::kView);
    EXPECT_EQ(view().GetHistory().GetCurrent().tabIndex, 2);
    EXPECT_EQ(view().GetPageIndex(), 2);
    EXPECT_TRUE(viewTab().IsShown());
}

// The Tear Pages tab's own page tells what the program does: pages are torn out with the
// toolbar's Export on the sheet's Brochure page, and the tree's menu, on an item, holds the
// commands the tree offers.
TEST_F(ViewTabs_, TheTearPagesPageNamesTheCommandsTheProgramOffers) {
    ClickTab(ViewTabs::kTearPages);
    ASSERT_EQ(view().GetHistory().GetCurrent().displayKind, KvView::kShowsWebPage);
    const std::filesystem::path shown = view().GetHistory().GetCurrent().text;
    ASSERT_EQ(shown.parent_path().filename() / shown.filename(), "xtr/tearpage.htm");
    // The page as it ships beside the program the build makes next to the sample.
    const std::string text = varolis::testing::ScratchDir::Read(
        std::filesystem::path(VAROLIS_SAMPLE_DIR).parent_path() / "xtr" / "tearpage.htm");
    const std::vector<std::string> commands = {
        UiResources::LoadString(144),          // the toolbar's Export and its sheet
        "Brochure",                            // the sheet's page that makes tear pages
        UiResources::LoadString(146) + "...",  // the item menu: Save As...
        UiResources::LoadString(150),          // Delete
        UiResources::LoadString(151),          // Rename
        UiResources::LoadString(194),          // Duplicate
    };
    for (const std::string& command : commands) {
        EXPECT_NE(text.find(command), std::string::npos) << command;
    }
    EXPECT_EQ(text.find("Right-click the tree"), std::string::npos)
        << "the tree has no menu off its items";
}

TEST_F(ViewTabs_, TheDirectoriesTabHidesThePageAndZoomButtonsAndTheViewTabShowsThem) {
    const std::vector<int> pageButtons = {KvView::kFitPage,      KvView::kFitWidth,
                                          KvView::kZoomIn,       KvView::kZoomOut,
                                          KvView::kPreviousPage, KvView::kNextPage};
    ClickTab(ViewTabs::kDirectories);
    for (int id : pageButtons) EXPECT_FALSE(view().GetButton(id)->IsShown()) << id;
    EXPECT_FALSE(view().GetPageBox()->IsShown());
    EXPECT_TRUE(view().GetButton(KvView::kBack)->IsShown());
    const std::int32_t page = view().GetPageIndex();
    Key(WXK_F6);
    EXPECT_EQ(view().GetPageIndex(), page);
    ClickTab(ViewTabs::kTearPages);
    for (int id : pageButtons) EXPECT_TRUE(view().GetButton(id)->IsShown()) << id;
    ClickTab(ViewTabs::kView);
    for (int id : pageButtons) EXPECT_TRUE(view().GetButton(id)->IsShown()) << id;
    EXPECT_TRUE(view().GetPageBox()->IsShown());
}

TEST_F(ViewTabs_, BackAndForwardCrossSectionsAndTabs) {
    const Kv::Section* first = view().GetSection();
    const int start = view().GetHistory().GetCurrent().sectionIndex;
    const int other = start == 0 ? 1 : 0;
    ChooseSection(other);
    ASSERT_EQ(view().GetHistory().GetCurrent().sectionIndex, other);
    const Kv::Section* second = view().GetSection();
    ASSERT_NE(second, first);
    ClickTab(ViewTabs::kDirectories);
    ASSERT_EQ(view().GetTabs()->GetCurSel(), 1);
    Click(*view().GetButton(KvView::kBack));
    EXPECT_EQ(view().GetTabs()->GetCurSel(), 2);
    EXPECT_EQ(view().GetSection(), second);
    Click(*view().GetButton(KvView::kBack));
    EXPECT_EQ(view().GetSection(), first);
    EXPECT_EQ(viewTab().GetSectionCombo()->GetCurSel(), start);
    Click(*view().GetButton(KvView::kForward));
    EXPECT_EQ(view().GetSection(), second);
    Click(*view().GetButton(KvView::kForward));
    EXPECT_EQ(view().GetTabs()->GetCurSel(), 1);
}

// The index of the first book of the sample with a database; -1 when none.
std::int32_t BookWithDatabase(Kv::Archive& catalogue) {
    for (std::size_t i = 0; i < catalogue.GetBookCount(); ++i) {
        const std::shared_ptr<Kv::BookImages> images = catalogue.GetBook(i)->GetImages();
        if (images && !images->databases.empty()) return static_cast<std::int32_t>(i);
    }
    return -1;
}

TEST_F(ViewTabs_, ABookWithADatabaseGetsTheReverseSearchTabAndLosesItWhenTheViewSwitchesBack) {
    Kv::Archive& catalogue = *view().GetCurrentCatalogue();
    const std::int32_t yellow = view().GetHistory().GetCurrent().bookIndex;
    const std::int32_t white = BookWithDatabase(catalogue);
    ASSERT_GE(white, 0);
    Kv::Book& book = *catalogue.GetBook(static_cast<std::size_t>(white));
    const std::string section = book.GetSection(0)->GetName();
    ASSERT_TRUE(view().OpenBookSection(nullptr, white, section, 0));
    EXPECT_EQ(view().GetCurrentBook(), &book);
    EXPECT_EQ(view().GetTabs()->IndexOf(ViewTabs::kReverseSearch), 3);
    EXPECT_EQ(view().GetTabs()->GetCurSel(), view().GetTabs()->IndexOf(ViewTabs::kView));
    EXPECT_EQ(viewTab().GetSectionCombo()->GetCount(), static_cast<int>(book.GetSectionCount()));
    // Four tabs are wider than the strip: the row scrolls with its arrows and each tab can be
    // clicked, the last one first.
    ASSERT_FALSE(strip().GetScrollArrowRect(true).IsEmpty());
    for (ViewTabs::Kind kind : {ViewTabs::kReverseSearch, ViewTabs::kTearPages,
                                ViewTabs::kDirectories, ViewTabs::kView}) {
        ClickTab(kind);
        const int index = view().GetTabs()->IndexOf(kind);
        EXPECT_EQ(view().GetTabs()->GetCurSel(), index);
        EXPECT_EQ(view().GetHistory().GetCurrent().tabIndex, index);
    }
    EXPECT_EQ(strip().GetFirstShownItem(), 1);
    ClickCentre(strip().GetScrollArrowRect(false));
    ClickCentre(strip().GetScrollArrowRect(false));
    EXPECT_EQ(strip().GetFirstShownItem(), 0);
    ClickCentre(strip().GetScrollArrowRect(true));
    ClickCentre(strip().GetScrollArrowRect(true));
    ClickCentre(strip().GetScrollArrowRect(true));
    EXPECT_EQ(strip().GetFirstShownItem(), 2);
    ASSERT_TRUE(view().OpenBookSection(nullptr, yellow, "Listings", 0));
    EXPECT_EQ(view().GetTabs()->IndexOf(ViewTabs::kReverseSearch), -1);
    EXPECT_EQ(view().GetTabs()->GetCount(), 3);
    Click(*view().GetButton(KvView::kBack));
    EXPECT_TRUE(varolis::testing::PumpUntil([&] { return view().GetCurrentBook() == &book; },
                                            "the view back on the book with the database"));
}

TEST_F(ViewTabs_, ABookThatCannotBeOpenedIsReportedAndTheViewStaysOnWhatItShowed) {
    const Kv::Section* shown = view().GetSection();
    const std::int32_t page = view().GetPageIndex();
    const std::size_t entries = view().GetHistory().GetCount();
    std::string told;
    varolis::testing::ModalAnswers::Instance().ExpectShown([&told](wxDialog& dialog) {
        told = "shown";
        varolis::testing::ModalAnswers::Click(dialog, 1);
    });
    EXPECT_FALSE(view().OpenBookSection(nullptr, 999, "Listings", 0));
    EXPECT_EQ(told, "shown");
    EXPECT_EQ(view().GetSection(), shown);
    EXPECT_EQ(view().GetPageIndex(), page);
    EXPECT_EQ(view().GetHistory().GetCount(), entries);
}

// The white pages' section combo, opened and walked with the mouse: the group "White Pages"
// stands once on the first level and holds its sections, the other groups beside it.
class WhitePagesCombo : public varolis::testing::SampleFrameTest {
protected:
    void SetUp() override {
        frame = varolis::testing::ShowSampleFrame(document, "WHP", "Residential");
        ASSERT_NE(frame, nullptr);
    }
    MFC_Controls::KvCascadeCB& combo() {
        auto& strip = dynamic_cast<MFC_Controls::TabCtrl&>(view().GetTabs()->GetStrip());
        return *dynamic_cast<TabPageForView&>(*strip.GetPage(view().GetTabs()->IndexOf(ViewTabs::kView)))
                    .GetSectionCombo();
    }
    static std::vector<std::string> Texts(const MFC_Controls::KvCascadeLB& list) {
        std::vector<std::string> texts;
        for (int row = 0; row < list.GetCount(); ++row) texts.push_back(list.GetText(row));
        return texts;
    }
};

TEST_F(WhitePagesCombo, TheWhitePagesGroupHoldsItsSectionsOneLevelDown) {
    Click(combo());
    ASSERT_TRUE(combo().GetDroppedState());
    MFC_Controls::KvCascadeLB* top = combo().GetLevel(0);
    ASSERT_NE(top, nullptr);
    // Each item of a level names its group and what it holds ("Group>First;Second<").
    const std::vector<std::string> items = Texts(*top);
    const auto isWhitePages = [](const std::string& item) { return item.starts_with("White Pages>"); };
    ASSERT_EQ(std::count_if(items.begin(), items.end(), isWhitePages), 1)
        << "the groups are closed where they end: " << ::testing::PrintToString(items);
    const int row = static_cast<int>(std::find_if(items.begin(), items.end(), isWhitePages) -
                                     items.begin());
    EXPECT_LT(top->LeafIndexOf(row), 0) << "a group";
    const int height = top->GetItemHeight();
    ClickAt(top->ClientToScreen(
        wxPoint(top->GetClientSize().GetWidth() / 2, row * height + height / 2 + 1)));
    MFC_Controls::KvCascadeLB* inside = combo().GetLevel(1);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->GetCount(), 3) << ::testing::PrintToString(Texts(*inside));
    EXPECT_FALSE(inside->HasBranches()) << "no group in the group";
    varolis::testing::SaveForInspection(varolis::testing::GrabScreen(frame->GetScreenRect()),
                                        "white-pages-combo");
    mouse.Char(WXK_ESCAPE);
    PageFrame::Settle();
}

// The tab strip's top on the sample's yellow pages as the resource module's strings place it:
// under the logo; at the top of the view with the logo switched off (string 295); a tab row
// higher with a single tab (the Tear Pages and Directories tabs switched off by strings 271 and
// 254) unless string 294 keeps the single tab's look (the program's own table says "YES").
TEST(TabStripPlace, TheStripTakesTheLogosPlaceAndASingleTabGivesUpItsRow) {
    const struct {
        const char* strings;
        int tabs;
        int top;
    } cases[] = {
        {"", 3, 65},
        {"295\tNO\n", 3, 0},
        {"271\tOFF\n254\tNO\n294\tNO\n", 1, 35},
        {"271\tOFF\n254\tNO\n294\tYES\n", 1, 65},
        {"295\tNO\n271\tOFF\n254\tNO\n294\tNO\n", 1, 0},
    };
    for (const auto& c : cases) {
        const varolis::testing::ResourceOverride strings(
            varolis::testing::ResourceOverride::Strings{c.strings});
        std::unique_ptr<KvDoc> document;
        KvFrame* frame =
            varolis::testing::ShowSampleFrame(document, "yel", "Yellow Pages", wxSize(1024, 768));
        ASSERT_NE(frame, nullptr) << c.strings;
        KvView& view = *frame->GetView();
        ASSERT_NE(view.GetTabs(), nullptr);
        EXPECT_EQ(view.GetTabs()->GetCount(), c.tabs) << c.strings;
        const wxWindow& strip = view.GetTabs()->GetStrip();
        EXPECT_TRUE(strip.IsShownOnScreen()) << c.strings;
        EXPECT_EQ(strip.GetScreenPosition().y - view.GetScreenPosition().y, c.top) << c.strings;
        frame->Destroy();
        PageFrame::Settle();
    }
}

}  // namespace
