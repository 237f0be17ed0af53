#pragma once
// Collects points and contours into an FT_Outline: from the raster device's shape buffer, or
// from a glyph outline moved by a matrix.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>
#include <vector>

namespace platform::dtype {

class OutlineBuilder {
public:
    // Reads a shape buffer: a bounding box of four 32-bit integers, the start point (two
    // doubles), then records of an operation byte and a 0 byte: 16 a move to a point, 20 a
    // line by a vector, 24 a cubic curve (a 32-bit step count, which FreeType's own flattening
    // replaces, and three vectors); byte 8 ends it. Device points moved by (dx, dy) are turned
    // y-upward over a surface of the given height. False for an unknown record or an outline
    // larger than FreeType takes.
    bool ReadShape(const std::uint8_t* shape, double dx, double dy, std::int32_t height);
    // The shape's bounding box, moved and turned like its points, in whole pixels.
    FT_BBox ShapeBox() const { return box_; }

    // Copies a glyph outline: each point (u, v) in 26.6 units becomes the pixel point
    // (m0 u + m2 v, m1 u + m3 v) / 64 + (dx, dy).
    bool ReadGlyph(const FT_Outline& glyph, const double matrix[4], double dx, double dy);

    // An outline over the collected points, valid while the builder lives unchanged.
    FT_Outline Outline(bool evenOdd);

private:
    void MoveTo(double x, double y);
    void Point(double x, double y, char tag);
    bool Fits() const;

    std::vector<FT_Vector> points_;
    std::vector<char> tags_;
    std::vector<short> contours_;
    FT_BBox box_{};
};

}  // namespace platform::dtype
