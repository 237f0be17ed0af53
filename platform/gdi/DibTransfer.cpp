/*
 * Copies a rectangle of an uncompressed 24-bit bitmap to a device context by unpacking it into a
 * temporary Cairo surface and handing that to PaintPixels. Both entry points check the header and
 * then the rectangle before any bitmap byte is read, and the unpacking relies on those checks.
 * Draw only translates its row origin and passes the work to StretchDIBits, so the two share one
 * path. The temporary surface belongs to StretchDIBits, which frees it whether or not the painting
 * succeeds.
 */
#include "platform/gdi/DibTransfer.h"

#include <cstdlib>
#include <limits>

namespace gdi {

namespace {

// The source rectangle of a 24-bit bitmap as a Cairo RGB24 surface; top is the rectangle's
// top row counted from the bitmap's top. Null when the header or rectangle is not usable.
cairo_surface_t* SourcePixels(const void* bits, const BitmapInfoHeader& header, std::int32_t x,
                              std::int32_t top, std::int32_t width, std::int32_t height) {
    // Cannot overflow, because Usable has refused the minimum 32-bit height.
    const std::int32_t rows = std::abs(header.height);
    const std::size_t stride = DibStride(header.width, 24);
    const auto* base = static_cast<const std::uint8_t*>(bits);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    const auto outStride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) / 4;
    for (std::int32_t r = 0; r < height; ++r) {
        const std::int32_t imageRow = top + r;
        // A positive height means the bottom row is stored first: of 10 rows, image row 2 is
        // stored row 7.
        const auto stored =
            static_cast<std::size_t>(header.height > 0 ? rows - 1 - imageRow : imageRow);
        const std::uint8_t* source = base + stored * stride + 3 * static_cast<std::size_t>(x);
        std::uint32_t* out = data + static_cast<std::size_t>(r) * outStride;
        // The bytes run blue, green, red; the pixel is built by shifts and so does not depend on
        // byte order.
        for (std::int32_t c = 0; c < width; ++c, source += 3)
            out[c] = 0xFF000000u | std::uint32_t{source[2]} << 16 | std::uint32_t{source[1]} << 8 |
                     source[0];
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// The minimum height is refused because it has no positive counterpart. sizeImage may be 0, but a
// stated size smaller than the rows need is refused.
bool Usable(const void* bits, const BitmapInfoHeader& header) {
    if (!bits || header.bitCount != 24 || header.compression != kBiRgb || header.width <= 0 ||
        header.height == 0 || header.height == std::numeric_limits<std::int32_t>::min())
        return false;
    const std::size_t bytes =
        DibStride(header.width, 24) * static_cast<std::size_t>(std::abs(header.height));
    return header.sizeImage == 0 || header.sizeImage >= bytes;
}

// The sums are made in 64 bits, so a large x plus width cannot wrap round and pass.
bool Inside(const BitmapInfoHeader& header, std::int32_t x, std::int32_t y, std::int32_t width,
            std::int32_t height) {
    const std::int64_t rows = std::abs(std::int64_t{header.height});
    return width > 0 && height > 0 && x >= 0 && y >= 0 && std::int64_t{x} + width <= header.width &&
           std::int64_t{y} + height <= rows;
}

}  // namespace

std::int32_t StretchDIBits(DeviceContext& dc, std::int32_t xDest, std::int32_t yDest,
                           std::int32_t wDest, std::int32_t hDest, std::int32_t xSrc,
                           std::int32_t ySrc, std::int32_t wSrc, std::int32_t hSrc,
                           const void* bits, const BitmapInfoHeader& header, std::uint32_t usage,
                           std::uint32_t rop) {
    if (usage != kDibRgbColors || rop != kSrcCopy || !Usable(bits, header)) return 0;
    if (!Inside(header, xSrc, ySrc, wSrc, hSrc)) return 0;
    // SourcePixels counts from the top: with height 100, ySrc 10 and hSrc 20 the top row is 70.
    const std::int32_t top = header.height > 0 ? header.height - ySrc - hSrc : ySrc;
    cairo_surface_t* pixels = SourcePixels(bits, header, xSrc, top, wSrc, hSrc);
    if (!pixels) return 0;
    const bool painted = dc.PaintPixels(pixels, xDest, yDest, wDest, hDest);
    cairo_surface_destroy(pixels);
    // hSrc is above zero after Inside, so 0 can only mean that nothing was copied.
    return painted ? hSrc : 0;
}

bool DrawDib::Draw(DeviceContext& dc, std::int32_t xDst, std::int32_t yDst, std::int32_t dxDst,
                   std::int32_t dyDst, const BitmapInfoHeader& header, const void* bits,
                   std::int32_t xSrc, std::int32_t ySrc, std::int32_t dxSrc, std::int32_t dySrc) {
    // Checked here as well as in StretchDIBits, because the subtraction below needs a rectangle
    // known to lie inside the bitmap.
    if (!Usable(bits, header) || !Inside(header, xSrc, ySrc, dxSrc, dySrc)) return false;
    // The inverse of the step in StretchDIBits: ySrc 70 with 20 of 100 rows becomes 10, which is
    // turned back into 70 there.
    const std::int32_t fromBottom = header.height > 0 ? header.height - ySrc - dySrc : ySrc;
    if (StretchDIBits(dc, xDst, yDst, dxDst, dyDst, xSrc, fromBottom, dxSrc, dySrc, bits, header,
                      kDibRgbColors, kSrcCopy) == 0)
        return false;
    ++draws_;
    return true;
}

}  // namespace gdi
