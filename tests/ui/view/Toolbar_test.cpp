// The main view's toolbar on the sample catalogue: the buttons each tab shows, their bitmaps and
// tooltips, the row they stand in, the right-aligned group at the window's edge, and the
// title-view and tabs-pane buttons clicked with the mouse.
#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <map>
#include <vector>

#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/app/KvView.h"
#include "ui/controls/BannerWnd.h"
#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/KvViewCtrl.h"
#include "ui/controls/PdfCtrl.h"
#include "ui/controls/SkinButtonCtrl.h"
#include "ui/tabs/TabCtrl.h"

namespace {

using page_testing::PageFrame;

class Toolbar : public varolis::testing::YellowPagesFrame {
protected:
    MFC_Controls::TabCtrl& strip() {
        return dynamic_cast<MFC_Controls::TabCtrl&>(view().GetTabs()->GetStrip());
    }
    void ClickTab(ViewTabs::Kind kind) {
        const wxRect item = strip().GetItemRect(view().GetTabs()->IndexOf(kind));
        ClickAt(strip().ClientToScreen(wxPoint(item.x + item.width / 2, item.y + item.height / 2)));
    }
    bool Shown(int id) { return view().GetButton(id)->IsShown(); }
    // The ids of the toolbar buttons shown, left to right.
    std::vector<int> ShownRow() {
        std::map<int, int> byX;
        for (int id : kEveryButton) {
            if (Shown(id) && id != KvView::kLogo) byX[view().GetButton(id)->GetPosition().x] = id;
        }
        std::vector<int> row;
        for (const auto& [x, id] : byX) row.push_back(id);
        return row;
    }

    static constexpr int kEveryButton[] = {
        KvView::kLogo, KvView::kBack, KvView::kForward, KvView::kOptions,
        KvView::kSpacerAfterHistory, KvView::kFacing, KvView::kSpacerAfterFacing,
        KvView::kFitPage, KvView::kFitWidth, KvView::kOptimal, KvView::kZoomIn,
        KvView::kZoomOut, KvView::kSpacerAfterZoom, KvView::kPreviousPage, KvView::kPageBand,
        KvView::kNextPage, KvView::kSpacerBeforePages, KvView::kCommentKind0,
        KvView::kCommentKind1, KvView::kCommentKind2, KvView::kTabsPane, KvView::kPrint,
        KvView::kSpacerBeforeExport, KvView::kPageExport, KvView::kListingExport,
        KvView::kViewMenu, KvView::kRowCount, KvView::kSelectedCount,
        KvView::kSpacerBeforeNotes, KvView::kSpacerAfterNotes, KvView::kAddNote,
        KvView::kAddHighlight, KvView::kCart, KvView::kHelp, KvView::kClose,
        KvView::kTitleViewButton};
};

TEST_F(Toolbar, EachTabShowsItsButtonsInOneRowLeftToRight) {
    using V = KvView;
    // The sample's strings: notes off, highlights on, optimal off, the small skin.
    const std::vector<int> viewRow = {
        V::kBack, V::kForward, V::kOptions, V::kSpacerAfterHistory, V::kFacing,
        V::kSpacerAfterFacing, V::kFitPage, V::kFitWidth, V::kZoomIn, V::kZoomOut,
        V::kSpacerAfterZoom, V::kTabsPane, V::kTitleViewButton, V::kPrint,
        V::kSpacerBeforeExport, V::kPageExport, V::kSpacerBeforePages, V::kPreviousPage,
        V::kPageBand, V::kNextPage, V::kSpacerBeforeNotes, V::kAddHighlight,
        V::kSpacerAfterNotes, V::kHelp, V::kClose};
    EXPECT_EQ(ShownRow(), viewRow);
    ClickTab(ViewTabs::kDirectories);
    EXPECT_EQ(ShownRow(), (std::vector<int>{V::kBack, V::kForward, V::kOptions, V::kHelp, V::kClose}));
    EXPECT_FALSE(view().GetPageBox()->IsShown());
    ClickTab(ViewTabs::kTearPages);
    const std::vector<int> tearRow = {
        V::kBack, V::kForward, V::kOptions, V::kSpacerAfterHistory, V::kFacing,
        V::kSpacerAfterFacing, V::kFitPage, V::kFitWidth, V::kZoomIn, V::kZoomOut,
        V::kSpacerAfterZoom, V::kTabsPane, V::kPrint, V::kSpacerBeforePages,
        V::kPreviousPage, V::kPageBand, V::kNextPage, V::kHelp, V::kClose};
    EXPECT_EQ(ShownRow(), tearRow);
    ClickTab(ViewTabs::kView);
    EXPECT_EQ(ShownRow(), viewRow);
}

TEST_F(Toolbar, ButtonsAbutInTheRowUnderTheLogoAndTheRightGroupEndsSixPixelsFromTheEdge) {
    const wxRect logo = view().GetButton(KvView::kLogo)->GetRect();
    EXPECT_EQ(logo.GetPosition(), wxPoint(0, 0));
    const std::vector<int> row = ShownRow();
    int x = logo.GetWidth();
    for (int id : row) {
        if (id == KvView::kHelp) break;
        const wxRect rect = view().GetButton(id)->GetRect();
        EXPECT_EQ(rect.x, x) << id;
        EXPECT_EQ(rect.y, (logo.GetHeight() - 21) / 2) << id;
        EXPECT_EQ(rect.GetSize(), view().GetButton(id)->GetBitmapSize()) << id;
        x = rect.GetRight() + 1;
    }
    const wxRect close = view().GetButton(KvView::kClose)->GetRect();
    const wxRect help = view().GetButton(KvView::kHelp)->GetRect();
    EXPECT_EQ(close.GetRight() + 1, 1024 - 6);
    EXPECT_EQ(help.GetRight() + 1, close.GetLeft());
    const wxRect box = view().GetPageBox()->GetRect();
    EXPECT_GT(box.GetLeft(), view().GetButton(KvView::kPreviousPage)->GetRect().GetRight());
    EXPECT_LT(box.GetRight(), view().GetButton(KvView::kNextPage)->GetRect().GetLeft());
}

TEST_F(Toolbar, TheRightGroupStopsAtItsMinimumEdgeOnNarrowWindows) {
    struct Case {
        int width;
        ViewTabs::Kind tab;
        int closeRight;
    };
    // Tear Pages is the first tab: its minimum edge is 786, every other tab's 926.
    for (const Case& c : {Case{900, ViewTabs::kView, 926}, Case{926, ViewTabs::kView, 920},
                          Case{700, ViewTabs::kTearPages, 786},
                          Case{786, ViewTabs::kTearPages, 780}}) {
        ClickTab(c.tab);
        // The frame keeps a minimum size; the view is laid out for the narrower client size.
        view().Layout(c.width, 768);
        EXPECT_EQ(view().GetButton(KvView::kClose)->GetRect().GetRight() + 1, c.closeRight)
            << c.width;
    }
}

TEST_F(Toolbar, ButtonsCarryTheirTooltipsAndSkinBitmaps) {
    struct Case {
        int id;
        const char* tooltip;
    };
    for (const Case& c : {Case{KvView::kBack, "Move back through view history"},
                          Case{KvView::kFacing, "Toggle facing page view on/off"},
                          Case{KvView::kTabsPane, "Show or hide the tabs pane."},
                          Case{KvView::kPrint, "Print the current view"},
                          Case{KvView::kHelp, "Help"}, Case{KvView::kClose, "Close the program"},
                          Case{KvView::kTitleViewButton, "Toggle magnification window."}}) {
        MFC_Controls::SkinButtonCtrl& button = *view().GetButton(c.id);
        EXPECT_EQ(button.GetLabel().utf8_string(), c.tooltip) << c.id;
        ASSERT_NE(button.GetToolTip(), nullptr) << c.id;
        EXPECT_EQ(button.GetToolTip()->GetTip().utf8_string(), c.tooltip) << c.id;
        EXPECT_EQ(button.GetBitmapSize(), wxSize(26, 21)) << c.id;
    }
    // The cart link is "NONE": the cart button is never shown.
    EXPECT_FALSE(Shown(KvView::kCart));
}

TEST_F(Toolbar, TheTitleViewButtonMagnifiesTheWordAtTheCaretAndHidesItAgain) {
    MFC_Controls::KvViewCtrl& title = *view().GetTitleView();
    EXPECT_FALSE(title.IsShown()) << "the magnifier starts off";
    Click(*view().GetButton(KvView::kNextPage));
    ASSERT_GE(view().GetPageIndex(), 0);
    const int top = view().GetPageArea().GetTop();
    Click(*view().GetButton(KvView::kTitleViewButton));
    // Clicks down the page until one lands on a word (a click on a link may turn the page).
    const wxRect page = view().GetPageControl()->GetScreenRect();
    for (int step = 1; step < 32 && title.GetText().empty(); ++step) {
        ClickAt(wxPoint(page.GetLeft() + page.GetWidth() * (1 + step % 3) / 5,
                        page.GetTop() + page.GetHeight() * step / 32));
    }
    ASSERT_FALSE(title.GetText().empty());
    EXPECT_EQ(title.GetText().front(), ' ');
    std::string word;
    view().GetPageControl()->GetCaretWordText(word);
    EXPECT_EQ(title.GetText(), " " + word);
    EXPECT_TRUE(title.IsShown());
    EXPECT_GT(view().GetPageArea().GetTop(), top);
    Click(*view().GetButton(KvView::kTitleViewButton));
    EXPECT_FALSE(title.IsShown());
    EXPECT_EQ(view().GetPageArea().GetTop(), top);
}

TEST_F(Toolbar, HelpShowsTheProgramsHelpPageInTheViewAndBackReturnsToThePage) {
    const std::int32_t page = view().GetPageIndex();
    Click(*view().GetButton(KvView::kHelp));
    ASSERT_NE(view().GetWebControl(), nullptr);
    EXPECT_TRUE(view().GetWebControl()->IsShown());
    const std::string shown = view().GetHistory().GetCurrent().text;
    EXPECT_EQ(shown, (std::filesystem::path(KvApp::Get().GetProgramFolder()) / "help" / "index.htm").string());
    EXPECT_EQ(view().GetHistory().GetCurrent().displayKind, KvView::kShowsWebPage);
    Click(*view().GetButton(KvView::kBack));
    EXPECT_EQ(view().GetHistory().GetCurrent().displayKind, KvView::kShowsPage);
    EXPECT_EQ(view().GetPageIndex(), page);
}

TEST(TitleText, DashesFoldIntoOne) {
    EXPECT_EQ(KvView::CleanHeadingText(" PLUMBERS -- HEATING"), " PLUMBERS- HEATING");
    EXPECT_EQ(KvView::CleanHeadingText("A - B"), "A- B");
    EXPECT_EQ(KvView::CleanHeadingText("A ---B"), "A-B");
    EXPECT_EQ(KvView::CleanHeadingText("PLAIN"), "PLAIN");
}

TEST_F(Toolbar, TheTabsPaneButtonFoldsTheTabStripAwayAndBack) {
    const int left = view().GetPageArea().GetLeft();
    Click(*view().GetButton(KvView::kTabsPane));
    EXPECT_TRUE(view().IsTabsPaneHidden());
    EXPECT_EQ(strip().GetSize().GetWidth(), 0);
    EXPECT_FALSE(view().GetBannerStrip()->IsShown());
    // The page frame starts 8 pixels left of the strip's edge; the page area 10 further in.
    EXPECT_EQ(view().GetPageArea().GetLeft(), -8 + 10);
    Click(*view().GetButton(KvView::kTabsPane));
    EXPECT_EQ(strip().GetSize().GetWidth(), 252);
    EXPECT_TRUE(view().GetBannerStrip()->IsShown());
    EXPECT_EQ(view().GetPageArea().GetLeft(), left);
}

}  // namespace
