#pragma once
// The shape arrays of one paint of the raster device and the shape buffer the glyph engine
// fills from them.
//
// Entries are in device pixels. A move starts a subpath (16 closed, 17 open), a line goes to
// its point, and a cubic curve takes three entries: the first holds op 24, the step count and
// the first control point, the next two (op 0) the second control point and the end point.

#include <cstdint>
#include <vector>

#include "support/core/Rect.h"

class PdfPath;

class DTypeShape {
public:
    enum Op : std::uint8_t {
        kCurvePoint = 0,
        kMoveClosed = 16,
        kMoveOpen = 17,
        kLine = 20,
        kCurve = 24
    };
    struct Entry {
        std::uint8_t op;
        std::uint8_t steps;
        double x;
        double y;
    };
    // Bounding box of the shape buffer, in whole device pixels.
    struct Box {
        std::int32_t x0;
        std::int32_t y0;
        std::int32_t x1;
        std::int32_t y1;
    };

    // The path's subpaths in order. A segment whose control points leave its ends is a curve
    // of trunc(min(sum |dx|, sum |dy|, 255)) steps, or a line when that is below 2. A subpath
    // that never leaves its start point becomes one line 0.01 down so that the dot paints.
    // Snapping rounds every coordinate to a whole pixel first.
    static DTypeShape FromPath(const PdfPath& path, bool snap);
    // The step count of a cubic's control polygon.
    static std::uint8_t CurveSteps(v5r::Point p0, v5r::Point c1, v5r::Point c2, v5r::Point p3);

    void MoveTo(v5r::Point point, bool closed);
    void LineTo(v5r::Point point);
    void CurveTo(std::uint8_t steps, v5r::Point c1, v5r::Point c2, v5r::Point p3);
    // A closed contour, turned so that it winds positively: contours added this way fill as
    // their union by the non-zero rule.
    void AddPolygon(std::vector<v5r::Point> points);
    // A full circle of four cubics, winding positively.
    void AddCircle(v5r::Point centre, double radius);

    const std::vector<Entry>& Entries() const { return entries_; }
    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    // The engine's shape buffer: the box, the first point, one record per further entry
    // (moves absolute, lines and curves relative to the previous point), and the end byte.
    std::vector<std::uint8_t> Encode(const Box& box) const;

private:
    std::vector<Entry> entries_;
};
