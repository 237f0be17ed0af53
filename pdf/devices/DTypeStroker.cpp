/*
 * Turns a stroked path into a shape to be filled, in which each segment, join and cap is a closed
 * contour of its own. Stroke flattens the path into polylines, cuts them by the dash pattern and
 * then outlines each resulting piece. The contours overlap freely: the shape winds them all the
 * same way, so a non-zero fill merges them. The stages must keep this order, because dashing
 * measures straight segments and each dash needs its own caps.
 */
#include "pdf/devices/DTypeStroker.h"

#include <cmath>
#include <numeric>

#include "pdf/document/PdfPath.h"

namespace {

using v5r::Point;

// A dash pattern with more pieces than this per polyline is drawn solid.
constexpr std::size_t kMaxDashPieces = 100000;

Point Add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point Sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point Scale(Point a, double s) { return {a.x * s, a.y * s}; }
double Length(Point a) { return std::hypot(a.x, a.y); }
// Positive when b turns from a towards the side that Normal(a) points to; AddJoin uses the sign to
// find the outer side of a corner.
double Cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
double Dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }

// A zero vector stays zero instead of dividing by zero. Callers compare the result with Point{} to
// detect a missing direction.
Point Unit(Point a) {
    const double length = Length(a);
    return length > 0 ? Scale(a, 1 / length) : Point{};
}

// The left normal of a unit direction.
Point Normal(Point d) { return {-d.y, d.x}; }

Point Snapped(Point point, bool snap) {
    if (!snap) return point;
    return {std::trunc(point.x + 0.5), std::trunc(point.y + 0.5)};
}

Point CubicAt(const PdfPathSegment& s, double t) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * s.start.x + b * s.control1.x + c * s.control2.x + d * s.end.x,
            a * s.start.y + b * s.control1.y + c * s.control2.y + d * s.end.y};
}

// Dropping repeated points keeps segments without a direction out of the polyline. It also reduces
// a subpath that never moves to one point, which StrokePolyline draws as a dot.
void Append(std::vector<Point>& points, Point point) {
    if (!points.empty() && points.back() == point) return;
    points.push_back(point);
}

}  // namespace

DTypeStroker::DTypeStroker(const Pen& pen) : pen_(pen), half_(pen.width / 2) {
    // The negated test replaces a NaN as well as limits below 1.
    if (!(pen_.miterLimit >= 1)) pen_.miterLimit = 10;
}

std::vector<DTypeStroker::Polyline> DTypeStroker::Flatten(const PdfPath& path, bool snap) {
    std::vector<Polyline> lines;
    for (std::size_t i = 0; i < path.GetSubpathCount(); ++i) {
        const PdfPath::Subpath& subpath = path.GetSubpath(i);
        if (subpath.empty()) continue;
        Polyline line;
        line.closed = path.IsClosed(i);
        line.points.push_back(Snapped(subpath.front().start, snap));
        for (const PdfPathSegment& segment : subpath) {
            const std::uint8_t steps = DTypeShape::CurveSteps(segment.start, segment.control1,
                                                              segment.control2, segment.end);
            const bool straight =
                segment.control1 == segment.start && segment.control2 == segment.end;
            if (!straight && steps >= 2) {
                // Only the inner points are evaluated, and the exact end point is added
                // afterwards: 4 steps give t = 0.25, 0.5 and 0.75, then the end.
                for (int k = 1; k < steps; ++k)
                    Append(line.points, Snapped(CubicAt(segment, double(k) / steps), snap));
            }
            Append(line.points, Snapped(segment.end, snap));
        }
        // StrokePolyline wraps from the last point to the first by itself. A repeated start point
        // would make a zero-length closing segment, and AddJoin would then skip the corner there.
        if (line.closed && line.points.size() > 1 && line.points.front() == line.points.back())
            line.points.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<DTypeStroker::Polyline> DTypeStroker::Dash(const std::vector<Polyline>& lines) const {
    const double period = std::accumulate(pen_.dash.begin(), pen_.dash.end(), 0.0);
    // An empty pattern, or one whose sum is zero, negative or not finite, leaves the lines solid;
    // the loops below need a positive period to advance.
    if (pen_.dash.empty() || !(period > 0) || !std::isfinite(period)) return lines;
    std::vector<Polyline> pieces;
    for (const Polyline& line : lines) {
        std::vector<Point> points = line.points;
        // Repeating the start lets the closing edge be dashed too. The last dash and the first
        // remain separate pieces even where they touch.
        if (line.closed && points.size() > 1) points.push_back(points.front());
        // Where the pattern stands at the start: index of the dash and what is left of it.
        std::size_t index = 0;
        double left = pen_.dash[0];
        // With dashes 3 and 2, a phase of 4 uses up the 3, moves to index 1 and leaves 1 of the
        // gap. A phase of -1 becomes 4 and starts the same way.
        double phase = std::fmod(pen_.dashPhase, period);
        if (phase < 0) phase += period;
        while (phase > 0) {
            if (phase < left) {
                left -= phase;
                break;
            }
            phase -= left;
            index = (index + 1) % pen_.dash.size();
            left = pen_.dash[index];
        }
        bool on = index % 2 == 0;
        Polyline current;
        if (on) current.points.push_back(points.front());
        std::size_t count = 0;
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            Point from = points[i];
            const Point to = points[i + 1];
            double remaining = Length(Sub(to, from));
            while (remaining > left && count < kMaxDashPieces) {
                // Both from and remaining move on with each cut, so the fraction applies to what
                // is left of the segment. On a length of 10 with dashes 3 and 2, the cuts fall at
                // 3, 5 and 8, giving the pieces 0 to 3 and 5 to 8.
                const Point cut = Add(from, Scale(Sub(to, from), left / remaining));
                remaining -= left;
                from = cut;
                if (on) {
                    current.points.push_back(cut);
                    pieces.push_back(std::move(current));
                    current = {};
                    ++count;
                } else {
                    current.points.push_back(cut);
                }
                // Flipped on its own and not derived from the index, so a single entry of 3
                // starting at phase 0 draws 3 and then skips 3.
                on = !on;
                index = (index + 1) % pen_.dash.size();
                left = pen_.dash[index];
            }
            // The unused part of the dash or gap carries over to the next segment. A dash that is
            // on takes the corner point as well, so it bends there and gets a join.
            left -= remaining;
            if (on) current.points.push_back(to);
        }
        if (on && current.points.size() > 1) pieces.push_back(std::move(current));
        // Past the limit the whole line is added, closed as before, and covers the pieces already
        // cut from it.
        if (count >= kMaxDashPieces) pieces.push_back({line.points, line.closed});
    }
    return pieces;
}

DTypeShape DTypeStroker::Stroke(const PdfPath& path, bool snap) const {
    DTypeShape shape;
    // A width that is zero, negative, NaN or infinite gives an empty shape, which must not go to
    // Encode.
    if (!(half_ > 0) || !std::isfinite(half_)) return shape;
    for (const Polyline& line : Dash(Flatten(path, snap))) StrokePolyline(line, shape);
    return shape;
}

// Needs at least one point, since n - 1 would wrap for none. A closed line of n points gets n
// segments and n joins but no caps; an open one gets n - 1 segments, joins at its inner points and
// a cap at each end.
void DTypeStroker::StrokePolyline(const Polyline& line, DTypeShape& shape) const {
    const std::vector<Point>& p = line.points;
    if (p.size() == 1) {
        AddDot(p[0], shape);
        return;
    }
    const std::size_t n = p.size();
    const std::size_t segments = line.closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) AddSegment(p[i], p[(i + 1) % n], shape);
    if (line.closed) {
        for (std::size_t i = 0; i < n; ++i)
            AddJoin(p[(i + n - 1) % n], p[i], p[(i + 1) % n], shape);
        return;
    }
    for (std::size_t i = 1; i + 1 < n; ++i) AddJoin(p[i - 1], p[i], p[i + 1], shape);
    AddCap(p[0], Unit(Sub(p[0], p[1])), shape);
    AddCap(p[n - 1], Unit(Sub(p[n - 1], p[n - 2])), shape);
}

// A dot has no direction, so the square lies along the axes. With any cap style other than 1 or 2
// nothing is painted.
void DTypeStroker::AddDot(Point point, DTypeShape& shape) const {
    if (pen_.cap == 1) {
        shape.AddCircle(point, half_);
    } else if (pen_.cap == 2) {
        shape.AddPolygon({{point.x - half_, point.y - half_},
                          {point.x + half_, point.y - half_},
                          {point.x + half_, point.y + half_},
                          {point.x - half_, point.y + half_}});
    }
}

void DTypeStroker::AddSegment(Point from, Point to, DTypeShape& shape) const {
    const Point d = Unit(Sub(to, from));
    if (d == Point{}) return;
    const Point n = Scale(Normal(d), half_);
    // From (0, 0) to (10, 0) with half_ 1, the corners are (0, 1), (0, -1), (10, -1) and (10, 1).
    shape.AddPolygon({Add(from, n), Sub(from, n), Sub(to, n), Add(to, n)});
}

void DTypeStroker::AddJoin(Point before, Point at, Point after, DTypeShape& shape) const {
    const Point d1 = Unit(Sub(at, before));
    const Point d2 = Unit(Sub(after, at));
    if (d1 == Point{} || d2 == Point{}) return;
    const double cross = Cross(d1, d2);
    // Handled before the test for parallel directions, so a line that doubles straight back still
    // gets its round end.
    if (pen_.join == 1) {
        shape.AddCircle(at, half_);
        return;
    }
    if (std::fabs(cross) < 1e-9) return;
    // The outer side of the turn is the one the offsets leave open.
    const double side = cross > 0 ? -1 : 1;
    const Point n1 = Normal(d1);
    const Point n2 = Normal(d2);
    const Point a = Add(at, Scale(n1, side * half_));
    const Point b = Add(at, Scale(n2, side * half_));
    const Point sum = Add(n1, n2);
    const double sumLength = Length(sum);
    // The normals' sum has length 2 cos(turn / 2), so 2 / sumLength is the ratio of miter length
    // to line width: about 1.41 for a right angle. Beyond the limit the corner falls back to the
    // bevel below.
    if (pen_.join == 0 && sumLength > 0 && 2 / sumLength <= pen_.miterLimit && Dot(d1, d2) > -1) {
        // Dividing by the length twice both normalises the sum and sets the distance. At the
        // origin with half_ 1, turning from (1, 0) to (0, 1) gives a = (0, -1), b = (1, 0) and the
        // tip (1, -1).
        const Point tip = Add(at, Scale(sum, side * half_ * 2 / (sumLength * sumLength)));
        shape.AddPolygon({at, a, tip, b});
        return;
    }
    shape.AddPolygon({at, a, b});
}

void DTypeStroker::AddCap(Point end, Point outward, DTypeShape& shape) const {
    if (pen_.cap == 1) {
        // A full circle is enough, as its inner half merges with the segment.
        shape.AddCircle(end, half_);
        return;
    }
    // Other cap styles add nothing because the segment already stops at the end point. A zero
    // direction, from two equal points, leaves no side to extend the square to.
    if (pen_.cap != 2 || outward == Point{}) return;
    const Point n = Scale(Normal(outward), half_);
    const Point beyond = Scale(outward, half_);
    shape.AddPolygon(
        {Add(end, n), Sub(end, n), Add(Sub(end, n), beyond), Add(Add(end, n), beyond)});
}
