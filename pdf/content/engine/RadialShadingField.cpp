/*
 * Solves for the circle through a device point and looks its colour up. The constructor works out
 * what does not depend on the point, ParameterAt solves the quadratic with it and lets Accepts
 * judge the roots, and ColorAt turns the parameter into a table index.
 */
#include "pdf/content/engine/RadialShadingField.h"

#include <algorithm>
#include <cmath>
#include <utility>

RadialShadingField::RadialShadingField(const std::array<double, 6>& coords,
                                       const std::array<bool, 2>& extend, const PdfMatrix& ctm,
                                       std::vector<PdfRGB> colors)
    : coords_(coords), extend_(extend), inverse_(ctm), colors_(std::move(colors)) {
    // An empty table also makes the field unusable, which keeps ColorAt from computing size() - 1
    // on it.
    usable_ = inverse_.Invert() != 0 && !colors_.empty();
    dx_ = coords_[3] - coords_[0];
    dy_ = coords_[4] - coords_[1];
    dr_ = coords_[5] - coords_[2];
    a_ = dx_ * dx_ + dy_ * dy_ - dr_ * dr_;
}

bool RadialShadingField::Accepts(double s) const {
    if (!std::isfinite(s) || coords_[2] + s * dr_ < 0) return false;
    if (s < 0) return extend_[0];
    if (s > 1) return extend_[1];
    return true;
}

// |p − c(s)|² = r(s)² is a·s² − 2·b·s + c = 0 with p measured from the first centre.
std::optional<double> RadialShadingField::ParameterAt(double x, double y) const {
    if (!usable_) return std::nullopt;
    const v5r::Point p = inverse_.TransformPoint({x, y});
    const double px = p.x - coords_[0];
    const double py = p.y - coords_[1];
    const double r0 = coords_[2];
    const double b = px * dx_ + py * dy_ + r0 * dr_;
    const double c = px * px + py * py - r0 * r0;
    // Without the square term the equation is linear; with b also 0 there is no single s to solve
    // for.
    if (a_ == 0) {
        if (b == 0) return std::nullopt;
        const double s = c / (2 * b);
        if (Accepts(s)) return s;
        return std::nullopt;
    }
    const double discriminant = b * b - a_ * c;
    if (discriminant < 0) return std::nullopt;
    const double root = std::sqrt(discriminant);
    const double one = (b + root) / a_;
    const double other = (b - root) / a_;
    // A negative a_ swaps which root is larger, so they are sorted before the larger is tried
    // first.
    const double larger = std::max(one, other);
    const double smaller = std::min(one, other);
    if (Accepts(larger)) return larger;
    if (Accepts(smaller)) return smaller;
    return std::nullopt;
}

bool RadialShadingField::ColorAt(double x, double y, PdfRGB& color) const {
    const std::optional<double> s = ParameterAt(x, y);
    if (!s) return false;
    const double last = static_cast<double>(colors_.size() - 1);
    // With five colours, s = 0.6 gives 2.4 and picks entry 2; an s beyond an extended end is
    // clamped to the end colour.
    const double step = std::round(std::clamp(*s, 0.0, 1.0) * last);
    color = colors_[static_cast<std::size_t>(step)];
    return true;
}
