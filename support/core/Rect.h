#pragma once
// Rectangles shared by the user interface, the PDF engine, the devices and the search hits.
//
// v5r::Rect is origin and extents in doubles; every operation that sets one folds a negative
// extent into the origin, so width and height are never negative after it. v5r::IntRect
// addresses pixels by inclusive edges.

#include <cstdint>

namespace v5r {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

class IntRect;

class Rect {
public:
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    Rect() = default;
    Rect(double x, double y, double width, double height);

    static Rect FromCorners(double x1, double y1, double x2, double y2);

    void Set(double x, double y, double width, double height);
    void SetCorners(double x1, double y1, double x2, double y2);
    // Moves the left edge and keeps the width.
    void SetLeft(double left);
    // Moves the right edge and keeps the left one.
    void SetRight(double right);
    void Normalize();
    // Grows by dx on left and right and dy on top and bottom (negative values shrink).
    void Inflate(double dx, double dy);

    bool operator==(const Rect& other) const = default;

    Point TopLeft() const { return {x, y}; }
    Point BottomRight() const { return {x + width, y + height}; }
    Point GetCenter() const { return {x + width / 2, y + height / 2}; }
    // True when width and height are both 0.
    bool IsEmpty() const { return width == 0 && height == 0; }
    // Left and top edges in, right and bottom edges out.
    bool Contains(double px, double py) const;

    // The overlap with another rectangle; rectangles that only touch give a zero width or
    // height, rectangles apart give (0, 0, 0, 0).
    Rect Intersect(double otherX, double otherY, double otherWidth, double otherHeight) const;
    // The smallest rectangle holding both (an empty other still takes part).
    Rect Union(double otherX, double otherY, double otherWidth, double otherHeight) const;
    // Origin and extents rounded separately, so the integer width is the rounded width.
    IntRect ToIntRect() const;

private:
    void Fold();
};

class IntRect {
public:
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    IntRect() = default;
    IntRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

    bool operator==(const IntRect& other) const = default;

    void Normalize();
    void Inflate(std::int32_t dx, std::int32_t dy);
    // True only for a single point (left = right and top = bottom).
    bool IsEmpty() const { return left == right && top == bottom; }
    IntRect Intersect(std::int32_t otherLeft, std::int32_t otherTop, std::int32_t otherRight,
                      std::int32_t otherBottom) const;
    // A single-point other leaves this rectangle as it is (normalised).
    IntRect Union(std::int32_t otherLeft, std::int32_t otherTop, std::int32_t otherRight,
                  std::int32_t otherBottom) const;
};

}  // namespace v5r
