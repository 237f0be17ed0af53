/*
 * Builds a flat list of move, line and curve entries from device-space geometry and serialises it
 * into the byte buffer for the glyph engine. A list comes either from a path or from polygons and
 * circles added one by one. These builders open each contour with a move, which Encode relies on
 * because it writes the first entry as a bare point without an op. Encode comes last and needs at
 * least one entry, so test Empty() first where a path may yield nothing.
 */
#include "pdf/devices/DTypeShape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pdf/document/PdfPath.h"

namespace {

// The kappa of a quarter circle drawn as one cubic.
constexpr double kKappa = 0.5522847498307936;

// Adding 0.5 and truncating sends 2.4 to 2 and 2.5 to 3.
v5r::Point Snapped(v5r::Point point, bool snap) {
    if (!snap) return point;
    return {std::trunc(point.x + 0.5), std::trunc(point.y + 0.5)};
}

bool IsStraight(const PdfPathSegment& s) { return s.control1 == s.start && s.control2 == s.end; }

// A subpath of straight segments that never leave its start point.
bool IsDot(const PdfPath::Subpath& subpath) {
    // Reading front() needs a non-empty subpath, which FromPath ensures by skipping empty ones
    // first. The test sees unsnapped coordinates, so a tiny line that only snapping collapses does
    // not count as a dot.
    const v5r::Point start = subpath.front().start;
    return std::all_of(subpath.begin(), subpath.end(),
                       [&](const PdfPathSegment& s) { return IsStraight(s) && s.end == start; });
}

template <typename T>
void Put(std::vector<std::uint8_t>& out, T value) {
    // The argument's type fixes the field width, 4 bytes for an int32 and 8 for a double, in host
    // byte order. Changing the type at a call changes the buffer layout.
    std::uint8_t raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    out.insert(out.end(), raw, raw + sizeof value);
}

void PutPoint(std::vector<std::uint8_t>& out, double x, double y) {
    Put(out, x);
    Put(out, y);
}

// Gives twice the enclosed area, as only the sign is used: a unit square yields 2 or -2 depending
// on its direction.
double SignedArea(const std::vector<v5r::Point>& points) {
    double area = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const v5r::Point& a = points[i];
        const v5r::Point& b = points[(i + 1) % points.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

}  // namespace

std::uint8_t DTypeShape::CurveSteps(v5r::Point p0, v5r::Point c1, v5r::Point c2, v5r::Point p3) {
    const double sumX = std::fabs(c1.x - p0.x) + std::fabs(c2.x - c1.x) + std::fabs(p3.x - c2.x);
    const double sumY = std::fabs(c1.y - p0.y) + std::fabs(c2.y - c1.y) + std::fabs(p3.y - c2.y);
    // The smaller sum decides, so a control polygon that is flat in x or y gets 0 steps. Sums of
    // 12.7 and 3.9 give 3.
    const double steps = std::min({sumX, sumY, 255.0});
    // Written as a negation so that a NaN also returns 0 and never reaches the cast.
    if (!(steps > 0)) return 0;
    return static_cast<std::uint8_t>(steps);
}

DTypeShape DTypeShape::FromPath(const PdfPath& path, bool snap) {
    DTypeShape shape;
    for (std::size_t i = 0; i < path.GetSubpathCount(); ++i) {
        const PdfPath::Subpath& subpath = path.GetSubpath(i);
        if (subpath.empty()) continue;
        const v5r::Point start = Snapped(subpath.front().start, snap);
        shape.MoveTo(start, path.IsClosed(i));
        if (IsDot(subpath)) {
            shape.LineTo({start.x, start.y + 0.01});
            continue;
        }
        for (const PdfPathSegment& segment : subpath) {
            const v5r::Point p0 = Snapped(segment.start, snap);
            const v5r::Point p3 = Snapped(segment.end, snap);
            if (!IsStraight(segment)) {
                const v5r::Point c1 = Snapped(segment.control1, snap);
                const v5r::Point c2 = Snapped(segment.control2, snap);
                // Counted on the snapped points, so a curve that snapping shrinks below 2 steps
                // falls through to the line.
                const std::uint8_t steps = CurveSteps(p0, c1, c2, p3);
                if (steps >= 2) {
                    shape.CurveTo(steps, c1, c2, p3);
                    continue;
                }
            }
            shape.LineTo(p3);
        }
    }
    return shape;
}

void DTypeShape::MoveTo(v5r::Point point, bool closed) {
    entries_.push_back({closed ? kMoveClosed : kMoveOpen, 0, point.x, point.y});
}

void DTypeShape::LineTo(v5r::Point point) { entries_.push_back({kLine, 0, point.x, point.y}); }

void DTypeShape::CurveTo(std::uint8_t steps, v5r::Point c1, v5r::Point c2, v5r::Point p3) {
    entries_.push_back({kCurve, steps, c1.x, c1.y});
    entries_.push_back({kCurvePoint, 0, c2.x, c2.y});
    entries_.push_back({kCurvePoint, 0, p3.x, p3.y});
}

void DTypeShape::AddPolygon(std::vector<v5r::Point> points) {
    if (points.size() < 3) return;
    // The closing edge is not added as a line; the closed move stands for it.
    if (SignedArea(points) < 0) std::reverse(points.begin(), points.end());
    MoveTo(points.front(), true);
    for (std::size_t i = 1; i < points.size(); ++i) LineTo(points[i]);
}

void DTypeShape::AddCircle(v5r::Point c, double r) {
    const double k = r * kKappa;
    // The step count of each quarter follows the radius: 0.5 gives 2, 12.7 gives 12 and 400 gives
    // 255, the largest value the byte holds.
    const auto steps = static_cast<std::uint8_t>(std::clamp(std::trunc(r), 2.0, 255.0));
    MoveTo({c.x + r, c.y}, true);
    CurveTo(steps, {c.x + r, c.y + k}, {c.x + k, c.y + r}, {c.x, c.y + r});
    CurveTo(steps, {c.x - k, c.y + r}, {c.x - r, c.y + k}, {c.x - r, c.y});
    CurveTo(steps, {c.x - r, c.y - k}, {c.x - k, c.y - r}, {c.x, c.y - r});
    CurveTo(steps, {c.x + k, c.y - r}, {c.x + r, c.y - k}, {c.x + r, c.y});
}

std::vector<std::uint8_t> DTypeShape::Encode(const Box& box) const {
    std::vector<std::uint8_t> out;
    // The largest record, a curve, takes 2 + 4 + 48 = 54 bytes for three entries, so this reserve
    // covers the whole buffer without regrowth.
    out.reserve(entries_.size() * 54 + 512);
    Put(out, box.x0);
    Put(out, box.y0);
    Put(out, box.x1);
    Put(out, box.y1);
    PutPoint(out, entries_.front().x, entries_.front().y);
    double x = entries_.front().x;
    double y = entries_.front().y;
    for (std::size_t i = 1; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.op == kMoveClosed || e.op == kMoveOpen) {
            out.push_back(16);
            out.push_back(0);
            PutPoint(out, e.x, e.y);
        } else if (e.op == kLine) {
            out.push_back(20);
            out.push_back(0);
            // Relative to the running point x, y: from (10, 10) a line to (13, 9) is written as 3,
            // -1.
            PutPoint(out, e.x - x, e.y - y);
        } else if (e.op == kCurve && i + 2 < entries_.size()) {
            out.push_back(24);
            out.push_back(0);
            Put(out, static_cast<std::int32_t>(e.steps));
            const Entry& c2 = entries_[i + 1];
            const Entry& p3 = entries_[i + 2];
            PutPoint(out, e.x - x, e.y - y);
            // The three deltas chain, each measured from the point before it and not from the
            // start of the curve.
            PutPoint(out, c2.x - e.x, c2.y - e.y);
            PutPoint(out, p3.x - c2.x, p3.y - c2.y);
            // Skips the two entries just consumed. The continue then keeps the code below from
            // setting the running point to the first control point.
            i += 2;
            x = p3.x;
            y = p3.y;
            continue;
        } else {
            continue;
        }
        x = e.x;
        y = e.y;
    }
    out.push_back(8);
    return out;
}
