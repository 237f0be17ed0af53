// Where the page control puts its page at each zoom, and that no size of page, view or zoom
// makes it divide by zero.
#include "ui/controls/page/PageLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using MFC_Controls::PageBar;
using MFC_Controls::PageLayout;

// Checks the layout arithmetic on plain numbers, with no window involved. Each test passes a
// client size, a border of 1, this bar thickness, a zoom, a page size and the previous state of
// the two bars, then reads the finished layout. A zoom of -1 fits the whole page, 0 fits its
// width, and a positive value is pixels per point. With a 1000 by 800 client the border leaves 998
// by 798 for page and bars.
constexpr int kBar = 16;

PageLayout Letter(double zoom, int cx = 1000, int cy = 800) {
    return PageLayout::Compute(cx, cy, 1, kBar, zoom, 612, 792, {}, {});
}

TEST(PageLayout, FitPageShowsNoBarsAndCentresTheSmallerRatio) {
    const PageLayout layout = Letter(-1);
    EXPECT_DOUBLE_EQ(layout.scale, 798.0 / 792);
    EXPECT_FALSE(layout.vertical.shown);
    EXPECT_FALSE(layout.horizontal.shown);
    EXPECT_FALSE(layout.sizeBox);
    EXPECT_EQ(layout.imageHeight, 798);
    // An odd leftover cannot be halved, so the view takes the spare pixel: an image 617 wide
    // leaves 381, giving a margin of 190 and a view of 618.
    EXPECT_EQ(layout.viewArea.Width(), layout.imageWidth + (998 - layout.imageWidth) % 2);
    EXPECT_EQ(layout.viewArea.left - 1, (998 - layout.imageWidth) / 2);
}

TEST(PageLayout, FitWidthOfATallPageNarrowsForTheBarAndFillsIt) {
    const PageLayout layout = Letter(0);
    EXPECT_TRUE(layout.vertical.shown);
    EXPECT_FALSE(layout.horizontal.shown);
    // At 998 / 612 the page would be about 1291 pixels high, more than 798, so the bar is needed
    // and the scale is taken again from the 982 pixels left beside it.
    EXPECT_DOUBLE_EQ(layout.scale, (998.0 - kBar) / 612);
    EXPECT_EQ(layout.imageWidth, layout.viewArea.Width());
    EXPECT_EQ(layout.vertical.range, layout.imageHeight);
    EXPECT_EQ(layout.vertical.page, layout.viewArea.Height());
}

TEST(PageLayout, ASmallPageAtAScaleIsCentredWithoutBars) {
    const PageLayout layout = PageLayout::Compute(1000, 800, 1, kBar, 1.5, 200, 100, {}, {});
    EXPECT_EQ(layout.imageWidth, 300);
    EXPECT_EQ(layout.imageHeight, 150);
    EXPECT_FALSE(layout.vertical.shown || layout.horizontal.shown || layout.sizeBox);
    EXPECT_EQ(layout.viewArea.left, 1 + (998 - 300) / 2);
    EXPECT_EQ(layout.viewArea.top, 1 + (798 - 150) / 2);
}

TEST(PageLayout, ALargeScaleShowsBothBarsAndTheSizeBox) {
    const PageLayout layout = Letter(3);
    EXPECT_TRUE(layout.vertical.shown && layout.horizontal.shown && layout.sizeBox);
    EXPECT_EQ(layout.viewArea.right, 999 - kBar);
    EXPECT_EQ(layout.viewArea.bottom, 799 - kBar);
}

TEST(PageLayout, ARelayoutKeepsTheThumbsShareOfThePage) {
    PageBar old;
    old.shown = true;
    old.range = 1000;
    old.position = 100;
    // The zoom makes the image 2000 pixels high. The old thumb stood at 100 of 1000, a tenth, so
    // the new one stands at 200.
    const PageLayout layout = PageLayout::Compute(1000, 800, 1, kBar, 2000.0 / 792, 612, 792, old, {});
    EXPECT_EQ(layout.vertical.range, 2000);
    EXPECT_EQ(layout.vertical.position, 200);
}

TEST(PageLayout, NoSizeAnywhereNeverDividesByZero) {
    struct Case {
        int cx, cy;
        double zoom, width, height;
        bool hasPage;
    };
    // The first three pages have a side that is zero or negative. In the 10 by 10 window the
    // border leaves 8 pixels, fewer than the bar alone takes, and a zoom of 1e-9 shrinks the image
    // to less than a pixel.
    const Case cases[] = {
        {1000, 800, -1, 0, 792, false}, {1000, 800, 0, 612, 0, false}, {1000, 800, 1, -5, 5, false},
        {0, 0, -1, 612, 792, true},     {0, 0, 0, 612, 792, true},      {2, 2, 0, 612, 792, true},
        {10, 10, 0, 612, 792, true},    {1000, 800, 1e-9, 612, 792, true},
        {1000, 800, -1, 1e-9, 1e9, true},
    };
    for (const Case& c : cases) {
        const PageLayout layout = PageLayout::Compute(c.cx, c.cy, 1, kBar, c.zoom, c.width, c.height, {}, {});
        // Only the page's own size decides this; a window of no size still has a page.
        EXPECT_EQ(layout.hasPage, c.hasPage) << c.cx << " " << c.zoom << " " << c.width;
        EXPECT_TRUE(std::isfinite(layout.scale) && layout.scale > 0) << c.cx << " " << c.zoom;
        EXPECT_TRUE(std::isfinite(layout.fitPageScale) && layout.fitPageScale > 0);
        EXPECT_GE(layout.imageWidth, 0);
        EXPECT_GE(layout.imageHeight, 0);
    }
}

}  // namespace
