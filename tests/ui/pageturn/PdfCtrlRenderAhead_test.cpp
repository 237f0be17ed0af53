// The page after the shown one is rendered ahead at idle also when either is a spread: a turn
// from a spread to the next spread paints from the picture rendered ahead, showing both of its
// pages.
#include <gtest/gtest.h>

#include <string>

#include "pdf/content/page/PdfDoubleTruck.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/pageturn/MarkedPages.h"
#include "tests/ui/testing/WindowWaits.h"

namespace {

using namespace page_testing;

constexpr int kPages = 8;

class PdfCtrlRenderAhead : public ::testing::Test {
protected:
    void SetUp() override {
        doc = std::make_unique<OpenDocument>(
            WriteMarkedPages(scratch.path() / "spreads.pdf", kPages, 0));
        // Pairs facing letter pages: page 1 is a right page, pages 2 and 3 face each other, ...
        // and page 8 has no facing page.
        ASSERT_TRUE(doc->document.SetDoubleTruckMode(')'));
    }
    void TearDown() override { control().SetPage(nullptr); }

    PdfCtrl& control() { return *frame->control; }

    void SettleUntilRenderedAhead(int count) {
        varolis::testing::PumpUntil([&] { return control().GetRenderAheadCount() >= count; },
                                    std::to_string(count) + " pictures rendered ahead");
    }

    // Whether the painted client pixel in the middle of the marker of page index `page` is
    // dark; the spread shown starts at index `left`.
    bool MarkerShows(const wxImage& painted, int left, int page) {
        v5r::Point at{MarkerX(page), kMarkerY};
        if (page != left) at = control().RightPageToSpreadPoint(at.x, at.y);
        at = control().PageToDevicePoint(at);
        return painted.GetRed(static_cast<int>(at.x), static_cast<int>(at.y)) < 64;
    }

    varolis::testing::ScratchDir scratch;
    std::unique_ptr<OpenDocument> doc;
    FrameHolder frame;
};

TEST_F(PdfCtrlRenderAhead, TheNextSpreadIsRenderedAheadAndTurnedToFromTheCache) {
    control().SetZoom(0);
    PdfPage* first = doc->Page(1);
    ASSERT_TRUE(first->IsDoubleTruck());
    control().SetPage(first);
    Grab(control());
    SettleUntilRenderedAhead(1);
    ASSERT_EQ(control().GetRenderAheadCount(), 1);
    const int rendered = control().GetRenderCount();
    PdfPage* next = doc->Page(3);
    ASSERT_TRUE(next->IsDoubleTruck());
    EXPECT_EQ(next->GetPageIndex(), 3);
    control().SetPage(next);
    const wxImage painted = Grab(control());
    EXPECT_EQ(control().GetRenderCount(), rendered)
        << "the spread rendered ahead is painted from the cache";
    for (int page = 0; page < kPages; ++page) {
        EXPECT_EQ(MarkerShows(painted, 3, page), page == 3 || page == 4) << page;
    }
}

TEST_F(PdfCtrlRenderAhead, ASpreadAfterASinglePageAndAPageAfterASpreadAreRenderedAhead) {
    control().SetZoom(0);
    control().SetPage(doc->Page(0));
    ASSERT_FALSE(control().GetShownPage()->IsDoubleTruck());
    Grab(control());
    SettleUntilRenderedAhead(1);
    control().SetPage(doc->Page(1));
    Grab(control());
    EXPECT_EQ(control().GetRenderCount(), 1)
        << "the spread after the first page came from the cache";
    control().SetPage(doc->Page(5));
    Grab(control());
    SettleUntilRenderedAhead(3);
    ASSERT_TRUE(control().GetShownPage()->IsDoubleTruck());
    control().SetPage(doc->Page(7));
    ASSERT_FALSE(control().GetShownPage()->IsDoubleTruck());
    Grab(control());
    EXPECT_EQ(control().GetRenderCount(), 2) << "the page after the spread came from the cache";
}

}  // namespace
