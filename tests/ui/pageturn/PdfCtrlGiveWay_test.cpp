// Renders give way to the user: key presses that arrive while a slow page renders abandon the
// render, the pages they turn past are never drawn, only the page the user stops on is, and no
// abandoned render is kept as a picture. Presses that leave the page shown abandon its render
// once only, so they cannot keep it from being drawn. The presses come from the X server on its
// own schedule (XTest's delay, through a connection of the test's own), so they arrive while
// this thread is inside the render, as a person's presses do.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>

#include "tests/ui/page/PageFixture.h"
#include "tests/ui/pageturn/LaterPresses.h"
#include "tests/ui/pageturn/MarkedPages.h"

namespace {

using namespace page_testing;
using Clock = std::chrono::steady_clock;

constexpr int kPages = 5;
// Enough to make a page render for about a second with the sanitizers, far longer than the
// presses take to come.
constexpr int kSquares = 4000;

class PdfCtrlGiveWay : public ::testing::Test {
protected:
    void SetUp() override {
        file = WriteMarkedPages(scratch.path() / "slow.pdf", kPages, kSquares);
        doc = std::make_unique<OpenDocument>(file);
        control().SetRenderAhead(false);
        control().SetZoom(0);
        // F6 turns to the next page, as in the view.
        frame->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() != WXK_F6) return event.Skip();
            if (turned + 1 < kPages) control().SetPage(doc->Page(++turned));
        });
        control().SetFocus();
        PageFrame::Settle();
        ASSERT_TRUE(presses.Ready()) << "no XTest on the display";
    }
    void TearDown() override { control().SetPage(nullptr); }

    PdfCtrl& control() { return *frame->control; }

    // Shows the first page and lets the toolkit paint and handle the presses until the shown
    // page has a finished picture.
    void ShowFirstPageUntilDrawn() {
        control().SetPage(doc->Page(0));
        const Clock::time_point end = Clock::now() + std::chrono::seconds(50);
        while (control().GetRenderCount() == 0 && Clock::now() < end) {
            wxYield();
            wxMilliSleep(5);
        }
        PageFrame::Settle();
    }

    // Whether the client pixel in the middle of the page's marker place is dark.
    bool MarkerShows(const wxImage& painted, int page) {
        const v5r::Point at = control().PageToDevicePoint({MarkerX(page), kMarkerY});
        return painted.GetRed(static_cast<int>(at.x), static_cast<int>(at.y)) < 64;
    }

    varolis::testing::ScratchDir scratch;
    fs::path file;
    std::unique_ptr<OpenDocument> doc;
    FrameHolder frame;
    LaterPresses presses;
    int turned = 0;
};

TEST_F(PdfCtrlGiveWay, PagesTurnedDuringASlowRenderAbandonItAndOnlyTheLastPageIsDrawn) {
    presses.Press(XK_F6, kPages - 1, std::chrono::milliseconds(150), std::chrono::milliseconds(60));
    ShowFirstPageUntilDrawn();
    EXPECT_EQ(control().GetShownPage()->GetPageIndex(), kPages - 1);
    EXPECT_GE(control().GetAbandonedCount(), 1) << "the first page's render gave way";
    EXPECT_EQ(control().GetRenderCount(), 1) << "only the last page was rendered to the end";
    EXPECT_EQ(control().GetPictures().GetCount(), 1u) << "no abandoned render is kept";
    const wxImage painted = Grab(control());
    EXPECT_EQ(control().GetRenderCount(), 1) << "the last page is painted from its picture";
    for (int page = 0; page < kPages; ++page) EXPECT_EQ(MarkerShows(painted, page), page == kPages - 1) << page;
}

TEST_F(PdfCtrlGiveWay, PressesThatLeaveThePageShownAbandonItsRenderOnceOnly) {
    presses.Press(XK_Shift_L, 20, std::chrono::milliseconds(150), std::chrono::milliseconds(50));
    ShowFirstPageUntilDrawn();
    EXPECT_EQ(control().GetShownPage()->GetPageIndex(), 0);
    EXPECT_EQ(control().GetAbandonedCount(), 1);
    EXPECT_EQ(control().GetRenderCount(), 1);
    EXPECT_TRUE(MarkerShows(Grab(control()), 0));
}

}  // namespace
