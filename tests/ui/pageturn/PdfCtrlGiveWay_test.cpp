// Renders give way to the user: key presses that arrive while a slow page renders abandon the
// render, the pages they turn past are never drawn, only the page the user stops on is, and no
// abandoned render is kept as a picture. Presses that leave the page shown abandon its render
// once only, so they cannot keep it from being drawn. The test holds each render as it starts
// until the presses it makes for it wait in the window's queue, as a person's presses made
// while the program draws do.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <wx/utils.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/input/PendingPresses.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/pageturn/MarkedPages.h"
#include "tests/ui/testing/QueuedInput.h"
#include "tests/ui/testing/WindowWaits.h"

namespace {

using namespace page_testing;
using Clock = std::chrono::steady_clock;

constexpr int kPages = 5;
// Enough to make a page render for far longer than the control takes to ask for presses.
constexpr int kSquares = 4000;

class PdfCtrlGiveWay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(input.Ready()) << "no XTest on the display";
        file = WriteMarkedPages(scratch.path() / "slow.pdf", kPages, kSquares);
        doc = std::make_unique<OpenDocument>(file);
        control().SetRenderAhead(false);
        control().SetZoom(0);
        // F6 turns to the next page, as in the view.
        frame->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() != WXK_F6) return event.Skip();
            if (turned + 1 < kPages) control().SetPage(doc->Page(++turned));
        });
        control().SetRenderStartHook([this](std::int32_t page) { OnRenderStart(page); });
        control().SetFocus();
        PageFrame::Settle();
    }
    void TearDown() override {
        control().SetRenderStartHook({});
        control().SetPage(nullptr);
    }

    PdfCtrl& control() { return *frame->control; }

    // Holds the render that starts until the presses made for it wait in the window's queue.
    void OnRenderStart(std::int32_t page) {
        started.push_back(page);
        const std::size_t render = started.size() - 1;
        if (render >= pressesAtRender.size() || pressesAtRender[render] == 0) return;
        const int count = pressesAtRender[render];
        for (int i = 0; i < count; ++i) input.Key(pressKey);
        input.Send();
        const wxDisplayInfo display = wxGetDisplayInfo();
        const input::PendingPresses queue(display.type == wxDisplayX11 ? display.dpy : nullptr);
        const Clock::time_point end = Clock::now() + varolis::testing::kWindowWait;
        while (queue.Count() < count && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_GE(queue.Count(), count)
            << "presses made during the render of page " << page << " did not reach the window";
    }

    // Shows the first page and lets the toolkit paint and handle the presses until the shown
    // page has a finished picture.
    void ShowFirstPageUntilDrawn() {
        control().SetPage(doc->Page(0));
        ASSERT_TRUE(varolis::testing::PumpUntil([this] { return control().GetRenderCount() > 0; },
                                                "a finished render of the shown page"));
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
    varolis::testing::QueuedInput input;
    int turned = 0;
    // The key pressed, and how many times during each render in the order they start.
    unsigned long pressKey = XK_F6;
    std::vector<int> pressesAtRender;
    // The page of each render started.
    std::vector<std::int32_t> started;
};

TEST_F(PdfCtrlGiveWay, PagesTurnedDuringASlowRenderAbandonItAndOnlyTheLastPageIsDrawn) {
    pressKey = XK_F6;
    pressesAtRender = {kPages - 1};
    ShowFirstPageUntilDrawn();
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.front(), 0);
    EXPECT_EQ(started.back(), kPages - 1);
    EXPECT_EQ(control().GetShownPage()->GetPageIndex(), kPages - 1);
    EXPECT_GE(control().GetAbandonedCount(), 1) << "the first page's render gave way";
    EXPECT_EQ(control().GetRenderCount(), 1) << "only the last page was rendered to the end";
    EXPECT_EQ(control().GetPictures().GetCount(), 1u) << "no abandoned render is kept";
    const wxImage painted = Grab(control());
    EXPECT_EQ(control().GetRenderCount(), 1) << "the last page is painted from its picture";
    for (int page = 0; page < kPages; ++page)
        EXPECT_EQ(MarkerShows(painted, page), page == kPages - 1) << page;
}

// Presses come during the first render and again during the second: the second is not
// abandoned for them.
TEST_F(PdfCtrlGiveWay, PressesThatLeaveThePageShownAbandonItsRenderOnceOnly) {
    pressKey = XK_Shift_L;
    pressesAtRender = {10, 10};
    ShowFirstPageUntilDrawn();
    EXPECT_EQ(started, (std::vector<std::int32_t>{0, 0}));
    EXPECT_EQ(control().GetShownPage()->GetPageIndex(), 0);
    EXPECT_EQ(control().GetAbandonedCount(), 1);
    EXPECT_EQ(control().GetRenderCount(), 1);
    EXPECT_TRUE(MarkerShows(Grab(control()), 0));
}

}  // namespace
