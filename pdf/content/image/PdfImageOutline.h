#pragma once
// The outline of a transformed image: closed polygons of device points (each image records its
// four corners as one subpath) with their bounding box. A straight segment is kept as a cubic
// one whose control points equal its ends.

#include <array>
#include <cstdint>
#include <vector>

#include "support/core/Rect.h"

class PdfImageOutline {
public:
    struct Point {
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool operator==(const Point&) const = default;
    };
    using Segment = std::array<Point, 4>;
    struct Subpath {
        std::vector<Segment> segments;
        bool closed = false;
    };

    // Starts a new, open subpath at the point.
    void MoveTo(std::int32_t x, std::int32_t y);
    // A segment from the current point; starts a subpath at (0, 0) when there is none.
    void LineTo(std::int32_t x, std::int32_t y);
    // A line back to the first point of the current subpath, which becomes closed.
    void Close();
    void Clear();
    void CopyFrom(const PdfImageOutline& other);
    // The box of every point given, normalised; the starting extremes while there are none.
    v5r::IntRect GetBounds() const;

    const std::vector<Subpath>& GetSubpaths() const { return subpaths_; }
    Point GetCurrentPoint() const { return current_; }

private:
    void Widen(Point point);

    Point current_;
    Point start_;
    std::vector<Subpath> subpaths_;
    std::int32_t minX_ = 2147483647;
    std::int32_t minY_ = 2147483647;
    std::int32_t maxX_ = -2147483647;
    std::int32_t maxY_ = -2147483647;
};
