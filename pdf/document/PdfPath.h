#pragma once
// The current path of the graphics state and the path a painting command keeps: subpaths of
// cubic segments in the coordinates they were given in, with a running bounding box.
//
// A straight segment is a cubic whose control points equal its ends. Control points count in
// the bounding box, and so does a lone move-to.

#include <cstdint>
#include <memory>
#include <vector>

#include "support/core/Rect.h"

struct PdfPathSegment {
    v5r::Point start;
    v5r::Point control1;
    v5r::Point control2;
    v5r::Point end;
};

class PdfPath {
public:
    using Subpath = std::vector<PdfPathSegment>;

    PdfPath();
    PdfPath(const PdfPath& other) { Assign(other); }
    PdfPath& operator=(const PdfPath& other);
    ~PdfPath() = default;

    void Clear();
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void ClosePath();
    // Replaces the path with a closed circle of four curves.
    void Circle(double cx, double cy, double r);
    // Deep copy; the last subpath becomes the current one.
    void Assign(const PdfPath& other);

    // The bounding box, normalised; an empty path spans -9999999 ... 9999999.
    v5r::Rect GetBounds() const;
    v5r::Point GetCurrentPoint() const { return current_; }
    std::size_t GetSubpathCount() const { return subpaths_.size(); }
    const Subpath& GetSubpath(std::size_t index) const { return *subpaths_.at(index); }
    bool IsClosed(std::size_t index) const { return closed_.at(index) != 0; }
    bool HasCurrentSubpath() const { return currentSubpath_ != nullptr; }

private:
    static constexpr double kEmptyMin = 9999999;
    static constexpr double kEmptyMax = -9999999;

    void OpenSubpath();
    void Append(v5r::Point control1, v5r::Point control2, v5r::Point end);
    void Grow(v5r::Point p);

    v5r::Point current_;
    PdfPathSegment scratch_{};
    Subpath* currentSubpath_ = nullptr;
    std::vector<std::unique_ptr<Subpath>> subpaths_;
    std::vector<std::int32_t> closed_;
    double minX_ = kEmptyMin, minY_ = kEmptyMin, maxX_ = kEmptyMax, maxY_ = kEmptyMax;
};
