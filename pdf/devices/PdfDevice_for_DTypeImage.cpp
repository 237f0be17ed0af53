// The raster device's images: prepared copies, image drawing through the clip mask and
// colour painted through one-channel mask images.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "pdf/content/image/PdfImage.h"
#include "pdf/devices/PdfDevice_for_DType.h"

namespace {

// The whole pixel a device coordinate falls in (rounded down, so that a position left of or
// above the surface moves no nearer to it), far values held off so that it never overflows.
std::int32_t WholePixel(double value) {
    if (!(value == value)) return 0;
    constexpr double kLimit = 1 << 30;
    return static_cast<std::int32_t>(std::floor(std::clamp(value, -kLimit, kLimit)));
}

// Blends paint into count bytes through their weights (0 paints fully, 255 leaves the byte), as
// Blend does, byte by byte without a branch, so that the loop runs on vector registers.
std::uint8_t GrayBlend(int weight, int paint, int old) {
    const int blended = paint - (((paint - old) * weight) >> 8);
    return static_cast<std::uint8_t>(weight == 255 ? old : blended);
}

// In runs of 16 bytes through pointers that alias nothing else: the compilers' cheapest
// vectorisation (GCC's at -O2, the build users run) then takes the loop, which it leaves scalar
// when the count is open or the pointers may overlap.
void PaintGrayRun(const std::uint8_t* __restrict weights, const std::uint8_t* __restrict paint,
                  std::uint8_t* __restrict target, std::size_t count) {
    constexpr std::size_t kRun = 16;
    std::size_t i = 0;
    for (; i + kRun <= count; i += kRun) {
        for (std::size_t k = 0; k < kRun; ++k)
            target[i + k] = GrayBlend(weights[i + k], paint[i + k], target[i + k]);
    }
    for (; i < count; ++i) target[i] = GrayBlend(weights[i], paint[i], target[i]);
}

// The weight of a mask image channel w under a partial clip mask value m.
std::uint8_t MaskedWeight(std::uint8_t w, std::uint8_t m) {
    const float share = static_cast<float>(m) * (1.0f / 255.0f);
    return static_cast<std::uint8_t>(
        std::trunc(share * static_cast<float>(255 - w) + static_cast<float>(w)));
}

}  // namespace

struct PdfDevice_for_DType::PreparedImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Blue, green, red per pixel, rows top first.
    std::vector<std::uint8_t> bgr;
    bool keyed = false;
    std::uint8_t key[3] = {};
    // Of an image whose three channels are equal everywhere (a glyph's coverage): that one
    // channel, and for each row the columns [begin, end) outside which it is 255 (no ink).
    bool gray = false;
    std::vector<std::uint8_t> channel;
    std::vector<std::pair<std::int32_t, std::int32_t>> ink;
};

namespace {

// Fills in the one channel and the ink of each row when the three channels are equal.
void FindGray(PdfDevice_for_DType::PreparedImage& prepared);

}  // namespace

PdfDevice_for_DType::PreparedImage* PdfDevice_for_DType::Prepare(PdfImage& image) {
    ReleaseImageKeyed(image);
    const std::uint8_t* rgb = image.GetRGB();
    if (!rgb) return nullptr;
    auto prepared = std::make_unique<PreparedImage>();
    prepared->width = image.GetRGBWidth();
    prepared->height = image.GetRGBHeight();
    const std::size_t count =
        static_cast<std::size_t>(prepared->width) * static_cast<std::size_t>(prepared->height);
    prepared->bgr.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        prepared->bgr[3 * i] = rgb[3 * i + 2];
        prepared->bgr[3 * i + 1] = rgb[3 * i + 1];
        prepared->bgr[3 * i + 2] = rgb[3 * i];
    }
    FindGray(*prepared);
    PreparedImage* result = prepared.get();
    image.SetDeviceData(prepared.release());
    return result;
}

namespace {

void FindGray(PdfDevice_for_DType::PreparedImage& prepared) {
    const std::vector<std::uint8_t>& bgr = prepared.bgr;
    for (std::size_t i = 0; i + 2 < bgr.size(); i += 3) {
        if (bgr[i] != bgr[i + 1] || bgr[i] != bgr[i + 2]) return;
    }
    prepared.gray = true;
    prepared.channel.reserve(bgr.size() / 3);
    for (std::size_t i = 0; i < bgr.size(); i += 3) prepared.channel.push_back(bgr[i]);
    const auto width = static_cast<std::size_t>(prepared.width);
    prepared.ink.resize(static_cast<std::size_t>(prepared.height));
    for (std::size_t y = 0; y < prepared.ink.size(); ++y) {
        const std::uint8_t* row = prepared.channel.data() + y * width;
        std::int32_t begin = 0;
        std::int32_t end = prepared.width;
        while (begin < end && row[begin] == 255) ++begin;
        while (end > begin && row[end - 1] == 255) --end;
        prepared.ink[y] = {begin, end};
    }
}

}  // namespace

void PdfDevice_for_DType::PrepareImage(PdfImage& image) { Prepare(image); }

std::vector<std::uint8_t> PdfDevice_for_DType::PreparedChannel(const PdfImage& image) const {
    const auto* prepared = static_cast<const PreparedImage*>(image.GetDeviceData());
    std::vector<std::uint8_t> channel;
    if (!prepared) return channel;
    channel.reserve(prepared->bgr.size() / 3);
    for (std::size_t i = 0; i < prepared->bgr.size(); i += 3) channel.push_back(prepared->bgr[i]);
    return channel;
}

void PdfDevice_for_DType::PrepareImageKeyed(PdfImage& image) {
    PreparedImage* prepared = Prepare(image);
    if (!prepared || !image.HasColorKey()) return;
    const PdfRGB key = image.GetKeyColor();
    prepared->key[0] = key.blue;
    prepared->key[1] = key.green;
    prepared->key[2] = key.red;
    const std::vector<std::uint8_t>& bgr = prepared->bgr;
    for (std::size_t i = 0; i + 2 < bgr.size() && !prepared->keyed; i += 3)
        prepared->keyed = std::equal(prepared->key, prepared->key + 3,
                                     bgr.begin() + static_cast<std::ptrdiff_t>(i));
}

void PdfDevice_for_DType::ReleaseImageKeyed(PdfImage& image) {
    delete static_cast<PreparedImage*>(image.GetDeviceData());
    image.SetDeviceData(nullptr);
}

void PdfDevice_for_DType::ReleaseImage(PdfImage& image) { ReleaseImageKeyed(image); }

PdfDevice_for_DType::PixelBox PdfDevice_for_DType::ImageBox(const PreparedImage& prepared,
                                                            std::int32_t x, std::int32_t y) const {
    const PixelBox surface = SurfaceBox();
    const std::int64_t x1 = std::int64_t{x} + prepared.width;
    const std::int64_t y1 = std::int64_t{y} + prepared.height;
    return {std::max(x, surface.x0), std::max(y, surface.y0),
            static_cast<std::int32_t>(std::min<std::int64_t>(x1, surface.x1)),
            static_cast<std::int32_t>(std::min<std::int64_t>(y1, surface.y1))};
}

void PdfDevice_for_DType::CopyOut(const PixelBox& box) {
    if (!(renderFlags_ & kCopyAtEnd)) Blit(box.x0, box.y0, box.x1, box.y1);
}

void PdfDevice_for_DType::DrawImage(PdfImage& image, double x, double y) {
    const auto* prepared = static_cast<const PreparedImage*>(image.GetDeviceData());
    if (!prepared) return;
    const std::int32_t left = WholePixel(x);
    const std::int32_t top = WholePixel(y);
    const PixelBox box = ImageBox(*prepared, left, top);
    if (box.Empty()) return;
    if (maskStale_) InitClipPath();
    MarkPainted(box);
    const bool ignoreMask = prepared->width < 2 || prepared->height < 2;
    for (std::int32_t dy = box.y0; dy < box.y1; ++dy) {
        const std::uint8_t* source = &prepared->bgr[(static_cast<std::size_t>(dy - top) *
                                                         static_cast<std::size_t>(prepared->width) +
                                                     static_cast<std::size_t>(box.x0 - left)) *
                                                    3];
        std::uint8_t* target = Pixel(color_, 3, box.x0 - surfaceX_, dy - surfaceY_);
        const std::uint8_t* mask = Pixel(mask_, 1, box.x0 - surfaceX_, dy - surfaceY_);
        for (std::int32_t dx = box.x0; dx < box.x1; ++dx, source += 3, target += 3, ++mask) {
            if (prepared->keyed && std::equal(source, source + 3, prepared->key)) continue;
            const std::uint8_t m = ignoreMask ? 0 : *mask;
            if (m == 255) continue;
            for (int c = 0; c < 3; ++c)
                target[c] = m >= 128 ? Blend(source[c], target[c], m) : source[c];
        }
    }
    CopyOut(box);
}

void PdfDevice_for_DType::DrawImageMask(PdfImage& image, double x, double y, std::uint32_t rgb) {
    const auto* prepared = static_cast<const PreparedImage*>(image.GetDeviceData());
    if (!prepared) return;
    const std::int32_t left = WholePixel(x);
    const std::int32_t top = WholePixel(y);
    const PixelBox box = ImageBox(*prepared, left, top);
    if (box.Empty()) return;
    if (maskStale_) InitClipPath();
    MarkPainted(box);
    const PdfRGB color = UnpackRGB(rgb);
    const std::uint8_t paint[3] = {color.blue, color.green, color.red};
    if (prepared->gray) {
        DrawGrayMask(*prepared, left, top, box, paint);
        CopyOut(box);
        return;
    }
    for (std::int32_t dy = box.y0; dy < box.y1; ++dy) {
        const std::uint8_t* source = &prepared->bgr[(static_cast<std::size_t>(dy - top) *
                                                         static_cast<std::size_t>(prepared->width) +
                                                     static_cast<std::size_t>(box.x0 - left)) *
                                                    3];
        std::uint8_t* target = Pixel(color_, 3, box.x0 - surfaceX_, dy - surfaceY_);
        const std::uint8_t* mask = Pixel(mask_, 1, box.x0 - surfaceX_, dy - surfaceY_);
        for (std::int32_t dx = box.x0; dx < box.x1; ++dx, source += 3, target += 3, ++mask) {
            const std::uint8_t m = *mask;
            // Weight 255 in every channel keeps the pixel whatever the clip mask says.
            if (m == 255 || (source[0] == 255 && source[1] == 255 && source[2] == 255)) continue;
            if (m == 0) {
                for (int c = 0; c < 3; ++c) target[c] = Blend(paint[c], target[c], source[c]);
                continue;
            }
            for (int c = 0; c < 3; ++c)
                target[c] = Blend(paint[c], target[c], MaskedWeight(source[c], m));
        }
    }
    CopyOut(box);
}

void PdfDevice_for_DType::DrawGrayMask(const PreparedImage& prepared, std::int32_t left,
                                       std::int32_t top, const PixelBox& box,
                                       const std::uint8_t paint[3]) {
    // The paint colour repeated over the widest run, in memory kept by the thread: made again
    // only for another colour or a wider run.
    thread_local std::vector<std::uint8_t> paintRow;
    const auto widest = static_cast<std::size_t>(box.x1 - box.x0) * 3;
    if (paintRow.size() < widest || !std::equal(paint, paint + 3, paintRow.begin())) {
        paintRow.resize(std::max(widest, paintRow.size()));
        for (std::size_t i = 0; i < paintRow.size(); i += 3) std::copy_n(paint, 3, &paintRow[i]);
    }
    for (std::int32_t dy = box.y0; dy < box.y1; ++dy) {
        const auto row = static_cast<std::size_t>(dy - top);
        // Only the row's ink is visited: weight 255 keeps the pixel whatever the clip mask says.
        const std::int32_t x0 = std::max(box.x0, left + prepared.ink[row].first);
        const std::int32_t x1 = std::min(box.x1, left + prepared.ink[row].second);
        if (x0 >= x1) continue;
        const std::uint8_t* source = &prepared.channel[row * static_cast<std::size_t>(prepared.width) +
                                                       static_cast<std::size_t>(x0 - left)];
        std::uint8_t* target = Pixel(color_, 3, x0 - surfaceX_, dy - surfaceY_);
        if (maskOpen_) {
            // The prepared copy holds the weight three times a pixel, in step with the paint.
            const auto at = (row * static_cast<std::size_t>(prepared.width) +
                             static_cast<std::size_t>(x0 - left)) * 3;
            const auto bytes = static_cast<std::size_t>(x1 - x0) * 3;
            PaintGrayRun(&prepared.bgr[at], paintRow.data(), target, bytes);
            continue;
        }
        const std::uint8_t* mask = Pixel(mask_, 1, x0 - surfaceX_, dy - surfaceY_);
        for (std::int32_t dx = x0; dx < x1; ++dx, ++source, target += 3, ++mask) {
            const std::uint8_t m = *mask;
            const std::uint8_t weight = *source;
            if (m == 255 || weight == 255) continue;
            const std::uint8_t w = m == 0 ? weight : MaskedWeight(weight, m);
            for (int c = 0; c < 3; ++c) target[c] = Blend(paint[c], target[c], w);
        }
    }
}
