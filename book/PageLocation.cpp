/*
 * Fills in a place in a book piece by piece. Setting any single part marks the location as no
 * longer empty, even if the value equals the default, and the rectangle methods differ in whether
 * they move the point.
 */
#include "book/PageLocation.h"

namespace Kv {

PageLocation::PageLocation(std::int32_t pageIndex, double x, double y)
    : empty_(false), pageIndex_(pageIndex), x_(x), y_(y) {}

// The point is taken as given here, not from the rectangles.
PageLocation::PageLocation(std::int32_t pageIndex, double x, double y,
                           const std::vector<v5r::Rect>& rectangles)
    : empty_(false), pageIndex_(pageIndex), x_(x), y_(y), rectangles_(rectangles) {}

void PageLocation::SetCataloguePath(const std::string& path) {
    cataloguePath_ = path;
    empty_ = false;
}

void PageLocation::SetBookCode(const std::string& code) {
    bookCode_ = code;
    empty_ = false;
}

void PageLocation::SetBookYear(std::int32_t year) {
    bookYear_ = year;
    empty_ = false;
}

void PageLocation::SetSectionIndex(std::int32_t index) {
    sectionIndex_ = index;
    empty_ = false;
}

void PageLocation::SetPageIndex(std::int32_t index) {
    pageIndex_ = index;
    empty_ = false;
}

void PageLocation::SetPosition(double x, double y) {
    x_ = x;
    y_ = y;
    empty_ = false;
}

void PageLocation::SetRectangles(const std::vector<v5r::Rect>& rectangles) {
    rectangles_ = rectangles;
    // An empty list clears the rectangles but leaves the point and the empty mark as they were.
    if (rectangles.empty()) return;
    x_ = rectangles.front().x;
    // A rectangle at (10, 20) with height 5 gives the point (10, 25).
    y_ = rectangles.front().y + rectangles.front().height;
    empty_ = false;
}

void PageLocation::AddRectangle(const v5r::Rect& rectangle) {
    rectangles_.push_back(rectangle);
    // The point follows the last rectangle added, whereas SetRectangles uses the first.
    x_ = rectangle.x;
    y_ = rectangle.y + rectangle.height;
    empty_ = false;
}

void PageLocation::AppendRectangles(const PageLocation& other) {
    rectangles_.insert(rectangles_.end(), other.rectangles_.begin(), other.rectangles_.end());
    empty_ = false;
}

}  // namespace Kv
