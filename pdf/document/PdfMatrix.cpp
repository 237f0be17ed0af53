/*
 * Combines, inverts and applies page transformations as 3x3 products, and classifies them as
 * mirrored, turned, skewed or distorted. The classifying queries go through Decomposed, which
 * fills a cache once per change, so code that writes the coefficients must leave valid_ false: Set
 * and Invert clear it, and Multiply writes into a fresh object. Mapping points and vectors ignores
 * the third column, which takes part in products, the inverse and the identity and quarter-turn
 * tests.
 */
#include "pdf/document/PdfMatrix.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerMinusDegree = -0.017453292519943295;
// Edges of the mapped unit square that differ by more than this are a distorted mapping.
constexpr double kDistortionTolerance = 0.1;

// The angle of a vector to the x axis in degrees, within -90 ... 90.
double AngleOf(v5r::Point v) {
    // A vertical vector has no finite quotient, so it is answered here; the zero vector gives 90
    // too. The quotient below loses the quadrant: (-1, 0) gives 0 just like (1, 0), so a half turn
    // can't be told from the angle.
    if (v.x == 0) return v.y < 0 ? -90.0 : 90.0;
    return std::atan(v.y / v.x) * kDegreesPerRadian;
}

v5r::Point Minus(v5r::Point p, v5r::Point q) { return {p.x - q.x, p.y - q.y}; }

bool Differs(v5r::Point p, v5r::Point q) {
    return std::fabs(p.x - q.x) > kDistortionTolerance ||
           std::fabs(p.y - q.y) > kDistortionTolerance;
}

// A full 3x3 matrix in rows (a, b, m13), (c, d, m23), (e, f, m33).
struct Full {
    double m[3][3];
};

Full Product(const Full& x, const Full& y) {
    Full r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.m[i][j] = x.m[i][0] * y.m[0][j] + x.m[i][1] * y.m[1][j] + x.m[i][2] * y.m[2][j];
        }
    }
    return r;
}

}  // namespace

PdfMatrix::PdfMatrix(double a, double b, double c, double d, double e, double f) {
    Set(a, b, c, d, e, f);
}

void PdfMatrix::Set(double a, double b, double c, double d, double e, double f) {
    a_ = a;
    b_ = b;
    c_ = c;
    d_ = d;
    e_ = e;
    f_ = f;
    m13_ = m23_ = 0;
    m33_ = 1;
    valid_ = false;
}

namespace {

Full ToFull(double a, double b, double m13, double c, double d, double m23, double e, double f,
            double m33) {
    return Full{{{a, b, m13}, {c, d, m23}, {e, f, m33}}};
}

}  // namespace

// Points are row vectors, so the left factor acts first: scaling by 2 and then moving by 10 takes
// x = 3 to 16, the opposite order to 26.
PdfMatrix PdfMatrix::Multiply(const PdfMatrix& other) const {
    Full r = Product(ToFull(a_, b_, m13_, c_, d_, m23_, e_, f_, m33_),
                     ToFull(other.a_, other.b_, other.m13_, other.c_, other.d_, other.m23_,
                            other.e_, other.f_, other.m33_));
    PdfMatrix result;
    result.a_ = r.m[0][0];
    result.b_ = r.m[0][1];
    result.m13_ = r.m[0][2];
    result.c_ = r.m[1][0];
    result.d_ = r.m[1][1];
    result.m23_ = r.m[1][2];
    result.e_ = r.m[2][0];
    result.f_ = r.m[2][1];
    result.m33_ = r.m[2][2];
    return result;
}

// The product is complete in a temporary before the assignment, so other may be this matrix
// itself.
void PdfMatrix::PreMultiply(const PdfMatrix& other) { *this = other.Multiply(*this); }

int PdfMatrix::Invert() {
    // With a plain third column this comes down to a·d - b·c. For [2 0 0 4 10 20] it is 8 and the
    // inverse is [0.5 0 0 0.25 -5 -5], which takes (10, 20) back to (0, 0).
    const double det =
        a_ * (d_ * m33_ - m23_ * f_) - b_ * (c_ * m33_ - m23_ * e_) + m13_ * (c_ * f_ - d_ * e_);
    if (det == 0) return 0;
    // All nine elements are computed from the old values before the first field is overwritten,
    // since each depends on several of them.
    const Full inverse =
        ToFull((d_ * m33_ - m23_ * f_) / det, -(b_ * m33_ - m13_ * f_) / det,
               (b_ * m23_ - m13_ * d_) / det, -(c_ * m33_ - m23_ * e_) / det,
               (a_ * m33_ - m13_ * e_) / det, -(a_ * m23_ - m13_ * c_) / det,
               (c_ * f_ - d_ * e_) / det, -(a_ * f_ - b_ * e_) / det, (a_ * d_ - b_ * c_) / det);
    a_ = inverse.m[0][0];
    b_ = inverse.m[0][1];
    m13_ = inverse.m[0][2];
    c_ = inverse.m[1][0];
    d_ = inverse.m[1][1];
    m23_ = inverse.m[1][2];
    e_ = inverse.m[2][0];
    f_ = inverse.m[2][1];
    m33_ = inverse.m[2][2];
    valid_ = false;
    return 1;
}

v5r::Point PdfMatrix::TransformPoint(v5r::Point p) const {
    return {a_ * p.x + c_ * p.y + e_, b_ * p.x + d_ * p.y + f_};
}

v5r::Point PdfMatrix::TransformVector(v5r::Point v) const {
    return {a_ * v.x + c_ * v.y, b_ * v.x + d_ * v.y};
}

// With b and c both 0 the sides stay parallel to the axes and two opposite corners are enough.
// Otherwise four corners are bounded: [0 1 -1 0 0 0] takes a rectangle at (0, 0), 2 wide and 1
// high, to one at (-1, 0), 1 wide and 2 high.
v5r::Rect PdfMatrix::TransformRect(const v5r::Rect& rect) const {
    if (!HasRotationOrSkew() && !IsDistorted()) {
        const v5r::Point p = TransformPoint({rect.x, rect.y});
        const v5r::Point q = TransformPoint({rect.x + rect.width, rect.y + rect.height});
        return v5r::Rect::FromCorners(p.x, p.y, q.x, q.y);
    }
    const v5r::Point corners[4] = {TransformPoint({rect.x, rect.y}),
                                   TransformPoint({rect.x + rect.width, rect.y}),
                                   TransformPoint({rect.x + rect.width, rect.y + rect.height}),
                                   TransformPoint({rect.x, rect.y + rect.height})};
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const v5r::Point& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return v5r::Rect(minX, minY, maxX - minX, maxY - minY);
}

bool PdfMatrix::IsIdentity() const {
    return a_ == 1 && b_ == 0 && c_ == 0 && d_ == 1 && e_ == 0 && f_ == 0 && HasPlainThirdColumn();
}

bool PdfMatrix::IsRotated90() const {
    return a_ == 0 && b_ == 1 && c_ == -1 && d_ == 0 && e_ == 0 && f_ == 0 && HasPlainThirdColumn();
}

bool PdfMatrix::IsRotatedMinus90() const {
    return a_ == 0 && b_ == -1 && c_ == 1 && d_ == 0 && e_ == 0 && f_ == 0 && HasPlainThirdColumn();
}

bool PdfMatrix::IsFlippedX() const { return Decomposed().flippedX != 0; }
bool PdfMatrix::IsFlippedY() const { return Decomposed().flippedY != 0; }
bool PdfMatrix::IsSkewed() const { return Decomposed().skewed != 0; }
bool PdfMatrix::IsDistorted() const { return Decomposed().distorted != 0; }
double PdfMatrix::GetRotation() const { return Decomposed().angle; }
bool PdfMatrix::IsRotated() const { return std::fabs(Decomposed().angle) > 1.0; }

const PdfMatrix::Decomposition& PdfMatrix::Decomposed() const {
    if (!valid_) Decompose();
    return cache_;
}

void PdfMatrix::Decompose() const {
    cache_ = Decomposition{};
    // Axis-aligned matrices need no trigonometry; angle, skew and distortion stay 0. A positive d
    // counts as flipped in y, so the identity is flipped and [1 0 0 -1 0 0] is not.
    if (b_ == 0 && c_ == 0 && HasPlainThirdColumn()) {
        cache_.flippedX = a_ < 0;
        cache_.flippedY = d_ > 0;
        valid_ = true;
        return;
    }
    const PdfMatrix linear(a_, b_, c_, d_, 0, 0);
    const v5r::Point p0 = linear.TransformPoint({0, 0});
    const v5r::Point p1 = linear.TransformPoint({1, 0});
    const v5r::Point p2 = linear.TransformPoint({1, 1});
    const v5r::Point p3 = linear.TransformPoint({0, 1});
    const v5r::Point u = Minus(p1, p0);
    const v5r::Point v = Minus(p3, p0);
    const double angleU = AngleOf(u);
    const double angleV = AngleOf(v);
    const double theta = angleU * kRadiansPerMinusDegree;
    // Turning the mapped x edge back onto the x axis leaves the mirroring in the signs of a and d.
    // For [0 1 -1 0 0 0] the angle is 90 and the result is about the identity: flipped in y, not
    // in x.
    const PdfMatrix unrotated = linear.Multiply(
        PdfMatrix(std::cos(theta), std::sin(theta), -std::sin(theta), std::cos(theta), 0, 0));
    cache_.distorted = Differs(u, Minus(p2, p3)) || Differs(v, Minus(p2, p1));
    cache_.angle = angleU;
    cache_.flippedX = unrotated.a_ < 0;
    cache_.flippedY = unrotated.d_ > 0;
    // Perpendicular edges differ by 90 degrees in either direction, hence the two absolute values.
    // For [1 0 1 1 0 0] the angles are 0 and 45, which is 45 off and so skewed.
    cache_.skewed = std::fabs(std::fabs(angleV - angleU) - 90.0) > 1.0;
    valid_ = true;
}
