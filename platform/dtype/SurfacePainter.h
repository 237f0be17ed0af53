#pragma once
// Paints the coverage spans of FreeType's anti-aliased rasterizer into a memory surface with
// one colour and transparency, inside a clip box.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_IMAGE_H
#include FT_OUTLINE_H

#include <cstdint>

#include "platform/dtype/DType.h"

namespace platform::dtype {

class SurfacePainter {
public:
    SurfacePainter(int bitsPerPixel, const SurfaceRecord& surface, FT_BBox clip,
                   std::uint32_t style);

    // Fills the outline (26.6 coordinates, y upward from the surface's bottom row) by the
    // outline's own fill rule. False when FreeType refuses it.
    bool Fill(FT_Library library, FT_Outline& outline) const;

    // The surface height: a device y becomes the outline y height - y.
    std::int32_t Height() const { return surface_.height; }

private:
    static void PaintSpans(int y, int count, const FT_Span* spans, void* user);
    void PaintSpan(std::uint8_t* row, const FT_Span& span) const;
    // Columns [first, last) of a row in the paint colour.
    void PaintSolid(std::uint8_t* row, long first, long last) const;

    int bytesPerPixel_;
    SurfaceRecord surface_;
    std::size_t stride_;
    FT_BBox clip_;
    int opacity_;
    std::uint8_t blue_;
    std::uint8_t green_;
    std::uint8_t red_;
    std::uint8_t gray_;
};

}  // namespace platform::dtype
