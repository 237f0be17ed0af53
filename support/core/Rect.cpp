/*
 * Does the arithmetic for rectangles held as origin and extents in doubles, and for pixel
 * rectangles held as 32-bit edges. The Rect setters end in Set, which folds negative extents, but
 * the fields are public, so Inflate, Union and ToIntRect fold again before they calculate. Both
 * Intersect methods run one shared span test per axis. Results bound for 32 bits pass through a
 * clamping cast, so large coordinates stop at the limits instead of overflowing.
 */
#include "support/core/Rect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace v5r {

namespace {

// Keeps the covered span the same while making the extent positive: origin 10 with extent -4
// becomes origin 6 with extent 4.
void FoldExtent(double& origin, double& extent) {
    if (extent < 0) {
        origin += extent;
        extent = -extent;
    }
}

// The overlapping span of [a1, a2] and [b1, b2]; false when they do not meet. Touching spans
// meet in a single value.
template <typename T>
bool Overlap(T a1, T a2, T b1, T b2, T& low, T& high) {
    // Both spans must come with their low end first. The low end of the overlap is whichever start
    // lies inside the other span: [0, 10] and [10, 20] give low 10 here and high 10 below.
    if (b1 <= a1 && a1 <= b2) {
        low = a1;
    } else if (a1 <= b1 && b1 <= a2) {
        low = b1;
    } else {
        return false;
    }
    if (b1 <= a2 && a2 <= b2) {
        high = a2;
    } else if (a1 <= b2 && b2 <= a2) {
        high = b2;
    } else {
        return false;
    }
    return true;
}

std::int32_t Clamped(double value) {
    // The negated test also catches NaN, which fails every comparison and comes out as the
    // minimum; HalfUpTruncated therefore sorts NaN out beforehand. Casting a double outside the
    // 32-bit range would be undefined behaviour, hence the limits before the cast.
    if (!(value > std::numeric_limits<std::int32_t>::min())) {
        return value > 0 ? 0 : std::numeric_limits<std::int32_t>::min();
    }
    if (value >= std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

// Adds one half and truncates toward zero, as pixel rectangles have always been rounded (so
// -1.2 gives 0, not -1). Values beyond 32 bits are clamped, NaN gives 0.
std::int32_t HalfUpTruncated(double value) {
    if (std::isnan(value)) return 0;
    return Clamped(value + 0.5);
}

}  // namespace

Rect::Rect(double x, double y, double width, double height) { Set(x, y, width, height); }

Rect Rect::FromCorners(double x1, double y1, double x2, double y2) {
    Rect r;
    r.SetCorners(x1, y1, x2, y2);
    return r;
}

void Rect::Fold() {
    FoldExtent(x, width);
    FoldExtent(y, height);
}

void Rect::Set(double newX, double newY, double newWidth, double newHeight) {
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    Fold();
}

void Rect::SetCorners(double x1, double y1, double x2, double y2) { Set(x1, y1, x2 - x1, y2 - y1); }

void Rect::SetLeft(double left) { Set(left, y, width, height); }

// A right edge below x gives a negative width, which Set folds: x 10 and right 4 end as x 4 and
// width 6.
void Rect::SetRight(double right) { Set(x, y, right - x, height); }

void Rect::Normalize() {
    FoldExtent(y, height);
    FoldExtent(x, width);
}

void Rect::Inflate(double dx, double dy) {
    // Folded first so that a positive dx moves both edges outward: x 10 and width -4 become 6 and
    // 4, then dx 1 gives 5 and 6.
    Normalize();
    x -= dx;
    y -= dy;
    width += 2 * dx;
    height += 2 * dy;
}

bool Rect::Contains(double px, double py) const {
    // The half-open test gives a point on the shared edge of two adjoining rectangles to just one
    // of them. A zero width or height contains nothing.
    return x <= px && px < x + width && y <= py && py < y + height;
}

Rect Rect::Intersect(double otherX, double otherY, double otherWidth, double otherHeight) const {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    // Nothing is folded here and Overlap needs ordered ends, so both rectangles must come with
    // extents of 0 or more.
    if (!Overlap(x, x + width, otherX, otherX + otherWidth, left, right) ||
        !Overlap(y, y + height, otherY, otherY + otherHeight, top, bottom)) {
        return Rect();
    }
    return Rect(left, top, right - left, bottom - top);
}

Rect Rect::Union(double otherX, double otherY, double otherWidth, double otherHeight) const {
    Rect self = *this;
    self.Normalize();
    // The constructor folds the other rectangle, so its extents may be negative.
    const Rect other(otherX, otherY, otherWidth, otherHeight);
    const double left = std::min(self.x, other.x);
    const double top = std::min(self.y, other.y);
    const double right = std::max(self.x + self.width, other.x + other.width);
    const double bottom = std::max(self.y + self.height, other.y + other.height);
    return Rect(left, top, right - left, bottom - top);
}

IntRect Rect::ToIntRect() const {
    Rect r = *this;
    r.Normalize();
    const std::int32_t left = HalfUpTruncated(r.x);
    const std::int32_t top = HalfUpTruncated(r.y);
    // The rounded width is added to the rounded left edge: x 0.6 and width 1.6 give left 1 and
    // right 3, whereas rounding the sum 2.2 would give 2. The sum is formed in double because two
    // 32-bit values can overflow.
    return IntRect(left, top, Clamped(double(left) + HalfUpTruncated(r.width)),
                   Clamped(double(top) + HalfUpTruncated(r.height)));
}

IntRect::IntRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
    : left(l), top(t), right(r), bottom(b) {
    Normalize();
}

void IntRect::Normalize() {
    if (bottom < top) std::swap(top, bottom);
    if (right < left) std::swap(left, right);
}

// Edges taken from page data can sit at the ends of the 32-bit range: they stop there.
void IntRect::Inflate(std::int32_t dx, std::int32_t dy) {
    Normalize();
    // Doubles hold these sums exactly, so nothing overflows before Clamped cuts the result.
    left = Clamped(double(left) - dx);
    right = Clamped(double(right) + dx);
    top = Clamped(double(top) - dy);
    bottom = Clamped(double(bottom) + dy);
}

IntRect IntRect::Intersect(std::int32_t otherLeft, std::int32_t otherTop, std::int32_t otherRight,
                           std::int32_t otherBottom) const {
    std::int32_t l = 0;
    std::int32_t r = 0;
    std::int32_t t = 0;
    std::int32_t b = 0;
    if (!Overlap(left, right, otherLeft, otherRight, l, r) ||
        !Overlap(top, bottom, otherTop, otherBottom, t, b)) {
        return IntRect();
    }
    return IntRect(l, t, r, b);
}

IntRect IntRect::Union(std::int32_t otherLeft, std::int32_t otherTop, std::int32_t otherRight,
                       std::int32_t otherBottom) const {
    IntRect self = *this;
    self.Normalize();
    // The exception is for the other rectangle alone: a single-point self still takes part, so (0,
    // 0, 0, 0) joined with (5, 5, 9, 9) gives (0, 0, 9, 9). The other's edges are used as passed
    // and must be in order.
    if (otherLeft == otherRight && otherTop == otherBottom) return self;
    return IntRect(std::min(self.left, otherLeft), std::min(self.top, otherTop),
                   std::max(self.right, otherRight), std::max(self.bottom, otherBottom));
}

}  // namespace v5r
