// The outline store: subpaths of straight segments kept as cubic ones, closing, the box,
// clearing and copying.

#include "pdf/content/image/PdfImageOutline.h"

#include <gtest/gtest.h>

namespace {

using Point = PdfImageOutline::Point;

// The four corners of an image as PdfImage records them.
void Corners(PdfImageOutline& outline, Point a, Point b, Point c, Point d) {
    outline.MoveTo(a.x, a.y);
    outline.LineTo(b.x, b.y);
    outline.LineTo(c.x, c.y);
    outline.LineTo(d.x, d.y);
    outline.Close();
}

TEST(PdfImageOutline, ClosedQuadrilateralAndItsBox) {
    PdfImageOutline outline;
    Corners(outline, {10, 20}, {110, 30}, {100, 130}, {0, 120});
    ASSERT_EQ(outline.GetSubpaths().size(), 1u);
    const auto& subpath = outline.GetSubpaths()[0];
    EXPECT_TRUE(subpath.closed);
    ASSERT_EQ(subpath.segments.size(), 4u);
    EXPECT_EQ(subpath.segments[0], (PdfImageOutline::Segment{Point{10, 20}, Point{10, 20},
                                                             Point{110, 30}, Point{110, 30}}));
    EXPECT_EQ(subpath.segments[3][3], (Point{10, 20}));
    EXPECT_EQ(outline.GetCurrentPoint(), (Point{10, 20}));
    EXPECT_EQ(outline.GetBounds(), v5r::IntRect(0, 20, 110, 130));

    Corners(outline, {-5, 300}, {0, 300}, {0, 310}, {-5, 310});
    EXPECT_EQ(outline.GetSubpaths().size(), 2u);
    EXPECT_EQ(outline.GetBounds(), v5r::IntRect(-5, 20, 110, 310));

    outline.MoveTo(1, 1);
    EXPECT_FALSE(outline.GetSubpaths().back().closed);
}

TEST(PdfImageOutline, ClearAndCopy) {
    PdfImageOutline outline;
    EXPECT_EQ(outline.GetBounds(), v5r::IntRect(-2147483647, -2147483647, 2147483647, 2147483647));
    Corners(outline, {1, 2}, {3, 2}, {3, 4}, {1, 4});
    PdfImageOutline copy;
    copy.CopyFrom(outline);
    outline.Clear();
    EXPECT_TRUE(outline.GetSubpaths().empty());
    EXPECT_EQ(outline.GetCurrentPoint(), (Point{0, 0}));
    EXPECT_EQ(outline.GetBounds(), v5r::IntRect(-2147483647, -2147483647, 2147483647, 2147483647));
    ASSERT_EQ(copy.GetSubpaths().size(), 1u);
    EXPECT_EQ(copy.GetBounds(), v5r::IntRect(1, 2, 3, 4));
    // The copy's current subpath is its last one: closing again returns to its first point.
    copy.LineTo(9, 9);
    copy.Close();
    EXPECT_EQ(copy.GetSubpaths()[0].segments.back()[3], (Point{1, 2}));
    // Without a subpath, Close does nothing and LineTo starts one at the current point.
    outline.Close();
    EXPECT_TRUE(outline.GetSubpaths().empty());
    outline.LineTo(5, 6);
    EXPECT_EQ(outline.GetSubpaths()[0].segments[0][0], (Point{0, 0}));
}

}  // namespace
