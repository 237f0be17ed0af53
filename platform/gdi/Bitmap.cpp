/*
 * Creates bitmaps held in one zeroed byte array and finds rows and palette entries in them. Both
 * factories check the size before the private constructor allocates, and return null for what they
 * refuse. Row hides the storage direction, so callers count from the top either way.
 */
#include "platform/gdi/Bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace gdi {

std::size_t DibStride(std::int32_t width, std::uint16_t bitCount) {
    // The width is widened before multiplying, so the product is not limited to 32 bits. Ten
    // 24-bit pixels are 240 bits, which round up to 8 words, or 32 bytes.
    const std::size_t bits = static_cast<std::size_t>(width) * bitCount;
    return (bits + 31) / 32 * 4;
}

std::size_t DeviceBitmapStride(std::int32_t width, std::uint16_t bitCount) {
    const std::size_t bits = static_cast<std::size_t>(width) * bitCount;
    return (bits + 15) / 16 * 2;
}

std::unique_ptr<Bitmap> Bitmap::CreateMonochrome(std::int32_t width, std::int32_t height,
                                                 const std::uint8_t* bits) {
    if (width <= 0 || height <= 0) return nullptr;
    const std::size_t stride = DibStride(width, 1);
    // Dividing the limit avoids the overflow that stride times height could cause.
    if (stride > kMaxBytes / static_cast<std::size_t>(height)) return nullptr;
    std::unique_ptr<Bitmap> bitmap(new Bitmap(width, height, false, 1, {}));
    if (!bits) return bitmap;
    // Source rows can be shorter than stored ones: at width 10 they take 2 bytes against 4, and
    // the remaining bytes stay zero.
    const std::size_t rowBytes = DeviceBitmapStride(width, 1);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = bits + static_cast<std::size_t>(y) * rowBytes;
        std::copy(row, row + rowBytes, bitmap->Row(y));
    }
    return bitmap;
}

std::unique_ptr<Bitmap> Bitmap::CreateDibSection(const BitmapInfoHeader& header,
                                                 std::vector<RgbQuad> palette) {
    if (header.bitCount != 8 && header.bitCount != 24) return nullptr;
    if (header.compression != kBiRgb || header.planes != 1) return nullptr;
    // The smallest 32-bit height has no positive counterpart, so it is refused before std::abs
    // sees it.
    if (header.width <= 0 || header.height == 0 ||
        header.height == std::numeric_limits<std::int32_t>::min())
        return nullptr;
    const std::int32_t height = std::abs(header.height);
    const std::size_t stride = DibStride(header.width, header.bitCount);
    if (stride > kMaxBytes / static_cast<std::size_t>(height)) return nullptr;
    if (header.bitCount == 24) palette.clear();
    // A limit of 256 entries lets NearestIndex return its result in one byte.
    if (palette.size() > 256) palette.resize(256);
    return std::unique_ptr<Bitmap>(
        new Bitmap(header.width, height, header.height > 0, header.bitCount, std::move(palette)));
}

// The size of bits_ comes from stride_, so stride_ must stay declared before it.
Bitmap::Bitmap(std::int32_t width, std::int32_t height, bool bottomUp, std::uint16_t bitCount,
               std::vector<RgbQuad> palette)
    : width_(width),
      height_(height),
      bottomUp_(bottomUp),
      bitCount_(bitCount),
      stride_(DibStride(width, bitCount)),
      palette_(std::move(palette)),
      bits_(stride_ * static_cast<std::size_t>(height), 0) {}

const std::uint8_t* Bitmap::Row(std::int32_t y) const {
    // In a bottom-up bitmap of height 10, image row 0 is stored as row 9. The row is not checked,
    // so y must be from 0 to height - 1.
    const auto stored = static_cast<std::size_t>(bottomUp_ ? height_ - 1 - y : y);
    return bits_.data() + stored * stride_;
}

std::uint8_t* Bitmap::Row(std::int32_t y) {
    const auto stored = static_cast<std::size_t>(bottomUp_ ? height_ - 1 - y : y);
    return bits_.data() + stored * stride_;
}

// Compares squared distances over red, green and blue. The colour's top byte, where PaletteRgb
// sets its flag, plays no part.
std::uint8_t Bitmap::NearestIndex(ColorRef color) const {
    const int red = static_cast<int>(color & 0xFF);
    const int green = static_cast<int>((color >> 8) & 0xFF);
    const int blue = static_cast<int>((color >> 16) & 0xFF);
    std::size_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        const int dr = palette_[i].red - red;
        const int dg = palette_[i].green - green;
        const int db = palette_[i].blue - blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

}  // namespace gdi
