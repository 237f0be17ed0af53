/*
 * Checks PdfMatrix against small matrices whose results can be worked out by hand: how they are
 * classified, multiplied, inverted and applied to points, vectors and rectangles. A matrix (a, b,
 * c, d, e, f) maps x to ax + cy + e and y to bx + dy + f. The last test changes one matrix
 * repeatedly, asking about it between changes.
 */
#include "pdf/document/PdfMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct MatrixCase {
    const char* name;
    PdfMatrix matrix;
    bool identity;
    bool rotated90;
    bool rotatedMinus90;
    bool rotated;
    double angle;
    bool flippedX;
    bool flippedY;
    bool skewed;
};

TEST(PdfMatrix, ClassifiesAndDecomposes) {
    // The identity counts as flipped in y and the page flip does not, so the flag follows a
    // positive y scale. IsRotated90 and IsRotatedMinus90 also demand that nothing is shifted: the
    // moved quarter turn fails the first yet is still rotated by 90. Negative scales on both axes
    // are reported as an x flip with angle 0, not as a half turn.
    const MatrixCase cases[] = {
        {"identity", PdfMatrix(1, 0, 0, 1, 0, 0), true, false, false, false, 0, false, true, false},
        {"tiny shift", PdfMatrix(1, 0, 0, 1, 0.0001, 0), false, false, false, false, 0, false, true,
         false},
        {"quarter turn", PdfMatrix(0, 1, -1, 0, 0, 0), false, true, false, true, 90, false, true,
         false},
        {"quarter turn moved", PdfMatrix(0, 1, -1, 0, 5, 0), false, false, false, true, 90, false,
         true, false},
        {"minus quarter turn", PdfMatrix(0, -1, 1, 0, 0, 0), false, false, true, true, -90, false,
         true, false},
        {"page flip", PdfMatrix(1, 0, 0, -1, 0, 792), false, false, false, false, 0, false, false,
         false},
        {"mirror x", PdfMatrix(-2, 0, 0, -1, 0, 0), false, false, false, false, 0, true, false,
         false},
        {"skew", PdfMatrix(1, 0, 1, 1, 0, 0), false, false, false, false, 0, false, true, true},
    };
    for (const MatrixCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.matrix.IsIdentity(), c.identity);
        EXPECT_EQ(c.matrix.IsRotated90(), c.rotated90);
        EXPECT_EQ(c.matrix.IsRotatedMinus90(), c.rotatedMinus90);
        EXPECT_EQ(c.matrix.IsRotated(), c.rotated);
        EXPECT_NEAR(c.matrix.GetRotation(), c.angle, 1e-9);
        EXPECT_EQ(c.matrix.IsFlippedX(), c.flippedX);
        EXPECT_EQ(c.matrix.IsFlippedY(), c.flippedY);
        EXPECT_EQ(c.matrix.IsSkewed(), c.skewed);
        EXPECT_FALSE(c.matrix.IsDistorted());
    }
}

TEST(PdfMatrix, MultipliesInPointOrderAndInverts) {
    const PdfMatrix scale(2, 0, 0, 4, 0, 0);
    const PdfMatrix shift(1, 0, 0, 1, 10, 20);
    // Scale first, then shift.
    const v5r::Point p = scale.Multiply(shift).TransformPoint({1, 1});
    EXPECT_EQ(p, (v5r::Point{12, 24}));
    PdfMatrix ctm = shift;
    // The scale goes in front of the shift already held: (1, 1) becomes (2, 4), then (12, 24). The
    // other order would give (22, 84).
    ctm.PreMultiply(scale);
    EXPECT_EQ(ctm.TransformPoint({1, 1}), (v5r::Point{12, 24}));
    // Vectors ignore the shift.
    EXPECT_EQ(ctm.TransformVector({1, 1}), (v5r::Point{2, 4}));

    PdfMatrix inverse = ctm;
    ASSERT_EQ(inverse.Invert(), 1);
    const v5r::Point back = inverse.TransformPoint({12, 24});
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 1, 1e-12);
    EXPECT_TRUE(ctm.Multiply(inverse).IsIdentity());

    PdfMatrix singular(2, 0, 0, 0, 3, 4);
    // The determinant is 2 * 0 - 0 * 0 = 0; Invert reports 0 and leaves the matrix as it was.
    EXPECT_EQ(singular.Invert(), 0);
    EXPECT_EQ(singular.a(), 2);
    EXPECT_EQ(singular.e(), 3);
    EXPECT_EQ(singular.f(), 4);
}

TEST(PdfMatrix, MapsRectanglesToTheirBoundingBox) {
    const double h = 1 / std::sqrt(2.0);
    const v5r::Rect rotated = PdfMatrix(h, h, -h, h, 0, 0).TransformRect(v5r::Rect(0, 0, 10, 10));
    // The turned square has corners (0, 0), (10h, 10h), (0, 20h) and (-10h, 10h), so its box
    // starts left of the origin.
    EXPECT_NEAR(rotated.x, -10 * h, 1e-9);
    EXPECT_NEAR(rotated.y, 0, 1e-9);
    EXPECT_NEAR(rotated.width, 20 * h, 1e-9);
    EXPECT_NEAR(rotated.height, 20 * h, 1e-9);
    EXPECT_EQ(PdfMatrix(2, 0, 0, -1, 0, 100).TransformRect(v5r::Rect(10, 10, 5, 20)),
              v5r::Rect(20, 70, 10, 20));
}

TEST(PdfMatrix, ChangesMakeTheDecompositionStale) {
    PdfMatrix m(0, 1, -1, 0, 0, 0);
    // Asking before the first change matters: an answer kept from here would show up as wrong
    // after SetIdentity.
    EXPECT_TRUE(m.IsRotated());
    const PdfMatrix copy = m;
    EXPECT_NEAR(copy.GetRotation(), 90, 1e-9);
    m.SetIdentity();
    EXPECT_FALSE(m.IsRotated());
    m.Set(-1, 0, 0, 1, 0, 0);
    EXPECT_TRUE(m.IsFlippedX());
    ASSERT_EQ(m.Invert(), 1);
    EXPECT_TRUE(m.IsFlippedX());
    // Two mirrors cancel out, so the flip has to disappear.
    m.PreMultiply(PdfMatrix(-1, 0, 0, 1, 0, 0));
    EXPECT_FALSE(m.IsFlippedX());
}

}  // namespace
