#pragma once
// A state bitmap of the skinned controls, kept as a top-down 24-bit device-independent bitmap,
// and the shape a mask bitmap gives a control.

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/region.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"

namespace MFC_Controls {

// How a bitmap fills a rectangle.
enum class DrawMode : std::int16_t { kPlain = 0, kStretched = 1, kTiled = 2 };

class SkinBitmap {
public:
    SkinBitmap() = default;
    explicit SkinBitmap(const wxBitmap& bitmap);

    bool IsOk() const { return width_ > 0; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    wxColour GetPixel(int x, int y) const;

    // The bitmap where the mask is black and the background colour where it is white, as the
    // invert-and-invert raster operations give it.
    SkinBitmap MaskedOver(const SkinBitmap& mask, const wxColour& background) const;
    // Plain: copied at the rectangle's size from the top-left corner; stretched: scaled onto
    // the rectangle; tiled: repeated from the top-left corner, the last row and column cut.
    void Draw(gdi::DeviceContext& dc, const gdi::RectL& rect, DrawMode mode) const;

private:
    void Copy(gdi::DeviceContext& dc, int x, int y, int width, int height, int srcWidth,
              int srcHeight) const;

    int width_ = 0;
    int height_ = 0;
    gdi::BitmapInfoHeader header_;
    std::vector<std::uint8_t> bits_;
};

// The bitmap of the resource module with the id; empty for 0 or a missing bitmap.
SkinBitmap LoadSkinBitmap(int id);

// The runs of a mask that are not white, row by row from the bottom row up, each row from the
// left: each run is a rectangle one pixel high whose right edge is the first white pixel after
// it, or the width.
std::vector<wxRect> MaskRuns(const SkinBitmap& mask);
// The region the runs cover together.
wxRegion RegionFromMask(const SkinBitmap& mask);

}  // namespace MFC_Controls
