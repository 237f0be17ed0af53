// The page control's scroll bars and wheel: the parent hears of each scroll-bar action once,
// at its end; a thumb drag paints no new render until it ends; the wheel scrolls a fixed step
// per notch however the rotation arrives, and tells the parent nothing.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "tests/ui/page/PageFixture.h"

namespace {

using namespace page_testing;

// Drives the page control by three routes: wheel and thumb events handed straight to its windows,
// a simulated click on its scroll bar, and direct calls. The tests then read the scroll position
// back and, where it matters, count the scroll messages recorded by the parent panel. The set-up
// shows the first page at fit width and paints it once, so a test starts from a laid-out control.
// Each test has its own frame, so message counts do not carry over from one to the next.
class PageCtrlScroll : public ::testing::Test {
protected:
    void SetUp() override {
        control().SetPage(doc.Page(0));
        control().SetZoom(0);
        page_testing::Grab(control());
    }
    void TearDown() override { control().SetPage(nullptr); }

    PdfCtrl& control() { return *frame->control; }
    std::int32_t Vertical() {
        std::int32_t h = 0, v = 0;
        control().GetScrollPos(h, v);
        return v;
    }
    // The event is processed before this returns, so callers can check the position at once
    // without pumping. A notch is 120, and a negative rotation scrolls down.
    void Wheel(int rotation) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        event.SetEventObject(&control());
        control().ProcessWindowEvent(event);
    }

    // Declared before the frame so that it is destroyed after it: the control lets go of the page
    // while its document still exists.
    OpenDocument doc{kWhitePages};
    FrameHolder frame;
    wxUIActionSimulator mouse;
};

TEST_F(PageCtrlScroll, TheWheelScrollsAFixedStepPerNotchFromSummedDeltas) {
    control().SetZoom(2.0);
    Wheel(-120);
    EXPECT_EQ(Vertical(), MFC_Controls::PageCtrl::kWheelStep);
    for (int i = 0; i < 3; ++i) Wheel(-40);
    EXPECT_EQ(Vertical(), 2 * MFC_Controls::PageCtrl::kWheelStep)
        << "three small deltas make one notch";
    Wheel(-20);
    EXPECT_EQ(Vertical(), 2 * MFC_Controls::PageCtrl::kWheelStep) << "a part of a notch waits";
    // The waiting -20 and this 140 sum to 120, which is one whole notch back up.
    Wheel(140);
    EXPECT_EQ(Vertical(), MFC_Controls::PageCtrl::kWheelStep);
    EXPECT_EQ(frame->Count(PAGECTRL_MESSAGE_SCROLL_V5R), 0u);
}

TEST_F(PageCtrlScroll, EachScrollBarActionEndsWithOneMessage) {
    wxScrollBar* bar = control().GetVerticalBar();
    ASSERT_TRUE(bar->IsShown());
    const wxRect rect = bar->GetScreenRect();
    // A click in the trough below the thumb.
    mouse.MouseMove(wxPoint(rect.x + rect.width / 2, rect.GetBottom() - 30));
    PageFrame::Settle();
    mouse.MouseClick();
    varolis::testing::PumpUntil([&] { return frame->Count(PAGECTRL_MESSAGE_SCROLL_V5R) > 0; },
                                "the scroll's message");
    // The wait above ends at the first message; draining the queue gives a second one the chance
    // to arrive and fail the exact count below.
    PageFrame::Settle();
    EXPECT_GT(Vertical(), 0);
    EXPECT_EQ(frame->Count(PAGECTRL_MESSAGE_SCROLL_V5R), 1u);
    EXPECT_EQ(bar->GetThumbPosition(), Vertical());
}

TEST_F(PageCtrlScroll, AThumbDragRendersNothingUntilItEndsAndTellsTheParentOnce) {
    control().SetZoom(2.0);
    // Paints at the new zoom before the render count is read; otherwise that render could be
    // counted against the drag.
    page_testing::Grab(control());
    wxScrollBar* bar = control().GetVerticalBar();
    const int rendered = control().GetRenderCount();
    // At zoom 2 the 792 point page is 1584 pixels high and at most 800 show, so 700 is within
    // reach and no position is clamped.
    for (const int position : {100, 400, 700}) {
        wxScrollEvent track(wxEVT_SCROLL_THUMBTRACK, bar->GetId(), position, wxVERTICAL);
        track.SetEventObject(bar);
        bar->ProcessWindowEvent(track);
        EXPECT_TRUE(control().IsThumbTracking());
        EXPECT_EQ(Vertical(), position);
    }
    EXPECT_EQ(frame->Count(PAGECTRL_MESSAGE_SCROLL_V5R), 0u);
    wxScrollEvent release(wxEVT_SCROLL_THUMBRELEASE, bar->GetId(), 700, wxVERTICAL);
    release.SetEventObject(bar);
    bar->ProcessWindowEvent(release);
    EXPECT_FALSE(control().IsThumbTracking());
    EXPECT_EQ(frame->Count(PAGECTRL_MESSAGE_SCROLL_V5R), 1u);
    EXPECT_EQ(control().GetRenderCount(), rendered) << "the whole page picture was cached";
}

TEST_F(PageCtrlScroll, AScrollToAPointCentresItWhereverThePageWasScrolledBefore) {
    const v5r::Point point{306, 400};
    const MFC_Controls::PageBox& view = control().GetViewArea();
    for (const std::int32_t before : {0, 300, 450}) {
        control().ScrollTo(0, before);
        // Makes sure the starting position was reached and not clamped, so the three rounds really
        // start from different places.
        ASSERT_EQ(Vertical(), before);
        control().ScrollToCaretWord(point.x, point.y, true);
        const v5r::Point shown = control().PageToDevicePoint(point);
        EXPECT_NEAR(shown.y, (view.top + view.bottom) / 2.0, 1.0) << "scrolled from " << before;
    }
}

TEST_F(PageCtrlScroll, ScrollToClampsToThePage) {
    control().ScrollTo(-50, 1000000);
    std::int32_t h = 0, v = 0;
    control().GetScrollPos(h, v);
    const MFC_Controls::PageLayout& layout = control().GetLayout();
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, layout.imageHeight - layout.viewArea.Height());
    EXPECT_EQ(frame->Count(PAGECTRL_MESSAGE_SCROLL_V5R), 0u);
}

TEST_F(PageCtrlScroll, ThePageLabelIsKeptApartAndCopiedWithAnEnd) {
    control().SetLabel(wxS("Page 12"));
    EXPECT_EQ(control().GetLabel(), wxS("Page 12"));
    // Room for four characters and the terminator, so "Page 12" is cut to "Page" and the returned
    // count leaves the terminator out.
    char buffer[5];
    EXPECT_EQ(control().CopyLabel(buffer, sizeof buffer), 4u);
    EXPECT_STREQ(buffer, "Page");
    EXPECT_EQ(control().CopyLabel(buffer, 0), 0u);
}

}  // namespace
