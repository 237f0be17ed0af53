// The rasterisers of the sh operator: an axial shading becomes filled strips across its axis,
// a radial shading pixels coloured by their own circle's parameter on a pixel device, else
// stroked rings, each about one device pixel apart, in at most kMaxSteps
// colour steps. A ring is the image of its circle through the CTM: an ellipse under a matrix
// that stretches one axis more than the other. Its device radius is the radius times the
// CTM's larger stretch, so that rings stay a pixel apart along the ellipse's long axis.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "pdf/content/engine/PdfCmd_sh.h"
#include "pdf/content/engine/PdfDevice.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/engine/RadialShadingField.h"

namespace {

double Distance(v5r::Point one, v5r::Point other) {
    return std::hypot(other.x - one.x, other.y - one.y);
}

bool IsFinite(v5r::Point point) { return std::isfinite(point.x) && std::isfinite(point.y); }

// Four cubic curves of a circle: the control points lie this far along the tangents, in radii.
constexpr double kKappa = 0.5522847498307936;

// How far the CTM stretches a unit vector at most and at least (its singular values).
std::pair<double, double> Stretches(const PdfMatrix& ctm) {
    const v5r::Point u = ctm.TransformVector({1, 0});
    const v5r::Point v = ctm.TransformVector({0, 1});
    const double sum = (u.x * u.x + u.y * u.y + v.x * v.x + v.y * v.y) / 2;
    const double determinant = u.x * v.y - u.y * v.x;
    const double spread = std::sqrt(std::max(0.0, sum * sum - determinant * determinant));
    return {std::sqrt(sum + spread), std::sqrt(std::max(0.0, sum - spread))};
}

// A device length as a count of steps: truncated, at least 1.
double StepsOf(double length) { return std::max(1.0, std::trunc(length)); }

// A function output as a component byte: times 255, truncated into a byte.
std::uint8_t OutputByte(double value) {
    const double scaled = value * 255;
    if (!(scaled > 0)) return 0;
    if (scaled >= 255) return 255;
    return static_cast<std::uint8_t>(scaled);
}

}  // namespace

PdfColor PdfCmd_sh::ColorAt(std::int32_t i, std::int32_t n) {
    const double t = domain_[0] + static_cast<double>(i) / n * (domain_[1] - domain_[0]);
    std::vector<double> outputs;
    std::vector<double> part;
    for (PdfFunction& function : functions_) {
        if (function.IsPassThrough()) {
            outputs.push_back(t);
            continue;
        }
        function.Execute({t}, part);
        outputs.insert(outputs.end(), part.begin(), part.end());
    }
    PdfColor color;
    const std::size_t count = std::min<std::size_t>(outputs.size(), 4);
    for (std::size_t k = 0; k < count; ++k) color[k] = OutputByte(outputs[k]);
    return color;
}

void PdfCmd_sh::FillQuad(const std::array<v5r::Point, 4>& corners) {
    PdfEngine& engine = *GetEngine();
    PdfGraphicsState& state = engine.GetState();
    shape_.Clear();
    for (std::size_t k = 0; k < corners.size(); ++k) {
        const v5r::Point p = state.ctm.TransformPoint(corners[k]);
        if (k == 0) {
            shape_.MoveTo(p.x, p.y);
        } else {
            shape_.LineTo(p.x, p.y);
        }
    }
    shape_.ClosePath();
    state.path = &shape_;
    engine.GetDevice()->FillPath();
}

// Strips stand across the axis, each reaching over the whole area; an extension reaches the
// area's far edge behind the start or beyond the end.
void PdfCmd_sh::DrawAxial() {
    PdfEngine& engine = *GetEngine();
    if (engine.GetFlags() & PdfEngine::kNoPathPainting) return;
    PdfGraphicsState& state = engine.GetState();
    state.path = &OwnPath();
    state.fillSpace = space_.get();
    state.fillPattern = nullptr;
    const v5r::Point p0{coords_[0], coords_[1]};
    const v5r::Point p1{coords_[2], coords_[3]};
    const double userLength = Distance(p0, p1);
    const double deviceLength =
        Distance(state.ctm.TransformPoint(p0), state.ctm.TransformPoint(p1));
    if (!std::isfinite(userLength) || !std::isfinite(deviceLength)) return;
    const auto steps =
        static_cast<std::int32_t>(std::min<double>(StepsOf(deviceLength), kMaxSteps));
    // The user-space size of one device pixel: neighbouring strips overlap by that much.
    const double pixel = deviceLength > 0 ? userLength / deviceLength : 0;
    // Coincident points have no direction: their one empty strip stands across x, and an
    // extension reaches the area's left or right edge.
    const v5r::Point along = userLength > 0 ? v5r::Point{(p1.x - p0.x) / userLength,
                                                         (p1.y - p0.y) / userLength}
                                            : v5r::Point{1, 0};
    const v5r::Point across{-along.y, along.x};
    // The area's extent along and across the axis, measured from the start point.
    double low = 0, high = 0, left = 0, right = 0;
    const v5r::Rect& a = area_;
    const v5r::Point corners[4] = {
        {a.x, a.y}, {a.x + a.width, a.y}, {a.x + a.width, a.y + a.height}, {a.x, a.y + a.height}};
    for (int k = 0; k < 4; ++k) {
        const double dx = corners[k].x - p0.x;
        const double dy = corners[k].y - p0.y;
        const double s = dx * along.x + dy * along.y;
        const double t = dx * across.x + dy * across.y;
        low = k == 0 ? s : std::min(low, s);
        high = k == 0 ? s : std::max(high, s);
        left = k == 0 ? t : std::min(left, t);
        right = k == 0 ? t : std::max(right, t);
    }
    const auto at = [&](double s, double t) {
        return v5r::Point{p0.x + along.x * s + across.x * t, p0.y + along.y * s + across.y * t};
    };
    const double step = userLength / steps;
    const double half = step == 0 ? 0 : step / 2 + pixel;
    for (std::int32_t i = 0; i < steps; ++i) {
        state.fillColor = ColorAt(i, steps);
        const double centre = i * step;
        double from = centre - half;
        double to = centre + half;
        if (i == 0 && extend_[0]) from = std::min(from, low);
        if (i == steps - 1 && extend_[1]) to = std::max(to, high);
        FillQuad({at(from, left), at(to, left), at(to, right), at(from, right)});
    }
}

void PdfCmd_sh::TraceRing(double x, double y, double radius) {
    const PdfMatrix& ctm = GetEngine()->GetState().ctm;
    if (!(stretch_ > 0)) {
        const v5r::Point centre = ctm.TransformPoint({x, y});
        shape_.Circle(centre.x, centre.y, radius);
        return;
    }
    const double r = radius / stretch_;
    const double k = r * kKappa;
    const auto at = [&](double dx, double dy) { return ctm.TransformPoint({x + dx, y + dy}); };
    const auto curve = [&](v5r::Point a, v5r::Point b, v5r::Point c) {
        shape_.CurveTo(a.x, a.y, b.x, b.y, c.x, c.y);
    };
    shape_.Clear();
    const v5r::Point start = at(-r, 0);
    shape_.MoveTo(start.x, start.y);
    curve(at(-r, k), at(-k, r), at(0, r));
    curve(at(k, r), at(r, k), at(r, 0));
    curve(at(r, -k), at(k, -r), at(0, -r));
    curve(at(-k, -r), at(-r, -k), start);
    shape_.ClosePath();
}

void PdfCmd_sh::StrokeRing(double x, double y, double radius) {
    PdfEngine& engine = *GetEngine();
    TraceRing(x, y, radius);
    engine.GetState().path = &shape_;
    engine.GetDevice()->StrokePath();
}

void PdfCmd_sh::DrawRadial() {
    PdfEngine& engine = *GetEngine();
    if (engine.GetFlags() & PdfEngine::kNoPathPainting) return;
    PdfGraphicsState& state = engine.GetState();
    state.path = &OwnPath();
    state.strokeSpace = space_.get();
    const double x0 = coords_[0], y0 = coords_[1], r0 = coords_[2];
    const double x1 = coords_[3], y1 = coords_[4], r1 = coords_[5];
    const PdfMatrix& ctm = state.ctm;
    std::tie(stretch_, narrowest_) = Stretches(ctm);
    const double deviceR0 = std::fabs(r0) * stretch_;
    const double deviceR1 = std::fabs(r1) * stretch_;
    if (!std::isfinite(deviceR0) || !std::isfinite(deviceR1) ||
        !IsFinite(ctm.TransformPoint({x0, y0})) || !IsFinite(ctm.TransformPoint({x1, y1}))) {
        return;
    }
    // One ring a device pixel of change in radius or of travel of the centre, whichever is
    // more, so that circles moving apart still cover the space between them.
    const double travel = Distance(ctm.TransformPoint({x0, y0}), ctm.TransformPoint({x1, y1}));
    double steps = std::trunc(std::max(std::fabs(deviceR0 - deviceR1), travel));
    // Rings are stroked 1.5 pixels wide, wider when they are fewer than the pixels they span.
    state.lineWidth = 1.5;
    state.lineWidthInt = 1;
    if (steps > kMaxSteps) {
        state.lineWidth = steps * 0.00390625 * 1.5;
        state.lineWidthInt = static_cast<std::int32_t>(
            std::min<double>(state.lineWidth, std::numeric_limits<std::int32_t>::max()));
        steps = kMaxSteps;
    }
    const auto n = static_cast<std::int32_t>(StepsOf(steps));
    if (PaintRadialPixels(n)) return;
    stepX_ = (x1 - x0) / n;
    stepY_ = (y1 - y0) / n;
    stepR_ = (deviceR1 - deviceR0) / n;
    for (std::int32_t i = 0; i <= n; ++i) {
        state.strokeColor = ColorAt(i, n);
        const double x = x0 + i * stepX_;
        const double y = y0 + i * stepY_;
        const double radius = deviceR0 + i * stepR_;
        StrokeRing(x, y, radius);
        // Nested circles: an extension covers the inside of the smaller end circle or the
        // outside of the larger one at once; other circles go on ring by ring.
        const bool nested = travel <= std::fabs(deviceR1 - deviceR0);
        for (const std::int32_t direction : {-1, 1}) {
            if (i != (direction < 0 ? 0 : n) || !extend_[direction < 0 ? 0 : 1]) continue;
            if (nested) {
                FillExtension(x, y, radius, direction * stepR_ > 0);
            } else {
                ExtendRings(x, y, radius, direction);
            }
        }
    }
}

bool PdfCmd_sh::PaintRadialPixels(std::int32_t n) {
    PdfEngine& engine = *GetEngine();
    std::vector<PdfRGB> colors;
    colors.reserve(static_cast<std::size_t>(n) + 1);
    for (std::int32_t i = 0; i <= n; ++i) colors.push_back(space_->ColorToRGB(ColorAt(i, n)));
    const RadialShadingField field(coords_, extend_, engine.GetState().ctm, std::move(colors));
    if (!field.IsUsable()) return false;
    return engine.GetDevice()->PaintPixels(
        deviceArea_,
        [&field](double x, double y, PdfRGB& color) { return field.ColorAt(x, y, color); });
}

void PdfCmd_sh::FillExtension(double x, double y, double radius, bool outside) {
    PdfEngine& engine = *GetEngine();
    PdfGraphicsState& state = engine.GetState();
    TraceRing(x, y, radius);
    if (outside) {
        const v5r::Rect& a = deviceArea_;
        shape_.MoveTo(a.x, a.y);
        shape_.LineTo(a.x + a.width, a.y);
        shape_.LineTo(a.x + a.width, a.y + a.height);
        shape_.LineTo(a.x, a.y + a.height);
        shape_.ClosePath();
    }
    state.path = &shape_;
    state.fillColor = state.strokeColor;
    state.fillEvenOdd = 1;
    engine.GetDevice()->FillPath();
    state.fillEvenOdd = 0;
}

void PdfCmd_sh::ExtendRings(double x, double y, double radius, std::int32_t direction) {
    const PdfMatrix& ctm = GetEngine()->GetState().ctm;
    for (std::int32_t ring = 0; ring < kMaxExtensionRings; ++ring) {
        x += direction * stepX_;
        y += direction * stepY_;
        radius += direction * stepR_;
        const v5r::Point centre = ctm.TransformPoint({x, y});
        // An ellipse reaches into the area no further than its long axis and covers the
        // corners only once its short axis does.
        const double inner = stretch_ > 0 ? radius * narrowest_ / stretch_ : radius;
        const bool square = (direction < 0) == (stepR_ > 0);
        const bool holds =
            stepR_ != 0 && (square ? SquareTest(centre.x, centre.y, radius)
                                   : CornerTest(centre.x, centre.y, inner));
        if (!holds) return;
        StrokeRing(x, y, radius);
    }
}

bool PdfCmd_sh::SquareTest(double x, double y, double r) const {
    if (r < 0) return false;
    const v5r::Rect& a = deviceArea_;
    return a.x - r <= x && x <= a.x + a.width + r && a.y - r <= y && y <= a.y + a.height + r;
}

bool PdfCmd_sh::CornerTest(double x, double y, double r) const {
    const v5r::Rect& a = deviceArea_;
    const v5r::Point corners[4] = {
        {a.x, a.y}, {a.x + a.width, a.y}, {a.x + a.width, a.y + a.height}, {a.x, a.y + a.height}};
    for (const v5r::Point& corner : corners) {
        const double dx = corner.x - x;
        const double dy = corner.y - y;
        if (!(r * r > dx * dx + dy * dy)) return true;
    }
    return false;
}

bool PdfCmd_sh::FirstCircleTest(double x, double y, double r, double d) const {
    if (d > 0) return SquareTest(x, y, r);
    if (d < 0) return CornerTest(x, y, r);
    return false;
}

bool PdfCmd_sh::SecondCircleTest(double x, double y, double r, double d) const {
    if (d > 0) return CornerTest(x, y, r);
    if (d < 0) return SquareTest(x, y, r);
    return false;
}
