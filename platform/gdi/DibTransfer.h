#pragma once
// Copies of device-independent bitmaps to a context: StretchDIBits, and the DrawDib calls of
// Video for Windows.

#include <cstdint>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"

namespace gdi {

// StretchDIBits with a 24-bit uncompressed bitmap and kSrcCopy: the source rectangle
// (xSrc, ySrc, wSrc, hSrc) is scaled onto the logical destination rectangle. As in GDI, ySrc
// of a bottom-up bitmap counts from its bottom row, of a top-down one from its top row. Gives
// the number of scan lines copied, 0 for anything it does not copy (other depths, raster
// operations or colour usages, a source outside the bitmap).
std::int32_t StretchDIBits(DeviceContext& dc, std::int32_t xDest, std::int32_t yDest,
                           std::int32_t wDest, std::int32_t hDest, std::int32_t xSrc,
                           std::int32_t ySrc, std::int32_t wSrc, std::int32_t hSrc,
                           const void* bits, const BitmapInfoHeader& header, std::uint32_t usage,
                           std::uint32_t rop);

// A DrawDib handle (DrawDibOpen ... DrawDibClose).
class DrawDib {
public:
    // DrawDibDraw: the source rectangle, counted from the bitmap's top row whichever way its
    // rows are stored, scaled onto the logical destination rectangle; false when nothing is
    // copied (as StretchDIBits).
    bool Draw(DeviceContext& dc, std::int32_t xDst, std::int32_t yDst, std::int32_t dxDst,
              std::int32_t dyDst, const BitmapInfoHeader& header, const void* bits,
              std::int32_t xSrc, std::int32_t ySrc, std::int32_t dxSrc, std::int32_t dySrc);
    std::int32_t GetDrawCount() const { return draws_; }

private:
    std::int32_t draws_ = 0;
};

}  // namespace gdi
