/*
 * Parses a BMP stream into a header, a colour table and padded rows, then answers pixel colours or
 * recolours the greys in place. Load runs the steps in stream order: ReadHeader leaves the stream
 * at the colour table, ReadColourTable leaves it at the rows, and ReadBitmapRows takes those. The
 * checks made on the header bound every later size, so the lookup and tinting code index the rows
 * without checking sizes again. Non-empty rows are what marks an image as loaded, so they are
 * stored only after the last read has succeeded.
 */
#include "book/sections/DibImage.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "support/streams/V5R_Fstream.h"

namespace KVF {

namespace {

constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0;

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Each byte is widened before its shift; a top byte of 128 or more shifted by 24 as an int would
// reach the sign bit.
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The byte count decides, so a read of zero bytes succeeds, as happens for the empty colour table
// of a 24-bit image.
bool ReadBytes(std::istream& in, std::uint8_t* out, std::size_t count) {
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(in.gcount()) == count;
}

// Reads `count` bytes a piece at a time, so that a header claiming a large bitmap in a short
// file allocates no more than the file holds.
bool ReadBitmapRows(std::istream& in, std::uint64_t count, std::vector<std::uint8_t>& rows) {
    // A block of 2.5 MiB is read as pieces of 1, 1 and 0.5 MiB. The vector's own size is the
    // progress counter, so it must be empty on entry.
    constexpr std::uint64_t kPiece = std::uint64_t{1} << 20;
    while (rows.size() < count) {
        const std::size_t at = rows.size();
        const auto piece = static_cast<std::size_t>(std::min(kPiece, count - at));
        rows.resize(at + piece);
        if (!ReadBytes(in, rows.data() + at, piece)) return false;
    }
    return true;
}

bool IsSupportedDepth(std::uint16_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// The colour count of the table: colours used, or the full table of an indexed depth.
std::uint32_t TableCount(const BitmapInfoHeader& header) {
    if (header.coloursUsed != 0) return header.coloursUsed;
    if (header.bitCount <= 8) return std::uint32_t{1} << header.bitCount;
    return 0;
}

// Width and height must be tested first, because the size computation below converts the height to
// unsigned. The product cannot wrap: the longest row is under 2^33 bytes and the height under
// 2^31.
bool PassesChecks(const BitmapInfoHeader& header) {
    if (header.width <= 0 || header.height <= 0) return false;
    if (!IsSupportedDepth(header.bitCount) || header.compression != kUncompressed) return false;
    const std::uint32_t limit = header.bitCount <= 8 ? (std::uint32_t{1} << header.bitCount) : 256;
    if (header.coloursUsed > limit) return false;
    const std::uint64_t bytes = DibImage::RowBytes(header.width, header.bitCount) *
                                static_cast<std::uint64_t>(header.height);
    return bytes <= DibImage::kMaxPixelBytes;
}

// The core header stores 16-bit unsigned sizes and no colour count. The count stays 0, so
// TableCount gives the full table, for example 256 entries at 8 bits.
BitmapInfoHeader FromCoreHeader(const std::uint8_t* bytes) {
    BitmapInfoHeader header;
    header.size = kInfoHeaderSize;
    header.width = Le16(bytes + 4);
    header.height = Le16(bytes + 6);
    header.planes = Le16(bytes + 8);
    header.bitCount = Le16(bytes + 10);
    return header;
}

BitmapInfoHeader FromInfoHeader(const std::uint8_t* bytes) {
    BitmapInfoHeader header;
    header.size = kInfoHeaderSize;
    header.width = static_cast<std::int32_t>(Le32(bytes + 4));
    header.height = static_cast<std::int32_t>(Le32(bytes + 8));
    header.planes = Le16(bytes + 12);
    header.bitCount = Le16(bytes + 14);
    header.compression = Le32(bytes + 16);
    header.sizeImage = Le32(bytes + 20);
    header.xPelsPerMeter = static_cast<std::int32_t>(Le32(bytes + 24));
    header.yPelsPerMeter = static_cast<std::int32_t>(Le32(bytes + 28));
    header.coloursUsed = Le32(bytes + 32);
    header.coloursImportant = Le32(bytes + 36);
    return header;
}

bool IsBlack(RgbColour colour) { return colour == RgbColour{}; }

bool IsGrey(RgbColour colour) { return colour.red == colour.green && colour.green == colour.blue; }

// Entry 0 is exactly dark and entry 255 exactly light. The difference is taken as an int because a
// component may fall along the ramp: from 200 to 100, entry 51 is 200 - 100 * 51 / 255 = 180.
std::array<RgbColour, 256> MakeRamp(RgbColour dark, RgbColour light) {
    const auto step = [](std::uint8_t from, std::uint8_t to, int i) {
        const int value = from + (static_cast<int>(to) - from) * i / 255;
        return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    };
    std::array<RgbColour, 256> ramp;
    for (int i = 0; i < 256; ++i) {
        ramp[static_cast<std::size_t>(i)] = {step(dark.red, light.red, i),
                                             step(dark.green, light.green, i),
                                             step(dark.blue, light.blue, i)};
    }
    return ramp;
}

int SquaredDistance(RgbColour a, RgbColour b) {
    const int r = a.red - b.red;
    const int g = a.green - b.green;
    const int bl = a.blue - b.blue;
    return r * r + g * g + bl * bl;
}

}  // namespace

// Pixels are first rounded up to whole bytes, then bytes to a multiple of 4. A width of 10 at 1
// bit gives 2 bytes, padded to 4; a width of 5 at 24 bits gives 15, padded to 16.
std::uint64_t DibImage::RowBytes(std::int32_t width, std::int32_t bitCount) {
    const auto w = static_cast<std::uint64_t>(std::max(width, 0));
    std::uint64_t bytes = 0;
    if (bitCount == 1) {
        bytes = (w + 7) / 8;
    } else if (bitCount == 4) {
        bytes = (w + 1) / 2;
    } else {
        bytes = w * static_cast<std::uint64_t>(std::max(bitCount, 0)) / 8;
    }
    return (bytes + 3) / 4 * 4;
}

std::optional<BitmapInfoHeader> DibImage::ReadHeader(std::istream& in, bool& coreHeader) {
    std::uint8_t bytes[kInfoHeaderSize];
    // Two bytes are enough to tell the cases apart: they are either the file header's mark or the
    // low half of the size field, which is 12 or 40 in an accepted header.
    if (!ReadBytes(in, bytes, 2)) return std::nullopt;
    const bool fileHeader =
        (bytes[0] == 'B' || bytes[0] == 'b') && (bytes[1] == 'M' || bytes[1] == 'm');
    if (fileHeader) {
        std::uint8_t skipped[12];
        // Passes the rest of the 14-byte file header, then refills the first two bytes so that
        // both cases continue with the same half-read size field.
        if (!ReadBytes(in, skipped, sizeof skipped) || !ReadBytes(in, bytes, 2)) {
            return std::nullopt;
        }
    }
    if (!ReadBytes(in, bytes + 2, 2)) return std::nullopt;
    const std::uint32_t size = Le32(bytes);
    // This test also keeps the next read within the 40-byte buffer.
    if (size != kCoreHeaderSize && size != kInfoHeaderSize) return std::nullopt;
    if (!ReadBytes(in, bytes + 4, size - 4)) return std::nullopt;
    coreHeader = size == kCoreHeaderSize;
    const BitmapInfoHeader header = coreHeader ? FromCoreHeader(bytes) : FromInfoHeader(bytes);
    if (!PassesChecks(header)) return std::nullopt;
    return header;
}

void DibImage::Clear() {
    header_ = {};
    colours_.clear();
    rows_.clear();
    rowSize_ = 0;
    palette_.clear();
}

bool DibImage::ReadColourTable(std::istream& in, bool coreHeader) {
    const std::uint32_t count = TableCount(header_);
    // Core tables hold 3 bytes per colour, information header tables 4, the last of which is
    // ignored. Both store blue first, hence the reversed order below.
    const std::size_t entry = coreHeader ? 3 : 4;
    std::vector<std::uint8_t> table(count * entry);
    if (!ReadBytes(in, table.data(), table.size())) return false;
    colours_.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* p = table.data() + i * entry;
        colours_[i] = {p[2], p[1], p[0]};
    }
    return true;
}

std::int32_t DibImage::Load(const std::string& path) {
    Clear();
    V5R_Fstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open() || !in) return 0;
    return Load(in);
}

std::int32_t DibImage::Load(std::istream& in) {
    // Clearing before the header is read means that a failed load leaves no image, not the
    // previous one.
    Clear();
    bool coreHeader = false;
    const auto header = ReadHeader(in, coreHeader);
    if (!header) return 0;
    header_ = *header;
    rowSize_ = static_cast<std::uint32_t>(RowBytes(header_.width, header_.bitCount));
    const std::uint64_t pixelBytes = std::uint64_t{rowSize_} * header_.height;
    if (header_.sizeImage == 0) header_.sizeImage = static_cast<std::uint32_t>(pixelBytes);
    // Makes the implied count explicit, so an 8-bit image with a stored 0 reports 256. TableCount
    // gives the same answer from the updated header, so ReadColourTable is unaffected.
    header_.coloursUsed = TableCount(header_);
    header_.coloursImportant = header_.coloursUsed;
    std::vector<std::uint8_t> rows;
    if (!ReadColourTable(in, coreHeader) || !ReadBitmapRows(in, pixelBytes, rows)) {
        // The header and row size are already set here, so they must be reset for the getters to
        // report an empty image.
        Clear();
        return 0;
    }
    rows_ = std::move(rows);
    MakePalette();
    return 1;
}

void DibImage::MakePalette() { palette_ = colours_; }

RgbColour DibImage::ColourAt(std::int32_t x, std::int32_t y) const {
    if (!IsLoaded() || x < 0 || y < 0 || x >= header_.width || y >= header_.height) return {};
    const auto column = static_cast<std::size_t>(x);
    // Rows are stored bottom-up: in an image 10 high, y = 0 is stored row 9.
    const std::uint8_t* row =
        rows_.data() + static_cast<std::size_t>(header_.height - 1 - y) * rowSize_;
    std::uint32_t index = 0;
    switch (header_.bitCount) {
        case 1:
            // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted right by 5.
            index = (row[column / 8] >> (7 - column % 8)) & 1U;
            break;
        case 4:
            // Even columns are in the high half of the byte, odd ones in the low half.
            index = (row[column / 2] >> (column % 2 == 0 ? 4 : 0)) & 0xFU;
            break;
        case 8:
            index = row[column];
            break;
        default: {
            const std::uint8_t* p = row + column * (header_.bitCount / 8U);
            return {p[2], p[1], p[0]};
        }
    }
    // A pixel may hold an index beyond a short colour table; it reads as black.
    return index < colours_.size() ? colours_[index] : RgbColour{};
}

// Only pixels with three equal components change, and that shared value picks the ramp entry. At
// 32 bits the fourth byte is kept. Starting each row from rowSize_ steps over the padding.
void DibImage::TintTrueColour(const std::array<RgbColour, 256>& ramp) {
    const std::size_t step = header_.bitCount / 8U;
    const auto width = static_cast<std::size_t>(header_.width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(header_.height); ++y) {
        std::uint8_t* p = rows_.data() + y * rowSize_;
        for (std::size_t x = 0; x < width; ++x, p += step) {
            if (p[0] != p[1] || p[1] != p[2]) continue;
            const RgbColour colour = ramp[p[0]];
            p[0] = colour.blue;
            p[1] = colour.green;
            p[2] = colour.red;
        }
    }
}

// Rewrites pixel indices and leaves the table alone, so the palette needs no rebuilding. The table
// must not be empty, which Tint checks. Results are limited to colours the table already has.
void DibImage::TintIndexed(const std::array<RgbColour, 256>& ramp) {
    // The nearest table index of a colour, remembered per cell of the top five bits of each
    // component while this palette is in use.
    std::vector<std::int16_t> nearest(32 * 32 * 32, -1);
    const auto nearestIndex = [&](RgbColour colour) {
        // The three 5-bit parts form an index up to 32767, reached by white. The first colour
        // looked up in a cell decides the answer for later colours that share it.
        const std::size_t cell = (std::size_t{colour.red} >> 3) << 10 |
                                 (std::size_t{colour.green} >> 3) << 5 | (colour.blue >> 3);
        if (nearest[cell] >= 0) return static_cast<std::uint8_t>(nearest[cell]);
        std::size_t best = 0;
        for (std::size_t i = 1; i < colours_.size(); ++i) {
            // The strict comparison keeps the lowest index when two entries are equally near.
            if (SquaredDistance(colours_[i], colour) < SquaredDistance(colours_[best], colour)) {
                best = i;
            }
        }
        nearest[cell] = static_cast<std::int16_t>(best);
        return static_cast<std::uint8_t>(best);
    };
    const auto width = static_cast<std::size_t>(header_.width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(header_.height); ++y) {
        std::uint8_t* row = rows_.data() + y * rowSize_;
        for (std::size_t x = 0; x < width; ++x) {
            if (row[x] >= colours_.size() || !IsGrey(colours_[row[x]])) continue;
            row[x] = nearestIndex(ramp[colours_[row[x]].red]);
        }
    }
}

// Changes the two table entries and no pixels. Light goes to entry 0 only when entry 1 alone is
// black; otherwise entry 0 is taken as the dark one. The palette is a copy of the table, so it is
// made again afterwards.
void DibImage::TintTwoColour(RgbColour light, RgbColour dark) {
    if (colours_.size() < 2) return;
    if (!IsBlack(colours_[0]) && IsBlack(colours_[1])) {
        colours_[0] = light;
        colours_[1] = dark;
    } else {
        colours_[0] = dark;
        colours_[1] = light;
    }
    MakePalette();
}

std::int32_t DibImage::Tint(RgbColour light, RgbColour dark) {
    if (!IsLoaded() || header_.bitCount == 4) return 0;
    const auto ramp = MakeRamp(dark, light);
    if (header_.bitCount >= 24) {
        TintTrueColour(ramp);
    } else if (header_.bitCount == 8) {
        if (!colours_.empty()) TintIndexed(ramp);
    } else {
        TintTwoColour(light, dark);
    }
    return 1;
}

}  // namespace KVF
