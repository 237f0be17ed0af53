/*
 * Each point added becomes the current point and widens a running box, so the bounds are known
 * without walking the segments.
 */
#include "pdf/content/image/PdfImageOutline.h"

#include <algorithm>

void PdfImageOutline::Widen(Point point) {
    minX_ = std::min(minX_, point.x);
    minY_ = std::min(minY_, point.y);
    maxX_ = std::max(maxX_, point.x);
    maxY_ = std::max(maxY_, point.y);
}

void PdfImageOutline::MoveTo(std::int32_t x, std::int32_t y) {
    subpaths_.emplace_back();
    current_ = start_ = {x, y};
    Widen(current_);
}

void PdfImageOutline::LineTo(std::int32_t x, std::int32_t y) {
    // The implied start enters the box too: a first LineTo(5, 5) gives minimums of 0 and maximums
    // of 5.
    if (subpaths_.empty()) MoveTo(current_.x, current_.y);
    const Point to{x, y};
    subpaths_.back().segments.push_back({current_, current_, to, to});
    current_ = to;
    Widen(to);
}

void PdfImageOutline::Close() {
    if (subpaths_.empty()) return;
    // This adds a segment even when the current point already equals the start.
    LineTo(start_.x, start_.y);
    subpaths_.back().closed = true;
}

// Assigning a fresh outline also restores the extremes, so old points cannot widen the next box.
void PdfImageOutline::Clear() { *this = PdfImageOutline(); }

void PdfImageOutline::CopyFrom(const PdfImageOutline& other) {
    if (this != &other) *this = other;
}

v5r::IntRect PdfImageOutline::GetBounds() const {
    v5r::IntRect box(minX_, minY_, maxX_, maxY_);
    box.Normalize();
    return box;
}
