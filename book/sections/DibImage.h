#pragma once
// A device-independent bitmap read from a Windows BMP file: its information header, its colour
// table and its rows (bottom-up, each padded to a multiple of 4 bytes), with the logical
// palette made from the colour table. Pictures of page-description pages are drawn from it,
// optionally tinted along a ramp between two colours.
//
// Headers are checked before anything is allocated: only the 12-byte core header and the
// 40-byte information header of uncompressed bitmaps of 1, 4, 8, 24 or 32 bits per pixel are
// read, with a positive width and height, at most 2^bits (and at most 256) colours, and a
// pixel block of at most kMaxPixelBytes; the rows must all be present in the file, and they are
// read a piece at a time, so a short file never makes a large block.

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace KVF {

struct RgbColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const RgbColour&) const = default;
};

// The 40-byte information header, also made from a core header (other fields 0).
struct BitmapInfoHeader {
    std::uint32_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t coloursImportant = 0;
};

class DibImage {
public:
    static constexpr std::uint64_t kMaxPixelBytes = std::uint64_t{1} << 28;

    // 1 when the bitmap was read; 0 for a file that cannot be opened, a header of another size
    // or a bitmap that fails the checks above. The previous bitmap is freed first.
    std::int32_t Load(const std::string& path);
    // The same from a stream at the bitmap's first byte.
    std::int32_t Load(std::istream& in);
    // Recolours grey pixels along the ramp from dark (black) to light (white); 0 for 4-bit
    // bitmaps, which are left alone, and when nothing is loaded.
    std::int32_t Tint(RgbColour light, RgbColour dark);
    // The logical palette: one entry per colour of the colour table.
    void MakePalette();

    bool IsLoaded() const { return !rows_.empty(); }
    std::int32_t GetWidth() const { return header_.width; }
    std::int32_t GetHeight() const { return header_.height; }
    std::int32_t GetBitCount() const { return header_.bitCount; }
    const BitmapInfoHeader& GetHeader() const { return header_; }
    const std::vector<RgbColour>& GetColourTable() const { return colours_; }
    const std::vector<RgbColour>& GetPalette() const { return palette_; }
    std::uint32_t GetRowSize() const { return rowSize_; }
    // The colour of a pixel, rows counted from the top; black outside the bitmap.
    RgbColour ColourAt(std::int32_t x, std::int32_t y) const;

    // Reads a file header when the stream starts with "BM" (any case), then the core or
    // information header; leaves the stream at the colour table. Empty when the header is of
    // another size, incomplete or fails the checks. coreHeader tells which kind was read.
    static std::optional<BitmapInfoHeader> ReadHeader(std::istream& in, bool& coreHeader);
    // Bytes per row, padded to a multiple of 4.
    static std::uint64_t RowBytes(std::int32_t width, std::int32_t bitCount);

private:
    void Clear();
    bool ReadColourTable(std::istream& in, bool coreHeader);
    void TintTrueColour(const std::array<RgbColour, 256>& ramp);
    void TintIndexed(const std::array<RgbColour, 256>& ramp);
    void TintTwoColour(RgbColour light, RgbColour dark);

    BitmapInfoHeader header_;
    std::vector<RgbColour> colours_;
    std::vector<std::uint8_t> rows_;
    std::uint32_t rowSize_ = 0;
    std::vector<RgbColour> palette_;
};

}  // namespace KVF
