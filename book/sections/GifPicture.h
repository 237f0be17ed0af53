#pragma once
// The first picture of a GIF file (87a or 89a): the logical screen with the file's first image
// drawn at its place through its own or the global colour table, interlaced rows put in order;
// the colour the graphic control block before it names transparent, and the rest of the
// screen, stay transparent. Later images of an animation are not read.
//
// Every count and offset is checked against the data before use and nothing is read past its
// end. Data is refused when the screen or the image holds more than the pixel limit or none,
// when a colour table, a block or the image's sub-blocks are cut short, when the image data
// breaks off or fails before every pixel of the image is delivered, or when what follows the
// image is no block of a GIF file: a file damaged in the middle or cut short is no picture.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "book/sections/Picture.h"

namespace Kv {

class GifPicture {
public:
    static std::optional<Picture> Decode(const std::uint8_t* data, std::size_t size,
                                         std::int64_t maxPixels);

private:
    struct Frame {
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        bool interlaced = false;
    };

    GifPicture(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool ReadScreen(std::int64_t maxPixels);
    bool ReadColourTable(std::uint8_t flags, std::vector<std::uint8_t>& table);
    bool SkipSubBlocks();
    bool ReadExtension();
    std::optional<Picture> ReadImage(std::int64_t maxPixels);
    bool ReadIndexes(const Frame& frame, std::vector<std::uint8_t>& indexes);
    bool EndsAtABlock() const;
    Picture Draw(const Frame& frame, const std::vector<std::uint8_t>& indexes,
                 const std::vector<std::uint8_t>& colours) const;
    void DrawRow(Picture& picture, const Frame& frame, std::int32_t row,
                 const std::uint8_t* indexes, const std::vector<std::uint8_t>& colours) const;

    bool Has(std::size_t count) const { return count <= size_ - at_; }
    std::uint8_t Byte() { return data_[at_++]; }
    std::int32_t Le16();

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    std::int32_t screenWidth_ = 0;
    std::int32_t screenHeight_ = 0;
    std::vector<std::uint8_t> globalColours_;
    std::int32_t transparent_ = -1;
};

}  // namespace Kv
