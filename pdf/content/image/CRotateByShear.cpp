/*
 * Rotates a packed RGB picture by splitting the angle into a quarter turn and a small rest, then
 * sliding rows, columns and rows again by fractional distances. Rotate checks the input, calls
 * QuarterTurn when one is needed and hands the result to Shear, whose passes each write a new
 * picture one Line at a time through Skew. Skew reads background_ and marker_, so Rotate and
 * SkewRow store them first. A failed allocation or a cancel from Report ends the work with no
 * result. Pixel access and allocation go through virtual methods that a subclass can replace.
 */
#include "pdf/content/image/CRotateByShear.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// Each component of a packed colour times the weight, truncated.
std::uint32_t Part(std::uint32_t colour, double weight) {
    std::uint32_t part = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        // The product is cut to a whole number before it is shifted back, so no fraction spills
        // into the component below: 201 at weight 0.25 gives 50.
        part |= static_cast<std::uint32_t>(((colour >> shift) & 0xFF) * weight) << shift;
    }
    return part;
}

// pixel − part + carried, component by component; each stays within 0 to 255 because the
// parts are at most the pixel and the carried part is at most the weight of a full byte.
std::uint32_t Blend(std::uint32_t pixel, std::uint32_t part, std::uint32_t carried) {
    std::uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        // At weight 0.25 a pixel of 100 that follows one of 200 becomes 100 − 25 + 50 = 125.
        const std::uint32_t value =
            ((pixel >> shift) & 0xFF) - ((part >> shift) & 0xFF) + ((carried >> shift) & 0xFF);
        result |= (value & 0xFF) << shift;
    }
    return result;
}

}  // namespace

// One row or column of a picture: n pixels from (x, y) in steps of (dx, dy).
struct CRotateByShear::Line {
    // Null in a line that is only read, as source is null in a line that is only written. A Line
    // owns neither picture.
    CRotateByShear::Picture* picture;
    const CRotateByShear::Picture* source;
    std::int32_t width;
    std::int32_t height;
    std::int32_t x;
    std::int32_t y;
    // (1, 0) walks along a row and (0, 1) down a column, which lets Skew serve all three passes.
    std::int32_t dx;
    std::int32_t dy;
    std::int32_t length;
};

std::uint32_t CRotateByShear::GetPixel(const Picture& picture, std::int32_t width, std::int32_t,
                                       std::int32_t x, std::int32_t y) {
    // Widened before multiplying, so a large picture does not overflow 32-bit arithmetic. At width
    // 10, pixel (2, 1) starts at byte 36.
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)) *
                           3;
    return picture[at] | (std::uint32_t{picture[at + 1]} << 8) |
           (std::uint32_t{picture[at + 2]} << 16);
}

void CRotateByShear::SetPixel(Picture& picture, std::int32_t width, std::int32_t, std::int32_t x,
                              std::int32_t y, std::uint32_t colour) {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)) *
                           3;
    picture[at] = static_cast<std::uint8_t>(colour);
    picture[at + 1] = static_cast<std::uint8_t>(colour >> 8);
    picture[at + 2] = static_cast<std::uint8_t>(colour >> 16);
}

std::optional<CRotateByShear::Picture> CRotateByShear::AllocImage(std::int32_t width,
                                                                  std::int32_t height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    // Three times the product of the two largest int32 sizes still fits in 64 unsigned bits, so
    // the value cannot wrap before it meets the cap.
    const std::uint64_t bytes =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 3;
    if (bytes > kMaxPictureBytes) return std::nullopt;
    try {
        return Picture(bytes);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<CRotateByShear::Picture> CRotateByShear::CopyImage(const Picture& picture,
                                                                 std::int32_t width,
                                                                 std::int32_t height) {
    std::optional<Picture> copy = AllocImage(width, height);
    // Copies width × height × 3 bytes and drops any surplus; the picture must hold at least that
    // many, which Rotate has checked.
    if (copy) std::copy_n(picture.begin(), copy->size(), copy->begin());
    return copy;
}

void CRotateByShear::FreeImage(Picture& picture, std::int32_t, std::int32_t) {
    picture.clear();
    picture.shrink_to_fit();
}

// The percentage is start plus the finished share of span, cut to a whole number: 50 of 100
// columns in a pass that starts at 33 give 33 + 16 = 49. Without a callback the work goes on.
bool CRotateByShear::Report(int start, double span, std::int64_t done, std::int64_t total) {
    if (!progress_) return true;
    return progress_(start + static_cast<int>(static_cast<double>(done) /
                                              static_cast<double>(total) * span)) != 0;
}

std::optional<CRotateByShear::Picture> CRotateByShear::Rotate(
    const Picture& picture, std::int32_t width, std::int32_t height, double angle,
    std::uint32_t background, std::uint32_t marker, std::int32_t& outWidth,
    std::int32_t& outHeight) {
    if (width <= 0 || height <= 0 || !std::isfinite(angle)) return std::nullopt;
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 3 > picture.size())
        return std::nullopt;
    background_ = background & 0xFFFFFF;
    marker_ = marker & 0xFFFFFF;
    angle = std::fmod(angle, 360.0);
    if (angle < 0) angle += 360;
    // Takes the nearest quarter turn, leaving a rest above −45 and up to 45 degrees: 100 becomes
    // one quarter and 10, 300 becomes three quarters and 30.
    int quarters = 0;
    if (angle > 45 && angle <= 135) quarters = 1;
    if (angle > 135 && angle <= 225) quarters = 2;
    if (angle > 225 && angle <= 315) quarters = 3;
    // Angles above 315 arrive here unreduced. That works because 350 has the same sine, cosine and
    // half-angle tangent as −10.
    if (quarters == 0) return Shear(picture, width, height, angle, false, outWidth, outHeight);
    std::int32_t turnedWidth = 0;
    std::int32_t turnedHeight = 0;
    std::optional<Picture> turned =
        QuarterTurn(picture, width, height, quarters, turnedWidth, turnedHeight);
    if (!turned) return std::nullopt;
    std::optional<Picture> result = Shear(*turned, turnedWidth, turnedHeight,
                                          angle - 90.0 * quarters, true, outWidth, outHeight);
    FreeImage(*turned, turnedWidth, turnedHeight);
    return result;
}

std::optional<CRotateByShear::Picture> CRotateByShear::QuarterTurn(
    const Picture& picture, std::int32_t width, std::int32_t height, int quarters,
    std::int32_t& outWidth, std::int32_t& outHeight) {
    outWidth = quarters == 2 ? width : height;
    outHeight = quarters == 2 ? height : width;
    std::optional<Picture> turned = AllocImage(outWidth, outHeight);
    if (!turned) return std::nullopt;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t pixel = GetPixel(picture, width, height, x, y);
            switch (quarters) {
                case 1:
                    // The right column becomes the top row. In a picture 3 wide and 2 high, (2, 0)
                    // goes to (0, 0) and (0, 1) goes to (1, 2).
                    SetPixel(*turned, outWidth, outHeight, y, width - 1 - x, pixel);
                    break;
                case 2:
                    SetPixel(*turned, outWidth, outHeight, width - 1 - x, height - 1 - y, pixel);
                    break;
                default:
                    SetPixel(*turned, outWidth, outHeight, height - 1 - y, x, pixel);
                    break;
            }
        }
        if (!Report(0, 50, y + 1, height)) return std::nullopt;
    }
    return turned;
}

void CRotateByShear::SkewRow(const Picture& source, std::int32_t n, Picture& target, std::int32_t m,
                             std::int32_t offset, double weight, std::uint32_t background,
                             std::uint32_t marker) {
    // GetPixel and SetPixel do not check bounds, so a buffer too short for its row leaves the
    // target untouched.
    if (n <= 0 || m <= 0 || source.size() < static_cast<std::size_t>(n) * 3 ||
        target.size() < static_cast<std::size_t>(m) * 3)
        return;
    background_ = background & 0xFFFFFF;
    marker_ = marker & 0xFFFFFF;
    Skew({nullptr, &source, n, 1, 0, 0, 1, 0, n}, {&target, nullptr, m, 1, 0, 0, 1, 0, m}, offset,
         weight);
}

// Moves the source line by offset + weight pixels, each pixel giving up its weighted part and
// taking that of the one before. The source needs at least one pixel. With 4 source pixels, offset
// 2 and a target of 8, cells 0 and 1 are background, 2 to 5 hold the source, 6 is the edge cell
// and 7 is background.
void CRotateByShear::Skew(const Line& source, const Line& target, std::int32_t offset,
                          double weight) {
    const auto at = [](const Line& line, std::int32_t i, std::int32_t& x, std::int32_t& y) {
        x = line.x + line.dx * i;
        y = line.y + line.dy * i;
    };
    std::int32_t x = 0;
    std::int32_t y = 0;
    const auto put = [&](std::int64_t i, std::uint32_t colour) {
        // Offsets may be negative or run past the target, so this test is what keeps SetPixel
        // inside the picture.
        if (i < 0 || i >= target.length) return;
        at(target, static_cast<std::int32_t>(i), x, y);
        SetPixel(*target.picture, target.width, target.height, x, y, colour);
    };
    const auto get = [&](std::int32_t i) {
        at(source, i, x, y);
        return GetPixel(*source.source, source.width, source.height, x, y);
    };
    for (std::int64_t i = 0; i < offset && i < target.length; ++i) put(i, background_);
    // Starting with the first pixel's own part makes the first blend return that pixel unchanged.
    std::uint32_t carried = Part(get(0), weight);
    std::uint32_t last = background_;
    for (std::int32_t i = 0; i < source.length; ++i) {
        const std::uint32_t pixel = get(i);
        if (pixel == marker_) {
            // A marker pixel and the one after it are copied whole; the extra increment steps over
            // the second, and carried keeps its earlier value.
            put(std::int64_t{i} + offset, last = pixel);
            if (i + 1 < source.length) put(std::int64_t{i} + 1 + offset, last = get(i + 1));
            ++i;
            continue;
        }
        const std::uint32_t part = Part(pixel, weight);
        put(std::int64_t{i} + offset, last = Blend(pixel, part, carried));
        carried = part;
    }
    const std::int64_t end = std::int64_t{source.length} + offset;
    put(end, weight < 0.5 ? last : background_);
    for (std::int64_t i = std::max<std::int64_t>(end + 1, 0); i < target.length; ++i)
        put(i, background_);
}

std::optional<CRotateByShear::Picture> CRotateByShear::Shear(const Picture& picture, std::int32_t w,
                                                             std::int32_t h, double angle,
                                                             bool turned, std::int32_t& outWidth,
                                                             std::int32_t& outHeight) {
    if (angle == 0) {
        outWidth = w;
        outHeight = h;
        return CopyImage(picture, w, h);
    }
    // The three passes share 0 to 100 percent, or 50 to 100 when QuarterTurn has already reported
    // the first half.
    const int starts[] = {turned ? 50 : 0, turned ? 66 : 33, turned ? 83 : 66};
    const double span = turned ? 16.666666666666668 : 33.33333;
    const double r = angle * kRadiansPerDegree;
    const double s = std::sin(r);
    const double t = std::tan(r / 2);
    const double c = std::cos(r);

    // For 100 by 50 pixels at 30 degrees, t is 0.268 and s is 0.5, so w1 = 13 + 100 = 113, h2 = 93
    // + 1 = 94 and w3 = 111 + 1 = 112.
    const double w1Size = std::trunc(std::fabs(t) * h) + w;
    const double h2Size = std::trunc(std::fabs(s) * w + c * h) + 1;
    const double w3Size = std::trunc(c * w + std::fabs(s) * h) + 1;
    // Tested as doubles, because converting a double beyond the int32 range is undefined.
    if (w1Size > INT32_MAX || h2Size > INT32_MAX || w3Size > INT32_MAX) return std::nullopt;
    const auto w1 = static_cast<std::int32_t>(w1Size);
    const auto h2 = static_cast<std::int32_t>(h2Size);
    const auto w3 = static_cast<std::int32_t>(w3Size);

    std::optional<Picture> first = AllocImage(w1, h);
    if (!first) return std::nullopt;
    for (std::int32_t y = 0; y < h; ++y) {
        // Counting from the bottom when t is negative keeps every shift positive, so the rows fit
        // in w1. In the example row 0 moves by 0.13 and row 49 by 13.26.
        const double shift = ((t >= 0 ? y : y - h) + 0.5) * t;
        const double offset = std::floor(shift);
        Skew({nullptr, &picture, w, h, 0, y, 1, 0, w}, {&*first, nullptr, w1, h, 0, y, 1, 0, w1},
             static_cast<std::int32_t>(offset), shift - offset);
        if (!Report(starts[0], span, y + 1, h)) return std::nullopt;
    }

    std::optional<Picture> second = AllocImage(w1, h2);
    if (!second) return std::nullopt;
    // In the example column 0 starts 49.5 down and each later column 0.5 higher, reaching 0 at
    // column 99. A negative s starts above the top instead and moves down.
    double offset = s > 0 ? (w - 1) * s : -(w - w1) * s;
    for (std::int32_t x = 0; x < w1; ++x, offset -= s) {
        // Rounding down, not towards zero, keeps the weight from 0 to below 1 for negative offsets
        // too: −6.5 splits into −7 and 0.5.
        const double whole = std::floor(offset);
        Skew({nullptr, &*first, w1, h, x, 0, 0, 1, h}, {&*second, nullptr, w1, h2, x, 0, 0, 1, h2},
             static_cast<std::int32_t>(whole), offset - whole);
        if (!Report(starts[1], span, x + 1, w1)) return std::nullopt;
    }
    // Released before the third picture is allocated, so no more than two intermediate pictures
    // exist at once.
    FreeImage(*first, w1, h);

    std::optional<Picture> third = AllocImage(w3, h2);
    if (!third) return std::nullopt;
    // Row 0 of the example starts at −99 × 0.268 × 0.5, about −13.26, and each row adds t, which
    // takes back the lean left by the earlier passes.
    offset = s >= 0 ? -((w - 1) * t * s) : ((1 - h2) - (w - 1) * s) * t;
    for (std::int32_t y = 0; y < h2; ++y, offset += t) {
        const double whole = std::floor(offset);
        Skew({nullptr, &*second, w1, h2, 0, y, 1, 0, w1},
             {&*third, nullptr, w3, h2, 0, y, 1, 0, w3}, static_cast<std::int32_t>(whole),
             offset - whole);
        if (!Report(starts[2], span, y + 1, h2)) return std::nullopt;
    }
    FreeImage(*second, w1, h2);
    outWidth = w3;
    outHeight = h2;
    return third;
}
