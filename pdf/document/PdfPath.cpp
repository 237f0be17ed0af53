/*
 * Builds a path as a list of subpaths made of cubic segments, while a bounding box grows with the
 * points passed in. MoveTo opens a subpath, LineTo and CurveTo extend it through Append, and
 * ClosePath ends it. subpaths_ and closed_ run in parallel, so they must grow and shrink together.
 * A null currentSubpath_ makes the next segment open a subpath at the current point.
 */
#include "pdf/document/PdfPath.h"

namespace {

// The control-point distance of a quarter circle drawn as one cubic, per unit of radius.
constexpr double kCircleKappa = 0.5522847498;

}  // namespace

PdfPath::PdfPath() = default;

PdfPath& PdfPath::operator=(const PdfPath& other) {
    if (this != &other) Assign(other);
    return *this;
}

void PdfPath::Clear() {
    subpaths_.clear();
    closed_.clear();
    currentSubpath_ = nullptr;
    current_ = {};
    minX_ = minY_ = kEmptyMin;
    maxX_ = maxY_ = kEmptyMax;
}

void PdfPath::OpenSubpath() {
    subpaths_.push_back(std::make_unique<Subpath>());
    closed_.push_back(0);
    currentSubpath_ = subpaths_.back().get();
}

void PdfPath::MoveTo(double x, double y) {
    OpenSubpath();
    current_ = {x, y};
    Grow(current_);
}

void PdfPath::Append(v5r::Point control1, v5r::Point control2, v5r::Point end) {
    if (!currentSubpath_) OpenSubpath();
    scratch_ = {current_, control1, control2, end};
    currentSubpath_->push_back(scratch_);
    current_ = end;
}

void PdfPath::LineTo(double x, double y) {
    Append(current_, {x, y}, {x, y});
    // Append has already moved current_, so this is the line's new end.
    Grow(current_);
}

void PdfPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    Append({x1, y1}, {x2, y2}, {x3, y3});
    Grow({x1, y1});
    Grow({x2, y2});
    Grow(current_);
}

void PdfPath::ClosePath() {
    if (!currentSubpath_) return;
    // A move-to without segments is dropped with its flag, but the box keeps its point.
    if (currentSubpath_->empty()) {
        subpaths_.pop_back();
        closed_.pop_back();
    } else {
        const v5r::Point start = currentSubpath_->front().start;
        // The closing line is stored even when it has no length, and leaves current_ at the start.
        Append(current_, start, start);
        closed_.back() = 1;
    }
    currentSubpath_ = nullptr;
}

void PdfPath::Circle(double cx, double cy, double r) {
    // For r = 10, k is about 5.52.
    const double k = r * kCircleKappa;
    Clear();
    MoveTo(cx - r, cy);
    CurveTo(cx - r, cy + k, cx - k, cy + r, cx, cy + r);
    CurveTo(cx + k, cy + r, cx + r, cy + k, cx + r, cy);
    CurveTo(cx + r, cy - k, cx + k, cy - r, cx, cy - r);
    CurveTo(cx - k, cy - r, cx - r, cy - k, cx - r, cy);
    ClosePath();
}

void PdfPath::Assign(const PdfPath& other) {
    subpaths_.clear();
    for (const auto& subpath : other.subpaths_)
        subpaths_.push_back(std::make_unique<Subpath>(*subpath));
    closed_ = other.closed_;
    current_ = other.current_;
    scratch_ = other.scratch_;
    minX_ = other.minX_;
    minY_ = other.minY_;
    maxX_ = other.maxX_;
    maxY_ = other.maxY_;
    // The pointer must lead into this path's own copies, not into those of other.
    currentSubpath_ = subpaths_.empty() ? nullptr : subpaths_.back().get();
}

v5r::Rect PdfPath::GetBounds() const {
    return v5r::Rect(minX_, minY_, maxX_ - minX_, maxY_ - minY_);
}

void PdfPath::Grow(v5r::Point p) {
    if (p.x < minX_) minX_ = p.x;
    if (p.x > maxX_) maxX_ = p.x;
    if (p.y < minY_) minY_ = p.y;
    if (p.y > maxY_) maxY_ = p.y;
}
