// The main view's toolbar on the sample catalogue: the buttons each tab shows, their bitmaps and
// tooltips, the row they stand in, the right-aligned group at the window's edge, and the
// title-view and tabs-pane buttons clicked with the mouse, the page shown whole where the tabs
// pane stood.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "platform/shell/OpenLink.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ResourceOverride.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/KvViewCtrl.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/BannerWnd.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/dialogs/KvOptions.h"
#include "ui/dialogs/KvSkinDlg.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/view/KvView.h"

namespace {

using page_testing::PageFrame;

// Base fixture of the frame tests below. Its helpers read the live windows on each call and keep
// nothing between calls, so a derived fixture or a test may replace the frame and go on using
// them.
class Toolbar : public varolis::testing::YellowPagesFrame {
protected:
    MFC_Controls::TabCtrl& strip() {
        // The cast is to a reference, so a strip of another type throws std::bad_cast here instead
        // of handing a null pointer to the caller.
        return dynamic_cast<MFC_Controls::TabCtrl&>(view().GetTabs()->GetStrip());
    }
    void ClickTab(ViewTabs::Kind kind) {
        // The item's rectangle is taken as it stands, with no scrolling of the row first, so the
        // tab has to be in view already. IndexOf gives -1 for a tab the book does not have, and
        // nothing here checks for that: pass only kinds that are present.
        const wxRect item = strip().GetItemRect(view().GetTabs()->IndexOf(kind));
        ClickAt(strip().ClientToScreen(wxPoint(item.x + item.width / 2, item.y + item.height / 2)));
    }
    // Asks for the button's own shown flag, not whether its parents are on the screen too; tests
    // that need the latter call IsShownOnScreen.
    bool Shown(int id) { return view().GetButton(id)->IsShown(); }
    // The ids of the toolbar buttons shown, left to right.
    std::vector<int> ShownRow() {
        // Keyed by the x position, so walking the map gives the buttons from left to right. Two
        // shown buttons at the same x share one entry and the one later in kEveryButton wins, so
        // an overlap turns up as an id absent from the row.
        std::map<int, int> byX;
        for (int id : kEveryButton) {
            // The logo is left out because the row proper begins at its right edge.
            if (Shown(id) && id != KvView::kLogo) byX[view().GetButton(id)->GetPosition().x] = id;
        }
        std::vector<int> row;
        for (const auto& [x, id] : byX) row.push_back(id);
        return row;
    }

    // ShownRow looks at no ids but these, so a new toolbar button has to be added here before the
    // row tests can notice it. The order matters only when two shown buttons have the same x.
    static constexpr int kEveryButton[] = {KvView::kLogo,
                                           KvView::kBack,
                                           KvView::kForward,
                                           KvView::kOptions,
                                           KvView::kSpacerAfterHistory,
                                           KvView::kFacing,
                                           KvView::kSpacerAfterFacing,
                                           KvView::kFitPage,
                                           KvView::kFitWidth,
                                           KvView::kOptimal,
                                           KvView::kZoomIn,
                                           KvView::kZoomOut,
                                           KvView::kSpacerAfterZoom,
                                           KvView::kPreviousPage,
                                           KvView::kPageBand,
                                           KvView::kNextPage,
                                           KvView::kSpacerBeforePages,
                                           KvView::kCommentKind0,
                                           KvView::kCommentKind1,
                                           KvView::kCommentKind2,
                                           KvView::kTabsPane,
                                           KvView::kPrint,
                                           KvView::kSpacerBeforeExport,
                                           KvView::kPageExport,
                                           KvView::kListingExport,
                                           KvView::kViewMenu,
                                           KvView::kRowCount,
                                           KvView::kSelectedCount,
                                           KvView::kSpacerBeforeNotes,
                                           KvView::kSpacerAfterNotes,
                                           KvView::kAddNote,
                                           KvView::kAddHighlight,
                                           KvView::kCart,
                                           KvView::kHelp,
                                           KvView::kClose,
                                           KvView::kTitleViewButton};
};

// The View tab's row under the program's own strings: notes, highlights and the optimal size
// off, the small skin.
const std::vector<int> kViewRow = {KvView::kBack,
                                   KvView::kForward,
                                   KvView::kOptions,
                                   KvView::kSpacerAfterHistory,
                                   KvView::kFacing,
                                   KvView::kSpacerAfterFacing,
                                   KvView::kFitPage,
                                   KvView::kFitWidth,
                                   KvView::kZoomIn,
                                   KvView::kZoomOut,
                                   KvView::kSpacerAfterZoom,
                                   KvView::kTabsPane,
                                   KvView::kTitleViewButton,
                                   KvView::kPrint,
                                   KvView::kSpacerBeforeExport,
                                   KvView::kPageExport,
                                   KvView::kSpacerBeforePages,
                                   KvView::kPreviousPage,
                                   KvView::kPageBand,
                                   KvView::kNextPage,
                                   KvView::kHelp,
                                   KvView::kClose};

// The View row is compared both before and after the other tabs are visited, so a button that one
// of them hides and the way back does not restore makes the last comparison fail.
TEST_F(Toolbar, EachTabShowsItsButtonsInOneRowLeftToRight) {
    using V = KvView;
    EXPECT_EQ(ShownRow(), kViewRow);
    ClickTab(ViewTabs::kDirectories);
    EXPECT_EQ(ShownRow(),
              (std::vector<int>{V::kBack, V::kForward, V::kOptions, V::kHelp, V::kClose}));
    EXPECT_FALSE(view().GetPageBox()->IsShown());
    ClickTab(ViewTabs::kTearPages);
    // The View tab's row less three entries: the title-view button, the page export button and the
    // spacer ahead of it.
    const std::vector<int> tearRow = {V::kBack,
                                      V::kForward,
                                      V::kOptions,
                                      V::kSpacerAfterHistory,
                                      V::kFacing,
                                      V::kSpacerAfterFacing,
                                      V::kFitPage,
                                      V::kFitWidth,
                                      V::kZoomIn,
                                      V::kZoomOut,
                                      V::kSpacerAfterZoom,
                                      V::kTabsPane,
                                      V::kPrint,
                                      V::kSpacerBeforePages,
                                      V::kPreviousPage,
                                      V::kPageBand,
                                      V::kNextPage,
                                      V::kHelp,
                                      V::kClose};
    EXPECT_EQ(ShownRow(), tearRow);
    ClickTab(ViewTabs::kView);
    EXPECT_EQ(ShownRow(), kViewRow);
}

// The frame started under the sample publisher's resource module, which turns notes and
// highlights on.
class SamplePublisherToolbar : public Toolbar {
protected:
    // The override has to stand before the frame is made, so that the toolbar is built from the
    // sample module's strings.
    void SetUp() override {
        sample_ = std::make_unique<varolis::testing::ResourceOverride>(
            varolis::testing::ResourceOverride::SampleFolder());
        Toolbar::SetUp();
    }
    // The reverse of SetUp: the frame goes first, while the strings it was started with still
    // stand, and then the override.
    void TearDown() override {
        Toolbar::TearDown();
        sample_.reset();
    }

private:
    // Held by pointer so that SetUp and TearDown decide when the override begins and ends, rather
    // than the fixture's constructor and destructor.
    std::unique_ptr<varolis::testing::ResourceOverride> sample_;
};

TEST_F(SamplePublisherToolbar, TheSampleTurnsTheNoteAndHighlightButtonsOnBetweenTwoSpacers) {
    std::vector<int> row = kViewRow;
    // The iterator is checked before use, since stepping past end() is undefined. The four ids go
    // in at next + 1, which puts them between kNextPage and kHelp; the insertion may invalidate
    // the iterator, and it is not used again.
    const auto next = std::find(row.begin(), row.end(), KvView::kNextPage);
    ASSERT_NE(next, row.end());
    row.insert(next + 1, {KvView::kSpacerBeforeNotes, KvView::kAddNote, KvView::kAddHighlight,
                          KvView::kSpacerAfterNotes});
    EXPECT_EQ(ShownRow(), row);
}

// What a click on the logo hands to the desktop, caught by the shell layer's launcher.
class Launched {
public:
    Launched() {
        platform::shell::SetLauncher([this](const std::vector<std::string>& arguments) {
            calls.push_back(arguments);
            return true;
        });
    }
    // Replaces the launcher by an empty one, so that no later call reaches the vector of a
    // destroyed object.
    ~Launched() { platform::shell::SetLauncher({}); }
    // One entry for each launch, holding its arguments in order: the program's name first, then
    // what it is to open.
    std::vector<std::vector<std::string>> calls;
};

TEST_F(SamplePublisherToolbar, TheLogoOpensThePublishersPageUnderAHand) {
    Launched launched;
    wxWindow& logo = *view().GetButton(KvView::kLogo);
    ASSERT_TRUE(logo.IsShownOnScreen());
    // IsOk tells that the logo has a cursor of its own set, not which shape it is; the logo
    // without a link, tested further down, has none.
    EXPECT_TRUE(logo.GetCursor().IsOk()) << "the hand over a logo with a link";
    Click(logo);
    // Both sizes are asserted before the elements are read, because indexing an empty vector is
    // undefined. The count of one also shows that a single click launches once.
    ASSERT_EQ(launched.calls.size(), 1u);
    ASSERT_EQ(launched.calls[0].size(), 2u);
    EXPECT_EQ(launched.calls[0][0], "xdg-open");
    EXPECT_NE(launched.calls[0][1].find("www.harbourcity.example/directories/"), std::string::npos)
        << launched.calls[0][1];
}

// The counterpart without the sample module: the same click on the same button, but no cursor is
// set and the launcher is not called.
TEST_F(Toolbar, TheLogoOfTheProgramsOwnTableOpensNothing) {
    Launched launched;
    wxWindow& logo = *view().GetButton(KvView::kLogo);
    ASSERT_TRUE(logo.IsShownOnScreen());
    EXPECT_FALSE(logo.GetCursor().IsOk());
    Click(logo);
    EXPECT_TRUE(launched.calls.empty());
}

TEST_F(Toolbar, ButtonsAbutInTheRowUnderTheLogoAndTheRightGroupEndsSixPixelsFromTheEdge) {
    const wxRect logo = view().GetButton(KvView::kLogo)->GetRect();
    EXPECT_EQ(logo.GetPosition(), wxPoint(0, 0));
    const std::vector<int> row = ShownRow();
    // The logo stands at x 0, so its width is the x where the first button has to start.
    int x = logo.GetWidth();
    for (int id : row) {
        // Help opens the right-hand group, which is placed from the window's edge and not from the
        // button before it, so the abutting check ends here.
        if (id == KvView::kHelp) break;
        const wxRect rect = view().GetButton(id)->GetRect();
        EXPECT_EQ(rect.x, x) << id;
        // Buttons 21 pixels high are centred on the logo's height with integer division: a logo 60
        // high would put them at (60 - 21) / 2 = 19.
        EXPECT_EQ(rect.y, (logo.GetHeight() - 21) / 2) << id;
        EXPECT_EQ(rect.GetSize(), view().GetButton(id)->GetBitmapSize()) << id;
        // GetRight is the last column inside the rectangle, hence the + 1: a button at x 100 and
        // 26 wide ends at column 125, and the next one starts at 126.
        x = rect.GetRight() + 1;
    }
    const wxRect close = view().GetButton(KvView::kClose)->GetRect();
    const wxRect help = view().GetButton(KvView::kHelp)->GetRect();
    // With the + 1 this is the first column past the button: 1018 in a view 1024 wide, which
    // leaves six columns free.
    EXPECT_EQ(close.GetRight() + 1, 1024 - 6);
    EXPECT_EQ(help.GetRight() + 1, close.GetLeft());
    // The page box is not one of the ids in the row, so it is checked against its neighbours: it
    // has to lie strictly between the previous and next page buttons without touching either.
    const wxRect box = view().GetPageBox()->GetRect();
    EXPECT_GT(box.GetLeft(), view().GetButton(KvView::kPreviousPage)->GetRect().GetRight());
    EXPECT_LT(box.GetRight(), view().GetButton(KvView::kNextPage)->GetRect().GetLeft());
}

// The minimum is compared with the window's width, not with the width less six. At 900 the edge is
// held at 926, but at 926 the usual rule applies again and gives 926 - 6 = 920. Taking the larger
// of 926 and width - 6 would give 926 there and fail the second case; 786 and 780 test the same
// step on the Tear Pages tab.
TEST_F(Toolbar, TheRightGroupStopsAtItsMinimumEdgeOnNarrowWindows) {
    struct Case {
        int width;
        ViewTabs::Kind tab;
        int closeRight;
    };
    // Tear Pages is the first tab: its minimum edge is 786, every other tab's 926.
    for (const Case& c :
         {Case{900, ViewTabs::kView, 926}, Case{926, ViewTabs::kView, 920},
          Case{700, ViewTabs::kTearPages, 786}, Case{786, ViewTabs::kTearPages, 780}}) {
        // The tab is selected before the layout call, since the minimum edge depends on the
        // selected tab.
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
        // The button carries the same text twice, as its label and as its tooltip, and both have
        // to match.
        EXPECT_EQ(button.GetLabel().utf8_string(), c.tooltip) << c.id;
        // GetToolTip returns null for a window without a tooltip, so this has to stop the test
        // before the next line dereferences it.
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
    // Measured before the magnifier is switched on, as the height to which the page area has to
    // return at the end.
    const int top = view().GetPageArea().GetTop();
    Click(*view().GetButton(KvView::kTitleViewButton));
    // Clicks down the page until one lands on a word (a click on a link may turn the page).
    const wxRect page = view().GetPageControl()->GetScreenRect();
    // At most 31 clicks, each a 32nd of the page lower, with the column changing so that a margin
    // or a gap between columns is not hit every time: step 1 clicks at 2/5 of the width, step 2 at
    // 3/5, step 3 at 1/5. The products are formed before the division, as step / 32 alone would be
    // 0.
    for (int step = 1; step < 32 && title.GetText().empty(); ++step) {
        ClickAt(wxPoint(page.GetLeft() + page.GetWidth() * (1 + step % 3) / 5,
                        page.GetTop() + page.GetHeight() * step / 32));
    }
    // Fails here when none of the clicks found a word; front() on an empty string would be
    // undefined.
    ASSERT_FALSE(title.GetText().empty());
    EXPECT_EQ(title.GetText().front(), ' ');
    std::string word;
    view().GetPageControl()->GetCaretWordText(word);
    // The magnifier's text is the page control's own word at the caret with one blank in front.
    EXPECT_EQ(title.GetText(), " " + word);
    EXPECT_TRUE(title.IsShown());
    // The shown magnifier takes its room from the page area, whose top moves down; once it is
    // hidden again the top has to be exactly the old one.
    EXPECT_GT(view().GetPageArea().GetTop(), top);
    Click(*view().GetButton(KvView::kTitleViewButton));
    EXPECT_FALSE(title.IsShown());
    EXPECT_EQ(view().GetPageArea().GetTop(), top);
}

// The title-view button stands only over pages with text at the caret: a PDF section's comes
// through its text layer, which the Quick Reference's interactivity switched off leaves off;
// page-description pages always have their listing text.
TEST_F(Toolbar, TheTitleViewButtonShowsOnlyForASectionWithTextAtTheCaret) {
    // Each row is a book, the section asked for, the name of the section the view then has to
    // show, and whether the title-view button stands there.
    const struct {
        const char* book;
        const char* section;
        const char* shownSection;
        bool shown;
    } cases[] = {
        {"yel", "Yellow Pages", "Listings", true},
        {"yel", "Quick Reference", "Quick Reference", false},
        {"KVF", "Residence", "Residence", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        // Called by hand to end the frame made by SetUp or by the case before, so that two frames
        // do not stand at once. The last case's frame is left to the TearDown that gtest itself
        // calls.
        TearDown();
        frame = varolis::testing::ShowSampleFrame(document, c.book, c.section, wxSize(1024, 768));
        ASSERT_NE(frame, nullptr);
        // Without this a view that landed on another section could give the expected button state
        // for the wrong reason.
        ASSERT_EQ(view().GetSection()->GetName(), c.shownSection);
        EXPECT_EQ(view().GetButton(KvView::kTitleViewButton)->IsShownOnScreen(), c.shown);
        // A control for the line above: with the tabs pane button on the screen, a missing
        // title-view button cannot be explained by the whole toolbar being hidden.
        EXPECT_TRUE(view().GetButton(KvView::kTabsPane)->IsShownOnScreen())
            << "the buttons beside it shown";
    }
}

TEST_F(Toolbar, HelpShowsTheProgramsHelpPageInTheViewAndBackReturnsToThePage) {
    const std::int32_t page = view().GetPageIndex();
    Click(*view().GetButton(KvView::kHelp));
    ASSERT_NE(view().GetWebControl(), nullptr);
    EXPECT_TRUE(view().GetWebControl()->IsShown());
    // For a web page the history entry's text holds the path of the page shown, so it can be
    // compared with the help page's path in the program folder.
    const std::string shown = view().GetHistory().GetCurrent().text;
    EXPECT_EQ(
        shown,
        (std::filesystem::path(KvApp::Get().GetProgramFolder()) / "help" / "index.htm").string());
    EXPECT_EQ(view().GetHistory().GetCurrent().displayKind, KvView::kShowsWebPage);
    // Help is entered in the view's history like any other move, which is why one step back
    // restores both the display kind and the page index noted at the start.
    Click(*view().GetButton(KvView::kBack));
    EXPECT_EQ(view().GetHistory().GetCurrent().displayKind, KvView::kShowsPage);
    EXPECT_EQ(view().GetPageIndex(), page);
}

TEST_F(Toolbar, CtrlTabSelectsTheNextTabAndAfterTheLastTheFirst) {
    view().GetPageControl()->SetFocus();
    PageFrame::Settle();
    const int count = view().GetTabs()->GetCount();
    ASSERT_GT(count, 1);
    const int before = strip().GetCurSel();
    // As many presses as there are tabs, so the selection passes the wrap from the last to the
    // first and ends where it began. With three tabs and the third selected, the indexes are 0, 1
    // and 2.
    for (int step = 1; step <= count; ++step) {
        // The keys go to the tab strip: a web page shown on a tab keeps the keys it has the
        // focus for.
        strip().SetFocus();
        PageFrame::Settle();
        mouse.Char(WXK_TAB, wxMOD_CONTROL);
        PageFrame::Settle();
        EXPECT_EQ(strip().GetCurSel(), (before + step) % count) << "after " << step << " presses";
    }
}

// The key is pressed with the focus on the page control, so it has to get from there to the
// command that the Help button runs, with the same page as the result.
TEST_F(Toolbar, F1ShowsTheHelpPage) {
    view().GetPageControl()->SetFocus();
    PageFrame::Settle();
    mouse.Char(WXK_F1);
    PageFrame::Settle();
    EXPECT_EQ(
        view().GetHistory().GetCurrent().text,
        (std::filesystem::path(KvApp::Get().GetProgramFolder()) / "help" / "index.htm").string());
}

// A run of dashes becomes a single dash and loses the blank in front of it, while a blank behind
// it stays: " -- " turns into "- ", and " ---B" into "-B". The blank at the start of the first
// heading is kept, as no dash follows it. The function is static, so no frame is needed.
TEST(TitleText, DashesFoldIntoOne) {
    EXPECT_EQ(KvView::CleanHeadingText(" PLUMBERS -- HEATING"), " PLUMBERS- HEATING");
    EXPECT_EQ(KvView::CleanHeadingText("A - B"), "A- B");
    EXPECT_EQ(KvView::CleanHeadingText("A ---B"), "A-B");
    EXPECT_EQ(KvView::CleanHeadingText("PLAIN"), "PLAIN");
}

// The button as painted shows the bitmap's picture; waits (at most five seconds) for the
// mouse's leaving to end a hover look.
bool ShowsBitmap(MFC_Controls::SkinButtonCtrl& button, int bitmap) {
    const wxImage expected = UiResources::LoadBitmap(bitmap).ConvertToImage();
    // A bitmap that cannot be loaded fails at once instead of using up the whole wait.
    if (!expected.IsOk()) return false;
    // Takes a new picture of the button on each call, since its look changes while the loop below
    // waits.
    const auto shows = [&] {
        // GetSubImage needs a rectangle that lies inside the image, so a picture smaller than the
        // bitmap is refused before the cut.
        const wxImage shown = button.GetPicture();
        if (!shown.IsOk() || shown.GetWidth() < expected.GetWidth() ||
            shown.GetHeight() < expected.GetHeight())
            return false;
        // The button may be larger than its bitmap, so just the upper left part of the bitmap's
        // size is compared, and there a single differing pixel means no match.
        const wxImage part = shown.GetSubImage(wxRect(wxPoint(0, 0), expected.GetSize()));
        return varolis::testing::ComparePictures(part, expected).differingFraction == 0;
    };
    // A clicked button keeps the focus and draws its focus look: the focus goes to the page.
    if (button.HasFocus())
        wxGetTopLevelParent(&button)->FindWindow(KvView::kPdfControl)->SetFocus();
    const wxLongLong deadline = wxGetLocalTimeMillis() + 5000;
    // The look is tested before the clock, so a button that already matches returns without a
    // wait. When time runs out, the last picture is saved under the number it should have matched,
    // such as "button-not-176".
    while (!shows()) {
        if (wxGetLocalTimeMillis() > deadline) {
            varolis::testing::SaveForInspection(button.GetPicture(),
                                                "button-not-" + std::to_string(bitmap));
            return false;
        }
        // Lets the pending events run between two looks; without it the leave, focus and paint
        // events that change the button would not be handled.
        PageFrame::Settle();
    }
    return true;
}

// Each button has two looks, given by bitmap number: fit width 176 active and 146 normal, fit page
// 175 and 144, facing 203 and 398. Fit page and fit width exclude each other, so choosing one has
// to release the other.
TEST_F(Toolbar, TheZoomAndFacingButtonsStayPressedInWhileTheirModeIsOn) {
    MFC_Controls::SkinButtonCtrl& fitPage = *view().GetButton(KvView::kFitPage);
    MFC_Controls::SkinButtonCtrl& fitWidth = *view().GetButton(KvView::kFitWidth);
    MFC_Controls::SkinButtonCtrl& facing = *view().GetButton(KvView::kFacing);
    // A point well inside the frame and away from the toolbar. The mouse goes there after each
    // click, because a button under the pointer draws its hover look and would match neither
    // bitmap.
    const wxPoint away = frame->GetScreenPosition() + wxPoint(600, 500);
    Click(*view().GetButton(KvView::kNextPage));
    Click(fitWidth);
    mouse.MouseMove(away);
    EXPECT_TRUE(ShowsBitmap(fitWidth, 176)) << "fit width shows its active look";
    EXPECT_TRUE(ShowsBitmap(fitPage, 144)) << "fit page shows its normal look";
    Click(fitPage);
    mouse.MouseMove(away);
    EXPECT_TRUE(ShowsBitmap(fitPage, 175));
    EXPECT_TRUE(ShowsBitmap(fitWidth, 146));
    // Fit width was released by the step before and is not clicked again, so its active look after
    // this click comes from facing mode alone.
    Click(facing);
    mouse.MouseMove(away);
    EXPECT_TRUE(ShowsBitmap(facing, 203)) << "facing shows pressed in";
    EXPECT_TRUE(ShowsBitmap(fitWidth, 176)) << "facing pages go to fit width";
    Click(facing);
    mouse.MouseMove(away);
    EXPECT_TRUE(ShowsBitmap(facing, 398));
}

// The first click folds the pane and the button has to show bitmap 434; the second unfolds it and
// gives 436. The effect on the layout is checked in a test of its own below.
TEST_F(Toolbar, TheTabsPaneButtonShowsWhetherThePaneIsFolded) {
    MFC_Controls::SkinButtonCtrl& button = *view().GetButton(KvView::kTabsPane);
    const wxPoint away = frame->GetScreenPosition() + wxPoint(600, 500);
    Click(button);
    mouse.MouseMove(away);
    EXPECT_TRUE(ShowsBitmap(button, 434));
    Click(button);
    mouse.MouseMove(away);
    EXPECT_TRUE(ShowsBitmap(button, 436));
}

// The program on a screen 1024 pixels wide: small, not narrow.
class SmallScreenToolbar : public Toolbar {
protected:
    // The application object outlives the test, so its screen size is noted before it is changed.
    // The new size is set before the frame is made, because the toolbar is to be built for it.
    void SetUp() override {
        KvApp& app = KvApp::Get();
        width_ = app.GetScreenWidth();
        height_ = app.GetScreenHeight();
        app.SetScreenSize(1024, 768);
        Toolbar::SetUp();
    }
    // The old size is put back after the frame is gone, so the frame sees a single size for its
    // whole life and later tests find the one they expect.
    void TearDown() override {
        Toolbar::TearDown();
        KvApp::Get().SetScreenSize(width_, height_);
    }

private:
    int width_ = 0;
    int height_ = 0;
};

TEST_F(SmallScreenToolbar, LeavesTheSpacersOutButKeepsTheZoomButtons) {
    // Guards the test's premise: a width of 1024 must not count as narrow, or the zoom buttons
    // below would be judged under another rule.
    ASSERT_FALSE(KvApp::Get().IsNarrowScreen());
    // All three stand in kViewRow, so their absence here is due to the screen size and not to the
    // tab.
    for (int id :
         {KvView::kSpacerAfterHistory, KvView::kSpacerAfterZoom, KvView::kSpacerBeforePages}) {
        EXPECT_FALSE(Shown(id)) << id;
    }
    for (int id : {KvView::kFitPage, KvView::kFitWidth, KvView::kZoomIn, KvView::kZoomOut}) {
        EXPECT_TRUE(Shown(id)) << id;
    }
}

TEST_F(Toolbar, TheTabsPaneButtonFoldsTheTabStripAwayAndBack) {
    const int left = view().GetPageArea().GetLeft();
    Click(*view().GetButton(KvView::kTabsPane));
    EXPECT_TRUE(view().IsTabsPaneHidden());
    // The folded strip is narrowed to no width at all, so the test reads its width and not its
    // shown flag; the banner strip, by contrast, is hidden.
    EXPECT_EQ(strip().GetSize().GetWidth(), 0);
    EXPECT_FALSE(view().GetBannerStrip()->IsShown());
    // The page frame starts 8 pixels left of the strip's edge; the page area 10 further in.
    EXPECT_EQ(view().GetPageArea().GetLeft(), -8 + 10);
    Click(*view().GetButton(KvView::kTabsPane));
    EXPECT_EQ(strip().GetSize().GetWidth(), 252);
    EXPECT_TRUE(view().GetBannerStrip()->IsShown());
    EXPECT_EQ(view().GetPageArea().GetLeft(), left);
}

// The tabs pane hidden leaves no picture of itself over the page: the columns where it stood
// show on the screen what the page control paints there, and a click there reaches the page.
TEST_F(Toolbar, HidingTheTabsPaneShowsThePageWhereThePaneStood) {
    MFC_Controls::PdfCtrl& page = *view().GetPageControl();
    page.SetFocus();
    mouse.Char(WXK_F6);
    // The key's effect may come after the call returns, so the test waits for the page index
    // instead of reading it once.
    ASSERT_TRUE(varolis::testing::PumpUntil([&] { return view().GetPageIndex() == 1; },
                                            "the next page"));
    // Has to be read before the click, since the folded strip has no width left to measure. It
    // serves below both as the mark for a late enough paint and as the right end of the compared
    // columns.
    const int paneRight = strip().GetScreenRect().GetRight();
    // A paint of the page once it stands where the pane stood.
    bool paintedThere = false;
    const auto onPaint = [&](wxPaintEvent& event) {
        // A paint counts only when the page's left edge lies more than 200 pixels left of the
        // pane's old right edge. With the pane on screen columns 0 to 251 that means below 51, so
        // a paint made before the page moved over is ignored.
        if (page.GetScreenRect().GetLeft() < paneRight - 200) paintedThere = true;
        // Passes the event on to the control's own handler; without it the page would not be
        // painted while this one is bound.
        event.Skip();
    };
    // The lambda is kept in a named variable because Unbind has to be given the same object that
    // was bound.
    page.Bind(wxEVT_PAINT, onPaint);
    Click(*view().GetButton(KvView::kTabsPane));
    ASSERT_TRUE(varolis::testing::PumpUntil([&] { return paintedThere; },
                                            "the page laid out over the pane's place and painted"));
    // Taken off again before the locals it refers to go out of scope.
    page.Unbind(wxEVT_PAINT, onPaint);
    // The flag is set when a paint begins, not when it ends, so the rest is let through before the
    // screen is read.
    PageFrame::Settle();
    // The page control's columns where the pane stood, whole page area or background alike.
    const wxRect columns(0, 0, paneRight - page.GetScreenRect().GetLeft(),
                         page.GetClientSize().GetHeight());
    // Two pictures of the same columns: one read from the screen, where a remnant of the pane
    // would still be visible, and one of what the page control paints itself.
    const wxImage onScreen = varolis::testing::GrabScreen(
        wxRect(page.ClientToScreen(columns.GetPosition()), columns.GetSize()));
    const wxImage painted = page_testing::Grab(page).GetSubImage(columns);
    // Saved ahead of the checks, so that the pictures exist for inspection when one of them fails.
    varolis::testing::SaveForInspection(varolis::testing::GrabScreen(frame->GetScreenRect()),
                                        "tabs-pane-hidden");
    varolis::testing::SaveForInspection(onScreen, "tabs-pane-hidden-columns");
    const varolis::testing::PictureDifference difference =
        varolis::testing::ComparePictures(onScreen, painted);
    EXPECT_TRUE(difference.sameSize);
    // Allows a small difference between screen and control: of 100,000 pixels, fewer than 1,000
    // may differ.
    EXPECT_LT(difference.differingFraction, 0.01) << "the pane's place shows the page";
    const wxPoint inPane =
        page.ClientToScreen(wxPoint(columns.GetWidth() / 2, columns.GetHeight() / 3));
    // Finds the window that a click at this point would reach. It is null when there is none,
    // which is why the message tests it before asking for a name.
    const wxWindow* there = wxFindWindowAtPoint(inPane);
    EXPECT_EQ(there, &page) << (there ? there->GetName().utf8_string() : "no window");
    Click(*view().GetButton(KvView::kTabsPane));
    ASSERT_TRUE(varolis::testing::PumpUntil(
        [&] { return strip().GetCurrentPage()->IsShownOnScreen(); }, "the tab page back"));
}

// Options chosen through the dialog; the profile keeps the magnifier off for the other tests.
class ToolbarOptions : public Toolbar {
protected:
    // Clear drops answers that were never used, so they do not meet a dialog of the next test. The
    // profile entry is written after the frame is gone, which makes "0" the last value stored.
    void TearDown() override {
        varolis::testing::ModalAnswers::Instance().Clear();
        Toolbar::TearDown();
        KvApp::Get().GetPreferences().WriteProfileString("DEFAULTS", "KVVIEW_STATE", "0");
    }
};

TEST_F(ToolbarOptions, AlwaysOnChosenInTheOptionsGivesTheTitleViewButtonItsOnLook) {
    MFC_Controls::SkinButtonCtrl& button = *view().GetButton(KvView::kTitleViewButton);
    const wxPoint away = frame->GetScreenPosition() + wxPoint(600, 500);
    mouse.MouseMove(away);
    EXPECT_TRUE(ShowsBitmap(button, 158)) << "the magnifier starts off";
    // The answer has to be registered before the click, because a modal dialog does not return
    // control to the test until it is closed. The handler ticks the box and presses OK, so the
    // choice is taken over.
    varolis::testing::ModalAnswers::Instance().ExpectShown([](wxDialog& dialog) {
        dynamic_cast<KvOptions&>(dialog).GetAlwaysOnBox()->SetValue(true);
        varolis::testing::ModalAnswers::Click(dialog, KvSkinDlg::IDOK);
    });
    Click(*view().GetButton(KvView::kOptions));
    // No answer left over shows that the dialog did open and was answered; without this, a click
    // that opened nothing would be noticed only by the button's look.
    EXPECT_EQ(varolis::testing::ModalAnswers::Instance().Pending(), 0u);
    mouse.MouseMove(away);
    EXPECT_TRUE(ShowsBitmap(button, 178)) << "the magnifier is on";
}

}  // namespace
