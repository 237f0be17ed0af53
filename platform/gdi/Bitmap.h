#pragma once
// Device-independent bitmaps: the header that describes one, and a DIB section, a bitmap whose
// pixels the caller reads and writes directly. Rows are padded to 4 bytes; a positive height
// in the header means the last row comes first in memory (bottom-up), a negative one that the
// first row does (top-down). 24-bit pixels are blue, green, red; 8-bit pixels index a palette.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace gdi {

// The 40-byte BITMAPINFOHEADER.
struct BitmapInfoHeader {
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t clrUsed = 0;
    std::uint32_t clrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// Compression value of uncompressed pixels.
constexpr std::uint32_t kBiRgb = 0;

struct RgbQuad {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
};

// Colour as COLORREF: red in the low byte, then green, then blue.
using ColorRef = std::uint32_t;
constexpr ColorRef Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return ColorRef{r} | (ColorRef{g} << 8) | (ColorRef{b} << 16);
}
// PALETTERGB: the nearest entry of the selected palette is used.
constexpr ColorRef PaletteRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0x02000000u | Rgb(r, g, b);
}

// Bytes of one row of a bitmap: width × bits per pixel, padded to 4 bytes.
std::size_t DibStride(std::int32_t width, std::uint16_t bitCount);
// Bytes of one row of a device bitmap: width × bits per pixel, padded to 2 bytes.
std::size_t DeviceBitmapStride(std::int32_t width, std::uint16_t bitCount);

class Bitmap {
public:
    // The largest bitmap accepted, in bytes of pixels.
    static constexpr std::size_t kMaxBytes = std::size_t{1} << 30;

    // CreateDIBSection: a bitmap of the header's size and depth (8 or 24 bits) with the given
    // palette (8-bit only), its pixels zero; null, as GDI answers, for other depths and for
    // empty or oversized bitmaps.
    static std::unique_ptr<Bitmap> CreateDibSection(const BitmapInfoHeader& header,
                                                    std::vector<RgbQuad> palette = {});
    // CreateBitmap of a one-bit bitmap: rows of bits, top row first and the leftmost pixel in
    // the high bit, each row padded to a multiple of 2 bytes as device bitmaps are (null bits
    // give a bitmap of zeros); null for empty or oversized bitmaps.
    static std::unique_ptr<Bitmap> CreateMonochrome(std::int32_t width, std::int32_t height,
                                                    const std::uint8_t* bits);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    bool BottomUp() const { return bottomUp_; }
    std::uint16_t BitCount() const { return bitCount_; }
    std::size_t Stride() const { return stride_; }
    const std::vector<RgbQuad>& Palette() const { return palette_; }
    std::uint8_t* Bits() { return bits_.data(); }
    const std::uint8_t* Bits() const { return bits_.data(); }
    // The pixels of image row y (0 at the top), whichever way the rows are stored.
    std::uint8_t* Row(std::int32_t y);
    const std::uint8_t* Row(std::int32_t y) const;
    // The palette entry nearest to a colour (the first of equals); 0 without a palette.
    std::uint8_t NearestIndex(ColorRef color) const;

private:
    Bitmap(std::int32_t width, std::int32_t height, bool bottomUp, std::uint16_t bitCount,
           std::vector<RgbQuad> palette);

    std::int32_t width_;
    std::int32_t height_;
    bool bottomUp_;
    std::uint16_t bitCount_;
    std::size_t stride_;
    std::vector<RgbQuad> palette_;
    std::vector<std::uint8_t> bits_;
};

}  // namespace gdi
