// Shape fills and styles on 24-bit and 8-bit surfaces.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/platform/dtype/DTypeTesting.h"

namespace {

using namespace dtype_testing;

// Gives the four corners only; the edge from the last corner back to the first is left for the
// engine to close.
std::vector<std::array<double, 2>> Square(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A five-pointed star drawn in one stroke: its inner pentagon is wound twice.
std::vector<std::array<double, 2>> Star(double cx, double cy, double r) {
    std::vector<std::array<double, 2>> points;
    for (int k = 0; k < 5; ++k) {
        // Starts at the top, as y runs downward, and turns 144 degrees per step, which joins every
        // second point of the star. Star(40, 40, 35) begins at (40, 5).
        const double angle = -std::numbers::pi / 2 + k * 4 * std::numbers::pi / 5;
        points.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
    }
    return points;
}

// Counts by adding each comparison as 0 or 1. It looks at one channel, so on a 24-bit surface the
// value must be one that the background doesn't have there.
int CountPixels(const Surface& surface, int channel, int value) {
    int count = 0;
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) count += surface.At(x, y, channel) == value;
    }
    return count;
}

TEST(DTypeShapes, SquareOnWholePixelsFillsExactlyItsPixelsInTheStyleColour) {
    Engine engine;
    Surface surface(24, 64, 48, 255);
    ASSERT_EQ(surface.Select(engine.get()), 0);
    ASSERT_EQ(dt::f_set_stl(engine.get(), dt::f_new_stl(engine.get(), 0, 0, 0, 200, 10, 20)), 0);
    // The box lies 2 pixels outside the square on each side.
    ShapeBuffer shape({8, 3, 32, 27});
    shape.Polygon(Square(10, 5, 30, 25));
    ASSERT_EQ(dt::f_shp_out_nzw(engine.get(), 0, shape.Finish(), 0, 0, nullptr), 0);
    // Device y runs downward: the square's top row is row 5 from the top of the picture.
    EXPECT_EQ(surface.At(10, 5, 2), 200);
    EXPECT_EQ(surface.At(10, 5, 1), 10);
    EXPECT_EQ(surface.At(10, 5, 0), 20);
    EXPECT_EQ(surface.At(29, 24, 2), 200);
    // The right and bottom edges are exclusive: the square covers columns 10 to 29 and rows 5 to
    // 24, which makes the 400 pixels counted below.
    EXPECT_EQ(surface.At(30, 24, 2), 255);
    EXPECT_EQ(surface.At(10, 4, 2), 255);
    EXPECT_EQ(CountPixels(surface, 1, 10), 20 * 20);
}

TEST(DTypeShapes, OffsetMovesTheShapeAndItsBox) {
    Engine engine;
    Surface surface(8, 32, 32, 255);
    ASSERT_EQ(surface.Select(engine.get()), 0);
    ASSERT_EQ(dt::f_set_stl(engine.get(), dt::f_new_stl(engine.get(), 0, 0, 0, 0, 0, 0)), 0);
    // The box is in the shape's own coordinates, far outside the 32 by 32 surface. Only if the
    // offset moves it too, from (98, 98) to (8, 3), does the square appear, at columns 10 to 19
    // and rows 5 to 14.
    ShapeBuffer shape({98, 98, 112, 112});
    shape.Polygon(Square(100, 100, 110, 110));
    ASSERT_EQ(dt::f_shp_out(engine.get(), 0, shape.Finish(), -90, -95, nullptr), 0);
    EXPECT_EQ(surface.At(10, 5), 0);
    EXPECT_EQ(surface.At(19, 14), 0);
    EXPECT_EQ(CountPixels(surface, 0, 0), 100);
}

TEST(DTypeShapes, TriangleCoverageAddsUpToItsArea) {
    Engine engine;
    Surface surface(8, 64, 64, 255);
    ASSERT_EQ(surface.Select(engine.get()), 0);
    ASSERT_EQ(dt::f_set_stl(engine.get(), dt::f_new_stl(engine.get(), 0, 0, 0, 0, 0, 0)), 0);
    ShapeBuffer shape({0, 0, 64, 64});
    shape.Polygon({{5.5, 3.25}, {50.75, 20.5}, {12.25, 55}});
    ASSERT_EQ(dt::f_shp_out_nzw(engine.get(), 0, shape.Finish(), 0, 0, nullptr), 0);
    double ink = 0;
    for (int y = 0; y < 64; ++y) {
        // Each pixel adds its covered share, from 0 to 1, so the sum is an area in pixels.
        for (int x = 0; x < 64; ++x) ink += (255 - surface.At(x, y)) / 255.0;
    }
    // Half the cross product of two edges from the first corner: (2341.6875 - 116.4375) / 2 =
    // 1112.625.
    const double area = std::abs((50.75 - 5.5) * (55 - 3.25) - (12.25 - 5.5) * (20.5 - 3.25)) / 2;
    EXPECT_NEAR(ink, area, 1.0);
}

TEST(DTypeShapes, CurveRecordsBendTheOutline) {
    Engine engine;
    Surface surface(8, 64, 64, 255);
    ASSERT_EQ(surface.Select(engine.get()), 0);
    ASSERT_EQ(dt::f_set_stl(engine.get(), dt::f_new_stl(engine.get(), 0, 0, 0, 0, 0, 0)), 0);
    // A half disc of radius 20 about (32, 40): the diameter, then two quarter arcs.
    ShapeBuffer shape({0, 0, 64, 64});
    // 0.5522847498 is the usual control point distance for a quarter circle of radius 1 drawn as a
    // cubic curve; here it gives about 11.05.
    const double k = 20 * 0.5522847498;
    shape.Polygon({{12, 40}, {52, 40}});
    // The three vectors are each relative to the point before. They add up to (-20, -20), which
    // takes the outline from (52, 40) to the top at (32, 20).
    shape.Curve(8, {0, -k, -(20 - k), -(20 - k), -k, 0});
    // Adds up to (-20, 20) and so ends at (12, 40), where the outline began.
    shape.Curve(8, {-k, 0, -(20 - k), 20 - k, 0, k});
    ASSERT_EQ(dt::f_shp_out_nzw(engine.get(), 0, shape.Finish(), 0, 0, nullptr), 0);
    double ink = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) ink += (255 - surface.At(x, y)) / 255.0;
    }
    // FreeType flattens the arcs by chords, which lose a little of the area.
    EXPECT_NEAR(ink, std::numbers::pi * 400 / 2, 6.0);
    // One point inside the arc and one below the diameter show that the curve bends upward.
    EXPECT_EQ(surface.At(32, 25), 0);
    EXPECT_EQ(surface.At(32, 45), 255);
}

TEST(DTypeShapes, FillRulesDifferOnlyWhereTheStarOverlapsItself) {
    struct Case {
        bool evenOdd;
        int centre;
    };
    // The centre is wound twice: an even count leaves it at 255, while the non-zero rule paints it
    // 0.
    for (const Case& c : {Case{true, 255}, Case{false, 0}}) {
        SCOPED_TRACE(c.evenOdd ? "even-odd" : "non-zero");
        Engine engine;
        Surface surface(8, 80, 80, 255);
        ASSERT_EQ(surface.Select(engine.get()), 0);
        ASSERT_EQ(dt::f_set_stl(engine.get(), dt::f_new_stl(engine.get(), 0, 0, 0, 0, 0, 0)), 0);
        ShapeBuffer shape({0, 0, 80, 80});
        shape.Polygon(Star(40, 40, 35));
        const auto fill = c.evenOdd ? dt::f_shp_out : dt::f_shp_out_nzw;
        ASSERT_EQ(fill(engine.get(), 0, shape.Finish(), 0, 0, nullptr), 0);
        EXPECT_EQ(surface.At(40, 40), c.centre);
        // A point of the star is wound once either way.
        EXPECT_EQ(surface.At(40, 10), 0);
    }
}

TEST(DTypeShapes, TransparencyBlendsTheColourWithWhatIsBeneath) {
    struct Case {
        int transparency;
        int expectedBlue;
    };
    // Red over white keeps red at 255, while blue and green rise from 0 by the share of white that
    // shows through. A transparency of 64 gives 255 * 64 / 255 = 64; 0 hides the white and 255
    // leaves it as it was.
    for (const Case& c : {Case{0, 0}, Case{128, 128}, Case{64, 64}, Case{255, 255}}) {
        SCOPED_TRACE(c.transparency);
        Engine engine;
        Surface surface(24, 16, 16, 255);
        ASSERT_EQ(surface.Select(engine.get()), 0);
        const dt::DtStyleId style = dt::f_new_stl(engine.get(), 0, 0, c.transparency, 255, 0, 0);
        ASSERT_GE(style, 0);
        ASSERT_EQ(dt::f_set_stl(engine.get(), style), 0);
        ShapeBuffer shape({0, 0, 16, 16});
        shape.Polygon(Square(2, 2, 12, 12));
        ASSERT_EQ(dt::f_shp_out_nzw(engine.get(), 0, shape.Finish(), 0, 0, nullptr), 0);
        EXPECT_NEAR(surface.At(5, 5, 0), c.expectedBlue, 1);
        EXPECT_NEAR(surface.At(5, 5, 1), c.expectedBlue, 1);
        EXPECT_EQ(surface.At(5, 5, 2), 255);
    }
}

TEST(DTypeShapes, EightBitSurfacesTakeTheStyleAsGray) {
    Engine engine;
    Surface surface(8, 16, 16, 255);
    ASSERT_EQ(surface.Select(engine.get()), 0);
    // Equal channels give the same gray however red, green and blue are weighted.
    ASSERT_EQ(dt::f_set_stl(engine.get(), dt::f_new_stl(engine.get(), 0, 0, 0, 100, 100, 100)), 0);
    ShapeBuffer shape({0, 0, 16, 16});
    shape.Polygon(Square(0, 0, 4, 4));
    ASSERT_EQ(dt::f_shp_out_nzw(engine.get(), 0, shape.Finish(), 0, 0, nullptr), 0);
    EXPECT_EQ(surface.At(0, 0), 100);
    EXPECT_EQ(surface.At(4, 0), 255);
}

TEST(DTypeShapes, ClipsKeepOutputInsideTheSurfaceTheDrawableAreaAndTheClipRectangle) {
    Engine engine;
    Surface surface(8, 32, 32, 255);
    // Set before a surface is selected, the reverse of the other tests, so a style must survive
    // the selection.
    ASSERT_EQ(dt::f_set_stl(engine.get(), dt::f_new_stl(engine.get(), 0, 0, 0, 0, 0, 0)), 0);
    const dt::SurfaceRecord record{32, 32, nullptr};
    ASSERT_EQ(surface.Select(engine.get()), 0);
    // The far edges are exclusive: columns 4 to 19 and rows 6 to 21 stay open, 16 by 16 pixels.
    ASSERT_EQ(dt::f_set_clp(engine.get(), 1, 4, 6, 20, 22), 0);
    ShapeBuffer shape({-1000, -1000, 1000, 1000});
    shape.Polygon(Square(-500, -500, 500, 500));
    ASSERT_EQ(dt::f_shp_out_nzw(engine.get(), 0, shape.Finish(), 0, 0, nullptr), 0);
    EXPECT_EQ(CountPixels(surface, 0, 0), 16 * 16);
    EXPECT_EQ(surface.At(4, 6), 0);
    EXPECT_EQ(surface.At(3, 6), 255);
    EXPECT_EQ(surface.At(19, 21), 0);
    EXPECT_EQ(surface.At(20, 21), 255);
    // A surface with a size but no pixels is refused.
    EXPECT_EQ(dt::f_set_mdc(engine.get(), 8, 0, &record, 0, 0, 32, 32), -1);
}

TEST(DTypeShapes, NoSurfaceOrABrokenShapeIsAFailure) {
    Engine engine;
    const dt::SurfaceRecord none{0, 0, nullptr};
    // An empty record with 0 bits is accepted and means that no surface is selected, so the
    // failure shows up at the output call.
    ASSERT_EQ(dt::f_set_mdc(engine.get(), 0, 0, &none, 0, 0, 0, 0), 0);
    ShapeBuffer square({0, 0, 8, 8});
    square.Polygon(Square(0, 0, 4, 4));
    EXPECT_EQ(dt::f_shp_out(engine.get(), 0, square.Finish(), 0, 0, nullptr), -1);

    Surface surface(8, 8, 8, 255);
    ASSERT_EQ(surface.Select(engine.get()), 0);
    ShapeBuffer broken({0, 0, 8, 8});
    broken.Polygon(Square(0, 0, 4, 4));
    std::vector<std::uint8_t> bytes(broken.Finish(), broken.Finish() + 16 + 16 + 3 * 18);
    // ShapeBuffer writes the record codes 8, 16, 20 and 24, and 99 is none of them. The 8 that
    // follows still ends the shape, so the unknown code is the reason for the refusal.
    bytes.push_back(99);
    bytes.push_back(0);
    bytes.push_back(8);
    EXPECT_EQ(dt::f_shp_out(engine.get(), 0, bytes.data(), 0, 0, nullptr), -1);
}

}  // namespace
