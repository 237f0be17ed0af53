#pragma once
// Turns an RGB picture by any angle: quarter turns first, then the rest (at most 45 degrees
// either way) by three weighted shears (Paeth's three-shear rotation). Pictures are rows of
// width pixels of three bytes (red, green, blue), top row first, packed without gaps; colours
// passed by value pack red in the low byte, then green, then blue.
//
// Sizes are checked: a picture whose bytes are fewer than width × height × 3 is not read, and
// no picture larger than kMaxPictureBytes is made; either gives no result.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "pdf/content/color/PdfColor.h"

class CRotateByShear {
public:
    using Picture = std::vector<std::uint8_t>;
    // Takes a percentage done (0 to 100); answers nonzero to go on, 0 to cancel.
    using Progress = std::function<int(int)>;

    static constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{1} << 30;

    explicit CRotateByShear(Progress progress = {}) : progress_(std::move(progress)) {}
    virtual ~CRotateByShear() = default;
    CRotateByShear(const CRotateByShear&) = delete;
    CRotateByShear& operator=(const CRotateByShear&) = delete;

    // The picture turned counterclockwise by the angle in degrees, with its size; none for an
    // empty or short picture, an allocation that fails or a cancel. Uncovered corners get the
    // background; a pixel of the marker colour is never blended with its neighbours.
    std::optional<Picture> Rotate(const Picture& picture, std::int32_t width, std::int32_t height,
                                  double angle, std::uint32_t background, std::uint32_t marker,
                                  std::int32_t& outWidth, std::int32_t& outHeight);

    // Skews one row of n pixels into a row of m pixels, shifted by offset whole pixels and
    // blended with its neighbour by the weight (0 to 1).
    void SkewRow(const Picture& source, std::int32_t n, Picture& target, std::int32_t m,
                 std::int32_t offset, double weight, std::uint32_t background,
                 std::uint32_t marker);

    // Pixel access; callers keep x and y inside the picture.
    virtual std::uint32_t GetPixel(const Picture& picture, std::int32_t width, std::int32_t height,
                                   std::int32_t x, std::int32_t y);
    virtual void SetPixel(Picture& picture, std::int32_t width, std::int32_t height, std::int32_t x,
                          std::int32_t y, std::uint32_t colour);
    // A new picture of width × height × 3 bytes; none when the size is empty or too large or
    // the memory cannot be had.
    virtual std::optional<Picture> AllocImage(std::int32_t width, std::int32_t height);
    virtual std::optional<Picture> CopyImage(const Picture& picture, std::int32_t width,
                                             std::int32_t height);
    virtual void FreeImage(Picture& picture, std::int32_t width, std::int32_t height);

private:
    struct Line;

    std::optional<Picture> QuarterTurn(const Picture& picture, std::int32_t width,
                                       std::int32_t height, int quarters, std::int32_t& outWidth,
                                       std::int32_t& outHeight);
    std::optional<Picture> Shear(const Picture& picture, std::int32_t width, std::int32_t height,
                                 double angle, bool turned, std::int32_t& outWidth,
                                 std::int32_t& outHeight);
    void Skew(const Line& source, const Line& target, std::int32_t offset, double weight);
    // False when the callback cancels.
    bool Report(int start, double span, std::int64_t done, std::int64_t total);

    Progress progress_;
    std::uint32_t background_ = 0;
    std::uint32_t marker_ = 0;
};
