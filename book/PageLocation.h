#pragma once
// A place in a book: catalogue, book, section and page, a point on the page and the rectangles
// to highlight there. Search hits, sticky notes and the page-view log carry one.

#include <cstdint>
#include <string>
#include <vector>

#include "support/core/Rect.h"

namespace Kv {

class PageLocation {
public:
    // An empty location: nothing set on it yet.
    PageLocation() = default;
    PageLocation(std::int32_t pageIndex, double x, double y);
    PageLocation(std::int32_t pageIndex, double x, double y,
                 const std::vector<v5r::Rect>& rectangles);

    void SetCataloguePath(const std::string& path);
    void SetBookCode(const std::string& code);
    void SetBookYear(std::int32_t year);
    void SetSectionIndex(std::int32_t index);
    void SetPageIndex(std::int32_t index);
    void SetPosition(double x, double y);
    // Replaces the rectangles; a non-empty list moves the point to the first rectangle's
    // lower-left corner (x, y + height).
    void SetRectangles(const std::vector<v5r::Rect>& rectangles);
    // Appends one rectangle and moves the point to its lower-left corner.
    void AddRectangle(const v5r::Rect& rectangle);
    // Appends the other location's rectangles; the point stays.
    void AppendRectangles(const PageLocation& other);

    bool IsEmpty() const { return empty_; }
    const std::string& GetCataloguePath() const { return cataloguePath_; }
    const std::string& GetBookCode() const { return bookCode_; }
    std::int32_t GetBookYear() const { return bookYear_; }
    std::int32_t GetSectionIndex() const { return sectionIndex_; }
    std::int32_t GetPageIndex() const { return pageIndex_; }
    double GetX() const { return x_; }
    double GetY() const { return y_; }
    const std::vector<v5r::Rect>& GetRectangles() const { return rectangles_; }

    bool operator==(const PageLocation&) const = default;

private:
    bool empty_ = true;
    std::string cataloguePath_;
    std::string bookCode_;
    std::int32_t bookYear_ = 0;
    std::int32_t sectionIndex_ = 0;
    std::int32_t pageIndex_ = 0;
    double x_ = 0;
    double y_ = 0;
    std::vector<v5r::Rect> rectangles_;
};

}  // namespace Kv
