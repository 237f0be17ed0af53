#pragma once
// Builds the outline of a stroked path as one shape of positively winding contours, to be
// filled by the non-zero rule: a quadrilateral per straight piece, the joins at the inner
// vertices (miter, round or bevel) and the caps at the ends of open pieces (butt, round or
// projecting square). Curves are cut into straight pieces by their step counts; a dash
// pattern cuts the pieces first.
//
// Filling the union at once paints every pixel once, so transparent strokes keep an even
// tint where segments meet.

#include <cstdint>
#include <vector>

#include "pdf/devices/DTypeShape.h"
#include "support/core/Rect.h"

class PdfPath;

class DTypeStroker {
public:
    struct Pen {
        double width = 1;
        std::int32_t cap = 0;
        std::int32_t join = 0;
        double miterLimit = 10;
        // Dash lengths and phase in device pixels; empty for a solid line.
        std::vector<double> dash;
        double dashPhase = 0;
    };

    explicit DTypeStroker(const Pen& pen);

    DTypeShape Stroke(const PdfPath& path, bool snap) const;

private:
    struct Polyline {
        std::vector<v5r::Point> points;
        bool closed = false;
    };

    static std::vector<Polyline> Flatten(const PdfPath& path, bool snap);
    std::vector<Polyline> Dash(const std::vector<Polyline>& lines) const;
    void StrokePolyline(const Polyline& line, DTypeShape& shape) const;
    void AddDot(v5r::Point point, DTypeShape& shape) const;
    void AddSegment(v5r::Point from, v5r::Point to, DTypeShape& shape) const;
    void AddJoin(v5r::Point before, v5r::Point at, v5r::Point after, DTypeShape& shape) const;
    void AddCap(v5r::Point end, v5r::Point direction, DTypeShape& shape) const;

    Pen pen_;
    double half_;
};
