#include "support/core/Rect.h"

#include <gtest/gtest.h>

namespace {

using v5r::IntRect;
using v5r::Rect;

void ExpectRect(const Rect& r, double x, double y, double w, double h) {
    EXPECT_EQ(r, Rect(x, y, w, h)) << r.x << "," << r.y << "," << r.width << "," << r.height;
}

TEST(Rect, SettersFoldNegativeExtents) {
    ExpectRect(Rect(10, 10, -4, -6), 6, 4, 4, 6);
    EXPECT_EQ(Rect::FromCorners(5, 5, 1, 1), Rect::FromCorners(1, 1, 5, 5));
    ExpectRect(Rect::FromCorners(5, 5, 1, 1), 1, 1, 4, 4);
    Rect r(0, 0, 10, 10);
    r.SetLeft(4);
    ExpectRect(r, 4, 0, 10, 10);
    r.SetRight(1);
    ExpectRect(r, 1, 0, 3, 10);
    Rect raw;
    raw.width = -2;
    raw.height = -3;
    raw.Normalize();
    ExpectRect(raw, -2, -3, 2, 3);
    r.Inflate(-1, 2);
    ExpectRect(r, 2, -2, 1, 14);
}

TEST(Rect, PointsEmptinessAndContains) {
    const Rect r(1, 2, 4, 6);
    EXPECT_EQ(r.TopLeft(), (v5r::Point{1, 2}));
    EXPECT_EQ(r.BottomRight(), (v5r::Point{5, 8}));
    EXPECT_EQ(r.GetCenter(), (v5r::Point{3, 5}));
    EXPECT_FALSE(Rect(3, 3, 0, 5).IsEmpty());
    EXPECT_TRUE(Rect(3, 3, 0, 0).IsEmpty());
    EXPECT_TRUE(r.Contains(1, 2));
    EXPECT_FALSE(r.Contains(5, 2));
    EXPECT_FALSE(r.Contains(1, 8));
}

TEST(Rect, IntersectAndUnion) {
    const Rect r(0, 0, 10, 10);
    ExpectRect(r.Intersect(10, 0, 5, 5), 10, 0, 0, 5);
    ExpectRect(r.Intersect(11, 0, 5, 5), 0, 0, 0, 0);
    ExpectRect(r.Intersect(2, 3, 4, 20), 2, 3, 4, 7);
    ExpectRect(r.Intersect(-5, -5, 20, 20), 0, 0, 10, 10);
    ExpectRect(r.Union(20, 20, 0, 0), 0, 0, 20, 20);
    ExpectRect(r.Union(12, 12, -4, -4), 0, 0, 12, 12);
}

TEST(Rect, ToIntRectRoundsOriginAndExtentsApart) {
    EXPECT_EQ(Rect(0.4, 0.6, 1.4, 1.5).ToIntRect(), IntRect(0, 1, 1, 3));
    EXPECT_EQ(Rect(-1.2, 0, 2, 2).ToIntRect(), IntRect(0, 0, 2, 2));
    EXPECT_EQ(Rect(1e12, -1e12, 5, 1e300).ToIntRect(),
              IntRect(2147483647, -2147483647 - 1, 2147483647, -1));
}

TEST(IntRect, NormalizeInflateIntersectUnion) {
    const IntRect r(10, 10, 0, 0);
    EXPECT_EQ(r, IntRect(0, 0, 10, 10));
    IntRect grown = r;
    grown.Inflate(2, 1);
    EXPECT_EQ(grown, IntRect(-2, -1, 12, 11));
    IntRect huge(-2147483647 - 1, 0, 2147483647, 0);
    huge.Inflate(5, 0);
    EXPECT_EQ(huge, IntRect(-2147483647 - 1, 0, 2147483647, 0));
    EXPECT_TRUE(IntRect(3, 4, 3, 4).IsEmpty());
    EXPECT_FALSE(IntRect(3, 4, 3, 5).IsEmpty());
    EXPECT_EQ(r.Intersect(10, 0, 15, 5), IntRect(10, 0, 10, 5));
    EXPECT_EQ(r.Intersect(11, 0, 15, 5), IntRect());
    EXPECT_EQ(r.Union(50, 50, 50, 50), r);
    EXPECT_EQ(r.Union(-5, 2, 3, 20), IntRect(-5, 0, 10, 20));
}

}  // namespace
