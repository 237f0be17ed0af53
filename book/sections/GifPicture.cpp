/*
 * Decodes a GIF held in memory in one forward pass over a shared read position, at_. Decode reads
 * the screen header, steps over extension blocks to the first image separator and hands over to
 * ReadImage, which collects the colour indexes before Draw paints them. Byte and Le16 do not check
 * bounds, so a call of Has must cover the bytes they take. The global colours and the transparent
 * index are left in members by the earlier steps, so the blocks have to be read in file order.
 */
#include "book/sections/GifPicture.h"

#include <cstring>

#include "pdf/document/LZW_Filter.h"
#include "support/core/V5R_Exception.h"

namespace Kv {

namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::uint8_t kColourTableFlag = 0x80;
constexpr std::uint8_t kInterlaceFlag = 0x40;

// An interlaced image stores its rows in four passes, each from its first row every step rows.
constexpr std::int32_t kPassFirstRow[] = {0, 4, 2, 1};
// For an image 10 rows high the stored order is rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5,
// 7 and 9.
constexpr std::int32_t kPassStep[] = {8, 8, 4, 2};

}  // namespace

std::optional<Picture> GifPicture::Decode(const std::uint8_t* data, std::size_t size,
                                          std::int64_t maxPixels) {
    GifPicture reader(data, size);
    if (!reader.ReadScreen(maxPixels)) return std::nullopt;
    while (reader.Has(1)) {
        const std::uint8_t introducer = reader.Byte();
        if (introducer == kImageSeparator) return reader.ReadImage(maxPixels);
        // A trailer before an image is neither introducer, so a file without an image ends here
        // too.
        if (introducer != kExtensionIntroducer || !reader.ReadExtension()) return std::nullopt;
    }
    return std::nullopt;
}

std::int32_t GifPicture::Le16() {
    // The low byte comes first: 0x40 0x01 gives 0x0140, which is 320. The caller must have checked
    // that two bytes are left.
    const std::int32_t value = data_[at_] | (data_[at_ + 1] << 8);
    at_ += 2;
    return value;
}

bool GifPicture::ReadScreen(std::int64_t maxPixels) {
    // The signature takes 6 bytes and the screen descriptor 7: two 16-bit sides, the flags and two
    // single bytes.
    if (!Has(13)) return false;
    if (std::memcmp(data_, "GIF87a", 6) != 0 && std::memcmp(data_, "GIF89a", 6) != 0) {
        return false;
    }
    at_ = 6;
    screenWidth_ = Le16();
    screenHeight_ = Le16();
    const std::uint8_t flags = Byte();
    at_ += 2;  // the background colour and the pixel aspect ratio
    // The product is formed in 64 bits because two sides of 65535 give 4294836225, more than 32
    // signed bits hold.
    if (screenWidth_ == 0 || screenHeight_ == 0 ||
        std::int64_t{screenWidth_} * screenHeight_ > maxPixels) {
        return false;
    }
    return ReadColourTable(flags, globalColours_);
}

bool GifPicture::ReadColourTable(std::uint8_t flags, std::vector<std::uint8_t>& table) {
    // A missing table is a success that leaves the vector empty; ReadImage tells by that which
    // table to use.
    if (!(flags & kColourTableFlag)) return true;
    // The low three bits n stand for 2^(n+1) colours of 3 bytes: n = 0 gives 6 bytes, n = 7 gives
    // 768.
    const std::size_t bytes = std::size_t{3} << ((flags & 7) + 1);
    if (!Has(bytes)) return false;
    table.assign(data_ + at_, data_ + at_ + bytes);
    at_ += bytes;
    return true;
}

// Leaves the position just behind the zero length that closes the chain; data that ends before
// that zero is a failure.
bool GifPicture::SkipSubBlocks() {
    while (Has(1)) {
        const std::uint8_t length = Byte();
        if (length == 0) return true;
        if (!Has(length)) return false;
        at_ += length;
    }
    return false;
}

// A graphic control block names the transparent colour of the image after it.
bool GifPicture::ReadExtension() {
    if (!Has(1)) return false;
    const std::uint8_t label = Byte();
    // The fields are looked at without moving the position, so that SkipSubBlocks below still
    // starts at the length byte and walks this block like the others. The six bytes are length,
    // flags, two of delay, the colour index and the closing zero. A later control block replaces
    // the value of an earlier one.
    if (label == kGraphicControlLabel && Has(6) && data_[at_] == 4) {
        transparent_ = (data_[at_ + 1] & 1) ? data_[at_ + 4] : -1;
    }
    return SkipSubBlocks();
}

std::optional<Picture> GifPicture::ReadImage(std::int64_t maxPixels) {
    if (!Has(9)) return std::nullopt;
    Frame frame;
    frame.left = Le16();
    frame.top = Le16();
    frame.width = Le16();
    frame.height = Le16();
    const std::uint8_t flags = Byte();
    frame.interlaced = (flags & kInterlaceFlag) != 0;
    if (frame.width == 0 || frame.height == 0 ||
        std::int64_t{frame.width} * frame.height > maxPixels) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> localColours;
    if (!ReadColourTable(flags, localColours)) return std::nullopt;
    // A table that is present has at least 6 bytes, so an empty local one means the image has none
    // of its own.
    const std::vector<std::uint8_t>& colours = localColours.empty() ? globalColours_ : localColours;
    std::vector<std::uint8_t> indexes;
    // The order matters: ReadIndexes moves the position past the image data, and EndsAtABlock
    // looks at the byte found there.
    if (colours.empty() || !ReadIndexes(frame, indexes) || !EndsAtABlock()) return std::nullopt;
    return Draw(frame, indexes, colours);
}

// The colour indexes of every pixel of the image, in the order stored. Codes after the last
// pixel are not read: some encoders write more than the image holds.
bool GifPicture::ReadIndexes(const Frame& frame, std::vector<std::uint8_t>& indexes) {
    if (!Has(1)) return false;
    const int minimumCodeSize = Byte();
    const std::size_t start = at_;
    // Walking the chain first proves it complete and measures it; the decoder then gets the whole
    // range, length bytes and closing zero included.
    if (!SkipSubBlocks()) return false;
    const std::size_t count = static_cast<std::size_t>(frame.width) * frame.height;
    LZW_Filter codes;
    codes.StartGif(data_ + start, at_ - start, minimumCodeSize);
    try {
        while (indexes.size() < count) {
            const int index = codes.ReadByte();
            if (index < 0) return false;
            indexes.push_back(static_cast<std::uint8_t>(index));
        }
    } catch (const V5R_EXCEPTION&) {
        return false;
    }
    return true;
}

// Another block or the trailer follows the image; a file that ends here lacks only its trailer.
bool GifPicture::EndsAtABlock() const {
    if (!Has(1)) return true;
    const std::uint8_t next = data_[at_];
    return next == kExtensionIntroducer || next == kImageSeparator || next == kTrailer;
}

Picture GifPicture::Draw(const Frame& frame, const std::vector<std::uint8_t>& indexes,
                         const std::vector<std::uint8_t>& colours) const {
    Picture picture;
    picture.width = screenWidth_;
    picture.height = screenHeight_;
    // Zero in all four bytes is transparent, so pixels that are not drawn later need no further
    // work.
    picture.rgba.assign(static_cast<std::size_t>(screenWidth_) * screenHeight_ * 4, 0);
    const int passes = frame.interlaced ? 4 : 1;
    std::size_t next = 0;
    for (int pass = 0; pass < passes; ++pass) {
        const std::int32_t step = frame.interlaced ? kPassStep[pass] : 1;
        // A pass whose first row lies beyond the image draws nothing: with a height of 1 only the
        // first pass has a row.
        for (std::int32_t row = frame.interlaced ? kPassFirstRow[pass] : 0; row < frame.height;
             row += step) {
            DrawRow(picture, frame, row, indexes.data() + next, colours);
            // Moves on by a full stored row even when DrawRow left it out as off the screen, or
            // the rows after it would shift.
            next += static_cast<std::size_t>(frame.width);
        }
    }
    return picture;
}

// A row of the image at its place on the screen; what falls outside the screen is left out,
// and an index beyond the colour table is black.
void GifPicture::DrawRow(Picture& picture, const Frame& frame, std::int32_t row,
                         const std::uint8_t* indexes,
                         const std::vector<std::uint8_t>& colours) const {
    const std::int32_t y = frame.top + row;
    if (y >= screenHeight_) return;
    const std::size_t entries = colours.size() / 3;
    for (std::int32_t x = 0; x < frame.width && frame.left + x < screenWidth_; ++x) {
        const std::uint8_t index = indexes[x];
        // With no transparent colour the member is -1, which a byte index cannot equal.
        if (index == transparent_) continue;
        std::uint8_t* pixel = picture.rgba.data() + (static_cast<std::size_t>(y) * screenWidth_ +
                                                     static_cast<std::size_t>(frame.left + x)) *
                                                        4;
        // For an index beyond the table the colour bytes keep the zeros from Draw, and only the
        // alpha below is set.
        if (index < entries) std::memcpy(pixel, colours.data() + std::size_t{index} * 3, 3);
        pixel[3] = 255;
    }
}

}  // namespace Kv
