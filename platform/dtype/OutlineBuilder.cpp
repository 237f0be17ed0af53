/*
 * Turns two sources of vector shapes into the parallel point, tag and contour arrays that FreeType
 * rasterizes. Both readers send their points through Point, with MoveTo opening each contour, and
 * they append to what the builder already holds. Outline narrows the counts without checking them,
 * so a reader must have returned true before it is called.
 */
#include "platform/dtype/OutlineBuilder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace platform::dtype {

namespace {

// Far beyond any surface, yet well inside what the rasterizer's fixed-point cells take.
constexpr double kMaxPixels = 1 << 22;

// Converts pixels to 26.6 fixed point, so 1.5 becomes 96. NaN has to be replaced first, because
// std::clamp would let it through to lround.
FT_Pos ToFixed(double pixels) {
    if (!std::isfinite(pixels)) pixels = 0;
    return static_cast<FT_Pos>(std::lround(std::clamp(pixels, -kMaxPixels, kMaxPixels) * 64));
}

template <typename T>
T ReadAt(const std::uint8_t*& cursor) {
    // Copying the bytes avoids a misaligned read, since the two-byte record heads can leave a
    // double at any even offset.
    T value;
    std::memcpy(&value, cursor, sizeof value);
    cursor += sizeof value;
    return value;
}

}  // namespace

bool OutlineBuilder::ReadShape(const std::uint8_t* shape, double dx, double dy,
                               std::int32_t height) {
    const std::uint8_t* cursor = shape;
    std::int32_t box[4];
    for (auto& value : box) value = ReadAt<std::int32_t>(cursor);
    box_.xMin = static_cast<FT_Pos>(std::floor(box[0] + dx));
    box_.xMax = static_cast<FT_Pos>(std::ceil(box[2] + dx));
    // Turning y upward swaps the edges, so box[3] gives yMin. With height 100, dy 0 and a box from
    // 10 to 30, the result runs from 70 to 90.
    box_.yMin = static_cast<FT_Pos>(std::floor(height - (box[3] + dy)));
    box_.yMax = static_cast<FT_Pos>(std::ceil(height - (box[1] + dy)));
    double x = ReadAt<double>(cursor);
    double y = ReadAt<double>(cursor);
    // Takes x and y by reference, so they must be advanced before each call.
    const auto place = [&](char tag) { Point(x + dx, height - (y + dy), tag); };
    MoveTo(x + dx, height - (y + dy));
    for (;;) {
        const std::uint8_t op = *cursor;
        if (op == 8) break;
        cursor += 2;
        if (op == 16) {
            x = ReadAt<double>(cursor);
            y = ReadAt<double>(cursor);
            MoveTo(x + dx, height - (y + dy));
        } else if (op == 20) {
            x += ReadAt<double>(cursor);
            y += ReadAt<double>(cursor);
            place(FT_CURVE_TAG_ON);
        } else if (op == 24) {
            cursor += sizeof(std::int32_t);
            // Each vector starts from the point before it, so x and y accumulate through both
            // control points to the end point.
            for (int k = 0; k < 3; ++k) {
                x += ReadAt<double>(cursor);
                y += ReadAt<double>(cursor);
                place(k < 2 ? FT_CURVE_TAG_CUBIC : FT_CURVE_TAG_ON);
            }
        } else {
            return false;
        }
        if (!Fits()) return false;
    }
    return Fits();
}

bool OutlineBuilder::ReadGlyph(const FT_Outline& glyph, const double matrix[4], double dx,
                               double dy) {
    int first = 0;
    for (int c = 0; c < glyph.n_contours; ++c) {
        const int last = glyph.contours[c];
        for (int i = first; i <= last && i < glyph.n_points; ++i) {
            const double u = static_cast<double>(glyph.points[i].x);
            const double v = static_cast<double>(glyph.points[i].y);
            const double px = (matrix[0] * u + matrix[2] * v) / 64 + dx;
            const double py = (matrix[1] * u + matrix[3] * v) / 64 + dy;
            if (i == first) {
                MoveTo(px, py);
                // MoveTo tags its point as on the curve, but a TrueType contour may begin with a
                // control point, so the glyph's own tag replaces it.
                tags_.back() = glyph.tags[i];
            } else {
                Point(px, py, glyph.tags[i]);
            }
        }
        first = last + 1;
    }
    return Fits();
}

FT_Outline OutlineBuilder::Outline(bool evenOdd) {
    FT_Outline outline{};
    outline.n_points = static_cast<short>(points_.size());
    outline.n_contours = static_cast<short>(contours_.size());
    outline.points = points_.data();
    outline.tags = tags_.data();
    outline.contours = contours_.data();
    outline.flags = evenOdd ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE;
    return outline;
}

void OutlineBuilder::MoveTo(double x, double y) {
    contours_.push_back(static_cast<short>(points_.size()));
    Point(x, y, FT_CURVE_TAG_ON);
}

void OutlineBuilder::Point(double x, double y, char tag) {
    points_.push_back(FT_Vector{ToFixed(x), ToFixed(y)});
    tags_.push_back(tag);
    // The open contour's end index follows each new point: after three points the first contour
    // ends at 2. MoveTo must have opened a contour before this. The cap keeps the index within a
    // short until Fits rejects the outline.
    contours_.back() = static_cast<short>(std::min<std::size_t>(points_.size() - 1, SHRT_MAX));
}

bool OutlineBuilder::Fits() const {
    return points_.size() <= FT_OUTLINE_POINTS_MAX && contours_.size() <= FT_OUTLINE_CONTOURS_MAX;
}

}  // namespace platform::dtype
