#pragma once
// The affine transformation of the PDF engine: [a b c d e f] with points as row vectors
// (x' = a·x + c·y + e, y' = b·x + d·y + f), kept as a full 3x3 matrix whose third column is
// 0 0 1 after every constructor and setter.
//
// The matrix remembers a decomposition (mirroring, rotation angle, skew, distortion) computed
// on the first query after a change; the devices and the page model ask it whether an image or
// a page can be drawn axis-aligned.

#include <cstdint>

#include "support/core/Rect.h"

class PdfMatrix {
public:
    PdfMatrix() = default;
    PdfMatrix(double a, double b, double c, double d, double e, double f);

    void Set(double a, double b, double c, double d, double e, double f);
    void SetIdentity() { Set(1, 0, 0, 1, 0, 0); }
    void Assign(const PdfMatrix& other) { *this = other; }

    double a() const { return a_; }
    double b() const { return b_; }
    double c() const { return c_; }
    double d() const { return d_; }
    double e() const { return e_; }
    double f() const { return f_; }

    // this × other: a point is transformed by this first, then by other.
    PdfMatrix Multiply(const PdfMatrix& other) const;
    // this := other × this.
    void PreMultiply(const PdfMatrix& other);
    // 0 and no change when the determinant is exactly 0, else 1.
    int Invert();

    v5r::Point TransformPoint(v5r::Point point) const;
    v5r::Point TransformVector(v5r::Point vector) const;
    // The bounding rectangle of the mapped rectangle, with non-negative extents.
    v5r::Rect TransformRect(const v5r::Rect& rect) const;

    bool IsIdentity() const;
    // True when the six coefficients are equal (the decomposition cache is not compared).
    bool SameAs(const PdfMatrix& other) const {
        return a_ == other.a_ && b_ == other.b_ && c_ == other.c_ && d_ == other.d_ && e_ == other.e_ &&
               f_ == other.f_;
    }
    bool HasRotationOrSkew() const { return b_ != 0 || c_ != 0; }
    bool IsRotated90() const;
    bool IsRotatedMinus90() const;

    bool IsFlippedX() const;
    bool IsFlippedY() const;
    bool IsSkewed() const;
    bool IsDistorted() const;
    // The rotation angle in degrees.
    double GetRotation() const;
    // The rotation angle's magnitude exceeds one degree.
    bool IsRotated() const;

private:
    struct Decomposition {
        std::int32_t flippedX = 0;
        std::int32_t flippedY = 0;
        std::int32_t skewed = 0;
        std::int32_t distorted = 0;
        double angle = 0;
    };

    bool HasPlainThirdColumn() const { return m13_ == 0 && m23_ == 0 && m33_ == 1; }
    const Decomposition& Decomposed() const;
    void Decompose() const;

    double a_ = 1, b_ = 0, c_ = 0, d_ = 1, e_ = 0, f_ = 0;
    double m13_ = 0, m23_ = 0, m33_ = 1;
    // The cache is filled by the const queries; a change of the values marks it stale.
    mutable bool valid_ = false;
    mutable Decomposition cache_;
};
