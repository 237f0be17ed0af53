/*
 * Draws an anti-aliased outline straight into pixel memory. Fill gives FreeType a callback instead
 * of a target bitmap; FreeType passes PaintSpans the coverage runs of a row, and each run is cut
 * to the clip box, then blended pixel by pixel or, at full strength, written by PaintSolid. The
 * constructor works out stride, opacity and colour once, and painting only reads them. The clip
 * box alone bounds the memory written, so it must lie within the surface.
 */
#include "platform/dtype/SurfacePainter.h"

#include <algorithm>
#include <cstring>

namespace platform::dtype {

namespace {

// dst + (src - dst) * alpha / 255, rounded.
std::uint8_t Blend(std::uint8_t dst, std::uint8_t src, int alpha) {
    // With alpha from 0 to 255 the sum is never negative, so adding 127 before the division rounds
    // to nearest. White over black at alpha 128 gives 32640 and then 128.
    const int value = dst * 255 + (src - dst) * alpha;
    return static_cast<std::uint8_t>((value + 127) / 255);
}

}  // namespace

// The style's top byte is transparency: 0 paints opaquely, 255 not at all. Rows are padded to 4
// bytes, so five 24-bit pixels take 15 bytes and a stride of 16. The gray is computed from the
// three colour members, which must therefore stay declared before it.
SurfacePainter::SurfacePainter(int bitsPerPixel, const SurfaceRecord& surface, FT_BBox clip,
                               std::uint32_t style)
    : bytesPerPixel_(bitsPerPixel / 8),
      surface_(surface),
      stride_((static_cast<std::size_t>(surface.width) * static_cast<std::size_t>(bitsPerPixel / 8) + 3) & ~std::size_t{3}),
      clip_(clip),
      opacity_(255 - static_cast<int>(style >> 24)),
      blue_(static_cast<std::uint8_t>(style & 0xFF)),
      green_(static_cast<std::uint8_t>((style >> 8) & 0xFF)),
      red_(static_cast<std::uint8_t>((style >> 16) & 0xFF)),
      gray_(static_cast<std::uint8_t>((red_ * 299 + green_ * 587 + blue_ * 114 + 500) / 1000)) {}

bool SurfacePainter::Fill(FT_Library library, FT_Outline& outline) const {
    // Having nothing to paint counts as success.
    if (opacity_ == 0 || clip_.xMin >= clip_.xMax || clip_.yMin >= clip_.yMax) return true;
    FT_Raster_Params params{};
    params.source = &outline;
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = &SurfacePainter::PaintSpans;
    params.user = const_cast<SurfacePainter*>(this);
    params.clip_box = clip_;
    return FT_Outline_Render(library, &outline, &params) == 0;
}

void SurfacePainter::PaintSpans(int y, int count, const FT_Span* spans, void* user) {
    const auto* painter = static_cast<const SurfacePainter*>(user);
    if (y < painter->clip_.yMin || y >= painter->clip_.yMax) return;
    // Rows are stored bottom-up, as the outline's y runs upward from the bottom row.
    std::uint8_t* row = painter->surface_.pixels + static_cast<std::size_t>(y) * painter->stride_;
    for (int i = 0; i < count; ++i) painter->PaintSpan(row, spans[i]);
}

void SurfacePainter::PaintSpan(std::uint8_t* row, const FT_Span& span) const {
    const long first = std::max<long>(span.x, clip_.xMin);
    const long last = std::min<long>(span.x + span.len, clip_.xMax);
    // Coverage and opacity multiply: 128 of each gives 64. Only full coverage at full opacity
    // reaches 255.
    const int alpha = (span.coverage * opacity_ + 127) / 255;
    if (alpha == 0) return;
    if (alpha == 255) {
        // Blend gives the paint itself at full coverage.
        PaintSolid(row, first, last);
        return;
    }
    for (long x = first; x < last; ++x) {
        std::uint8_t* pixel = row + x * bytesPerPixel_;
        if (bytesPerPixel_ == 1) {
            pixel[0] = Blend(pixel[0], gray_, alpha);
            continue;
        }
        pixel[0] = Blend(pixel[0], blue_, alpha);
        pixel[1] = Blend(pixel[1], green_, alpha);
        pixel[2] = Blend(pixel[2], red_, alpha);
    }
}

void SurfacePainter::PaintSolid(std::uint8_t* row, long first, long last) const {
    // Clipping can leave an empty or reversed range, which std::fill must not receive.
    if (first >= last) return;
    if (bytesPerPixel_ == 1) {
        std::fill(row + first, row + last, gray_);
        return;
    }
    // The colour in locals: stores through the row could otherwise change the members, which
    // would then be read again for every pixel.
    const std::uint8_t blue = blue_;
    const std::uint8_t green = green_;
    const std::uint8_t red = red_;
    const int step = bytesPerPixel_;
    std::uint8_t* pixel = row + first * step;
    long x = first;
    if (step == 3) {
        // Sixteen pixels at a time from a pattern: three whole vector stores each.
        constexpr long kPatternPixels = 16;
        std::uint8_t pattern[3 * kPatternPixels];
        for (long i = 0; i < kPatternPixels; ++i) {
            pattern[3 * i] = blue;
            pattern[3 * i + 1] = green;
            pattern[3 * i + 2] = red;
        }
        for (; x + kPatternPixels <= last; x += kPatternPixels, pixel += sizeof pattern)
            std::memcpy(pixel, pattern, sizeof pattern);
    }
    // Paints what the pattern loop left, such as the last 4 pixels of a run of 20, or the whole
    // run when the step is not 3.
    for (; x < last; ++x, pixel += step) {
        pixel[0] = blue;
        pixel[1] = green;
        pixel[2] = red;
    }
}

}  // namespace platform::dtype
