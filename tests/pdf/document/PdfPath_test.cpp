/*
 * Checks how PdfPath turns move, line, curve, circle and close calls into subpaths of cubic
 * segments, and which box GetBounds reports for them. Each test drives its own path and reads it
 * back by subpath index. Expected boxes are given as x, y, width and height, not as two corners.
 */
#include "pdf/document/PdfPath.h"

#include <gtest/gtest.h>

namespace {

// The width 19999998 is twice 9999999, so the box runs from -9999999 to 9999999 on both axes.
TEST(PdfPath, EmptyPathSpansTheWholeRange) {
    PdfPath path;
    EXPECT_EQ(path.GetBounds(), v5r::Rect(-9999999, -9999999, 19999998, 19999998));
    EXPECT_EQ(path.GetSubpathCount(), 0u);
}

TEST(PdfPath, LoneMoveToIsOneSubpathAndAPointBox) {
    PdfPath path;
    path.MoveTo(3, 4);
    ASSERT_EQ(path.GetSubpathCount(), 1u);
    EXPECT_TRUE(path.GetSubpath(0).empty());
    EXPECT_EQ(path.GetBounds(), v5r::Rect(3, 4, 0, 0));
}

TEST(PdfPath, LinesAreCubicsAndClosingAddsASegmentBack) {
    PdfPath path;
    path.MoveTo(0, 0);
    path.LineTo(10, 0);
    path.LineTo(0, 0);
    path.ClosePath();
    ASSERT_EQ(path.GetSubpathCount(), 1u);
    const PdfPath::Subpath& segments = path.GetSubpath(0);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].control1, (v5r::Point{0, 0}));
    EXPECT_EQ(segments[0].control2, (v5r::Point{10, 0}));
    // Closing where the subpath began still appends a zero-length segment.
    EXPECT_EQ(segments[2].start, segments[2].end);
    EXPECT_TRUE(path.IsClosed(0));
    EXPECT_FALSE(path.HasCurrentSubpath());

    // A line after closing opens a new subpath at the current point.
    path.LineTo(5, 5);
    ASSERT_EQ(path.GetSubpathCount(), 2u);
    EXPECT_EQ(path.GetSubpath(1)[0].start, (v5r::Point{0, 0}));
    EXPECT_FALSE(path.IsClosed(1));
}

TEST(PdfPath, ClosingAnEmptySubpathRemovesIt) {
    PdfPath path;
    path.MoveTo(1, 1);
    path.LineTo(2, 2);
    path.MoveTo(5, 5);
    // The pending MoveTo(5, 5) has no segments, so closing drops it; the second close must not
    // take the drawn subpath with it.
    path.ClosePath();
    EXPECT_EQ(path.GetSubpathCount(), 1u);
    path.ClosePath();
    EXPECT_EQ(path.GetSubpathCount(), 1u);
}

TEST(PdfPath, CurveControlPointsCountInTheBounds) {
    PdfPath path;
    path.MoveTo(0, 0);
    // The curve itself rises only to y = 75, at its middle; the height of 100 comes from the
    // control points.
    path.CurveTo(0, 100, 10, 100, 10, 0);
    EXPECT_EQ(path.GetBounds(), v5r::Rect(0, 0, 10, 100));
}

TEST(PdfPath, CircleIsOneClosedSubpathOfFourCurves) {
    PdfPath path;
    path.MoveTo(50, 50);
    // The circle has to replace the pending MoveTo; otherwise the count would be 2.
    path.Circle(0, 0, 10);
    ASSERT_EQ(path.GetSubpathCount(), 1u);
    EXPECT_EQ(path.GetSubpath(0).size(), 5u);  // four curves and the closing segment
    EXPECT_TRUE(path.IsClosed(0));
    EXPECT_EQ(path.GetBounds(), v5r::Rect(-10, -10, 20, 20));
}

TEST(PdfPath, CopiesOwnTheirSegments) {
    PdfPath source;
    source.MoveTo(0, 0);
    source.LineTo(1, 1);
    PdfPath copy = source;
    EXPECT_TRUE(copy.HasCurrentSubpath());
    copy.LineTo(2, 2);
    copy.Clear();
    EXPECT_EQ(copy.GetSubpathCount(), 0u);
    ASSERT_EQ(source.GetSubpathCount(), 1u);
    EXPECT_EQ(source.GetSubpath(0).size(), 1u);
    EXPECT_EQ(source.GetBounds(), v5r::Rect(0, 0, 1, 1));
}

}  // namespace
