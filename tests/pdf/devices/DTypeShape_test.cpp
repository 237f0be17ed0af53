/*
 * Checks how DTypeShape turns a path into move, line and curve entries and how it packs them into
 * bytes. The first tests go through FromPath and look at the entries, for curve step counts,
 * subpaths of a single point and snapping to pixels. The later ones build a shape directly, then
 * read the encoded buffer at fixed offsets or measure which way a polygon winds.
 */
#include "pdf/devices/DTypeShape.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pdf/document/PdfPath.h"

namespace {

TEST(DTypeShape, CurveStepsFollowTheControlPolygon) {
    struct Case {
        const char* name;
        v5r::Point c1, c2, p3;
        std::size_t entries;
        std::uint8_t op;
        std::uint8_t steps;
    };
    // From (0, 0): sums of |dx| and |dy| along the control polygon.
    const Case cases[] = {
        {"flat in y: sent as a line", {100, 0}, {200, 1}, {300, 1}, 2, DTypeShape::kLine, 0},
        {"capped at 255", {100, 100}, {200, 200}, {300, 300}, 4, DTypeShape::kCurve, 255},
        {"small", {3, 4}, {6, 8}, {10, 10}, 4, DTypeShape::kCurve, 10},
        {"one step is a line", {1, 1}, {1, 1}, {1, 1}, 2, DTypeShape::kLine, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfPath path;
        path.MoveTo(0, 0);
        path.CurveTo(c.c1.x, c.c1.y, c.c2.x, c.c2.y, c.p3.x, c.p3.y);
        const DTypeShape shape = DTypeShape::FromPath(path, false);
        // A curve takes three entries after the move, one for each point, with the operation and
        // step count on the first. A line takes one.
        ASSERT_EQ(shape.Size(), c.entries);
        EXPECT_EQ(shape.Entries()[0].op, DTypeShape::kMoveOpen);
        EXPECT_EQ(shape.Entries()[1].op, c.op);
        EXPECT_EQ(shape.Entries()[1].steps, c.steps);
        EXPECT_EQ(shape.Entries().back().x, c.p3.x);
    }
}

TEST(DTypeShape, OnePointSubpathsStillPaint) {
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed);
        PdfPath path;
        path.MoveTo(5, 5);
        // The line ends where it starts and has no length. The shape moves its end by 0.01 in y so
        // that something is left to paint; closing adds no entry and shows in the move's
        // operation.
        path.LineTo(5, 5);
        if (closed) path.ClosePath();
        const DTypeShape shape = DTypeShape::FromPath(path, false);
        ASSERT_EQ(shape.Size(), 2u);
        EXPECT_EQ(shape.Entries()[0].op, closed ? DTypeShape::kMoveClosed : DTypeShape::kMoveOpen);
        EXPECT_EQ(shape.Entries()[1].op, DTypeShape::kLine);
        EXPECT_DOUBLE_EQ(shape.Entries()[1].x, 5);
        EXPECT_DOUBLE_EQ(shape.Entries()[1].y, 5.01);
    }
}

TEST(DTypeShape, SnappingRoundsToWholePixels) {
    PdfPath path;
    path.MoveTo(1.4, 1.6);
    path.LineTo(10.5, 3.49);
    const DTypeShape shape = DTypeShape::FromPath(path, true);
    EXPECT_EQ(shape.Entries()[0].x, 1);
    EXPECT_EQ(shape.Entries()[0].y, 2);
    // A half rounds up: 10.5 becomes 11, where rounding to even would give 10.
    EXPECT_EQ(shape.Entries()[1].x, 11);
    EXPECT_EQ(shape.Entries()[1].y, 3);
}

TEST(DTypeShape, EncodesBoxStartAndRelativeRecords) {
    DTypeShape shape;
    shape.MoveTo({1, 2}, true);
    shape.LineTo({4, 6});
    shape.CurveTo(7, {5, 6}, {6, 8}, {9, 9});
    shape.MoveTo({20, 20}, false);
    const std::vector<std::uint8_t> buffer = shape.Encode({-1, -2, 30, 40});
    // The sum follows the layout: a box of four 32-bit integers, the start point as two doubles,
    // then the line, curve and move records and one end byte, 123 in all. The offsets used below
    // come from it: line at 32, curve at 50, move at 104.
    ASSERT_EQ(buffer.size(), 16u + 16 + (2 + 16) + (2 + 4 + 48) + (2 + 16) + 1);
    std::int32_t box[4];
    std::memcpy(box, buffer.data(), sizeof box);
    EXPECT_EQ(box[0], -1);
    EXPECT_EQ(box[3], 40);
    double values[2];
    std::memcpy(values, buffer.data() + 16, sizeof values);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(buffer[32], 20);
    // Copied because a double at byte 34 isn't aligned. The line is stored relative to the point
    // before it: (4, 6) - (1, 2) = (3, 4).
    std::memcpy(values, buffer.data() + 34, sizeof values);
    EXPECT_EQ(values[0], 3);
    EXPECT_EQ(values[1], 4);
    EXPECT_EQ(buffer[50], 24);
    std::int32_t steps = 0;
    std::memcpy(&steps, buffer.data() + 52, sizeof steps);
    EXPECT_EQ(steps, 7);
    double vectors[6];
    std::memcpy(vectors, buffer.data() + 56, sizeof vectors);
    // Each curve point is relative to the one before it, not to the curve's start: (5, 6) - (4,
    // 6), then (6, 8) - (5, 6), then (9, 9) - (6, 8).
    EXPECT_EQ(vectors[0], 1);
    EXPECT_EQ(vectors[1], 0);
    EXPECT_EQ(vectors[2], 1);
    EXPECT_EQ(vectors[3], 2);
    EXPECT_EQ(vectors[4], 3);
    EXPECT_EQ(vectors[5], 1);
    EXPECT_EQ(buffer[104], 16);
    std::memcpy(values, buffer.data() + 106, sizeof values);
    // A later move keeps its absolute position; relative to x = 9 it would be 11.
    EXPECT_EQ(values[0], 20);
    EXPECT_EQ(buffer.back(), 8);
}

// Twice the signed area by the shoelace formula, with the last point joined to the first. A 10 by
// 10 square gives 200 or -200, depending on its direction.
double Area(const DTypeShape& shape) {
    double area = 0;
    const auto& e = shape.Entries();
    for (std::size_t i = 0; i < e.size(); ++i) {
        const auto& a = e[i];
        const auto& b = e[(i + 1) % e.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

TEST(DTypeShape, PolygonsWindPositively) {
    DTypeShape clockwise;
    // In this order the points alone would give -200, so AddPolygon has to reverse them to pass.
    clockwise.AddPolygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    DTypeShape counter;
    counter.AddPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(Area(clockwise), 200);
    EXPECT_EQ(Area(counter), 200);
}

}  // namespace
