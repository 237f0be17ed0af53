// The raster device's renders into images: a rectangle of the attached page in one pass, and
// a command list (a form or a pattern cell) on surfaces of its own.
#include <algorithm>
#include <cmath>
#include <utility>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/image/PdfImageReduction.h"
#include "pdf/devices/PdfDevice_for_DType.h"
#include "support/core/V5R_Exception.h"

namespace {

constexpr double kCoordinateLimit = 1 << 30;

std::int32_t ToPixel(double value) {
    if (!(value == value)) return 0;
    return static_cast<std::int32_t>(
        std::trunc(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)));
}

// A width in whole pixels plus 3, rounded down to a multiple of 4 (0 for widths below 1).
std::int32_t RoundedUpWidth(double width) {
    return (std::max(ToPixel(width), 0) + 3) & ~std::int32_t{3};
}

std::size_t Bytes(std::int32_t width, std::int32_t height, std::size_t perPixel) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * perPixel;
}

// The loader runs the resolver of a function built for several processors while it relocates
// the program, before ThreadSanitizer's runtime has started, and that build's resolver calls the
// runtime: there the function is built once, for every processor.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VAROLIS_PROCESSOR_CLONES
#endif
#endif
#ifndef VAROLIS_PROCESSOR_CLONES
#define VAROLIS_PROCESSOR_CLONES __attribute__((target_clones("ssse3", "default")))
#endif

// Writes width blue-green-red pixels as red-green-blue. In runs of 16 pixels through pointers
// that alias nothing else, built also for processors with byte shuffles (SSSE3), which the
// compiler's vectorisation needs for three-byte pixels; the loader picks the build that runs.
VAROLIS_PROCESSOR_CLONES void PutRGB(std::uint8_t* __restrict out,
                                     const std::uint8_t* __restrict bgr, std::int32_t width) {
    constexpr std::int32_t kRun = 16;
    std::int32_t x = 0;
    for (; x + kRun <= width; x += kRun, out += 3 * kRun, bgr += 3 * kRun) {
        for (std::int32_t k = 0; k < kRun; ++k) {
            out[3 * k] = bgr[3 * k + 2];
            out[3 * k + 1] = bgr[3 * k + 1];
            out[3 * k + 2] = bgr[3 * k];
        }
    }
    for (; x < width; ++x, out += 3, bgr += 3) {
        out[0] = bgr[2];
        out[1] = bgr[1];
        out[2] = bgr[0];
    }
}

// Throws unless a row of width pixels fits one surface: the passes cut only between rows.
void CheckRowWidth(std::int32_t width, const char* failure) {
    if (static_cast<std::size_t>(width) > PdfDevice_for_DType::kMaxSurfaceBytes / 5)
        throw V5R_EXCEPTION(failure);
}

// Throws unless a picture of width × height pixels fits one surface row and the sample cap.
void CheckImageSize(std::int32_t width, std::int32_t height) {
    constexpr const char* kFailure = "PdfDevice_for_DType::RenderToImage() - Invalid image size";
    CheckRowWidth(width, kFailure);
    if (Bytes(width, height, 3) > PdfImage::kMaxSampleBytes) throw V5R_EXCEPTION(kFailure);
}

}  // namespace

// Takes the page's surfaces, clips and paint state off the device for the length of a group
// render and puts them back on every way out; the group's own surfaces are freed then.
class PdfDevice_for_DType::GroupScope {
public:
    explicit GroupScope(PdfDevice_for_DType& device)
        : device_(device),
          maskedPaint_(device.maskedPaint_),
          lastColor_(device.lastColor_),
          maskStale_(device.maskStale_),
          maskOpen_(device.maskOpen_),
          onePass_(device.onePass_),
          onePassRect_(device.onePassRect_),
          renderFlags_(device.renderFlags_),
          clipBox_(device.clipBox_),
          savedClip_(device.savedClip_),
          clipStack_(std::exchange(device.clipStack_, {})),
          mask_(std::exchange(device.mask_, {})),
          coverage_(std::exchange(device.coverage_, {})),
          color_(std::exchange(device.color_, {})),
          surfaceX_(device.surfaceX_),
          surfaceY_(device.surfaceY_) {}
    GroupScope(const GroupScope&) = delete;
    GroupScope& operator=(const GroupScope&) = delete;
    ~GroupScope() {
        device_.maskedPaint_ = maskedPaint_;
        device_.lastColor_ = lastColor_;
        device_.maskStale_ = maskStale_;
        device_.maskOpen_ = maskOpen_;
        device_.onePass_ = onePass_;
        device_.onePassRect_ = onePassRect_;
        device_.renderFlags_ = renderFlags_;
        device_.clipBox_ = clipBox_;
        device_.savedClip_ = savedClip_;
        device_.clipStack_ = std::move(clipStack_);
        device_.mask_ = std::move(mask_);
        device_.coverage_ = std::move(coverage_);
        device_.color_ = std::move(color_);
        device_.surfaceX_ = surfaceX_;
        device_.surfaceY_ = surfaceY_;
    }

private:
    PdfDevice_for_DType& device_;
    bool maskedPaint_;
    PdfRGB lastColor_;
    bool maskStale_;
    bool maskOpen_;
    std::int32_t onePass_;
    v5r::Rect onePassRect_;
    std::uint16_t renderFlags_;
    PixelBox clipBox_;
    v5r::Rect savedClip_;
    std::vector<ClipEntry> clipStack_;
    Surface mask_;
    Surface coverage_;
    Surface color_;
    std::int32_t surfaceX_;
    std::int32_t surfaceY_;
};

const std::uint8_t* PdfDevice_for_DType::ColorRow(std::vector<std::uint8_t>& line,
                                                  std::int32_t left, std::int32_t y,
                                                  std::int32_t width,
                                                  PaintedRows::Span* painted) const {
    const std::int32_t x0 = std::clamp(surfaceX_, left, left + width);
    const std::int32_t x1 = std::clamp(surfaceX_ + color_.record.width, x0, left + width);
    const bool onSurface = y >= surfaceY_ && y < surfaceY_ + color_.record.height;
    if (painted) {
        // The surface's run in the row's columns, cut to the part of the row it covers.
        PaintedRows::Span run;
        if (onSurface)
            run = color_.painted.Row(y - surfaceY_, color_.record.width, color_.record.height);
        const std::int32_t shift = surfaceX_ - left;
        *painted = {std::max(run.begin + shift, x0 - left), std::min(run.end + shift, x1 - left)};
        if (painted->Empty()) *painted = {};
    }
    if (onSurface && x0 == left && x1 == left + width)
        return Pixel(color_, 3, x0 - surfaceX_, y - surfaceY_);
    line.resize(Bytes(width, 1, 3));
    if (!onSurface || x0 == x1) {
        std::fill(line.begin(), line.end(), 255);
        return line.data();
    }
    std::fill_n(line.data(), Bytes(x0 - left, 1, 3), 255);
    std::copy_n(Pixel(color_, 3, x0 - surfaceX_, y - surfaceY_), Bytes(x1 - x0, 1, 3),
                line.data() + Bytes(x0 - left, 1, 3));
    std::fill_n(line.data() + Bytes(x1 - left, 1, 3), Bytes(left + width - x1, 1, 3), 255);
    return line.data();
}

void PdfDevice_for_DType::RenderRows(v5r::Rect rect, std::uint16_t flags, const RowTaker& take,
                                     std::size_t passBytes) {
    const std::int32_t top = ToPixel(rect.y + 0.5);
    const std::int32_t left = ToPixel(rect.x + 0.5);
    const std::int32_t width = std::max(RoundedUpWidth(rect.width), 4);
    const std::int32_t height = std::max(ToPixel(rect.height + 0.5), 1);
    const std::size_t widest = std::min(passBytes, kMaxSurfaceBytes) / 5;
    // Whole rows of the surface limit a pass; an area that fits is rendered exactly once.
    const auto rowsPerPass = static_cast<std::int32_t>(std::min<std::size_t>(
        std::max<std::size_t>(widest / static_cast<std::size_t>(width), 1), height));
    std::vector<std::uint8_t> line;
    renderFlags_ = flags;
    try {
        for (std::int32_t row = 0; row < height; row += rowsPerPass) {
            const std::int32_t rows = std::min(rowsPerPass, height - row);
            onePass_ = 1;
            onePassRect_ = rows == height ? rect : v5r::Rect(rect.x, top + row, rect.width, rows);
            EnsureBuffers(Bytes(width, rows, 5));
            surfaceX_ = left;
            surfaceY_ = top + row;
            GetEngine()->Render(this, &renderFlags_);
            onePass_ = 0;
            for (std::int32_t y = top + row; y < top + row + rows; ++y) {
                PaintedRows::Span painted;
                const std::uint8_t* pixels = ColorRow(line, left, y, width, &painted);
                take(pixels, painted);
            }
        }
    } catch (...) {
        onePass_ = 0;
        throw;
    }
}

std::pair<std::int32_t, std::int32_t> PdfDevice_for_DType::PictureSize(const v5r::Rect& rect) {
    return {std::max(RoundedUpWidth(rect.width), 4), std::max(ToPixel(rect.height + 0.5), 1)};
}

std::unique_ptr<PdfImage> PdfDevice_for_DType::RenderToImage(v5r::Rect rect, std::uint16_t flags) {
    EndRender(0);
    const std::int32_t width = PictureSize(rect).first;
    const std::int32_t height = PictureSize(rect).second;
    CheckImageSize(width, height);
    // Filled row by row, so the picture's memory is written once.
    std::vector<std::uint8_t> rgb;
    rgb.reserve(Bytes(width, height, 3));
    RenderRows(rect, flags, [&rgb, width](const std::uint8_t* row, PaintedRows::Span) {
        rgb.resize(rgb.size() + Bytes(width, 1, 3));
        PutRGB(rgb.data() + rgb.size() - Bytes(width, 1, 3), row, width);
    });
    auto image = std::make_unique<PdfImage>();
    image->InitFromRGB(this, std::move(rgb), width, height);
    return image;
}

void PdfDevice_for_DType::RenderToRows(v5r::Rect rect, std::uint16_t flags,
                                       const std::function<void(const std::uint8_t*)>& take) {
    EndRender(0);
    const std::int32_t width = PictureSize(rect).first;
    CheckRowWidth(width, "PdfDevice_for_DType::RenderToRows() - Invalid image size");
    std::vector<std::uint8_t> rgb(Bytes(width, 1, 3));
    RenderRows(rect, flags, [&rgb, &take, width](const std::uint8_t* row, PaintedRows::Span) {
        PutRGB(rgb.data(), row, width);
        take(rgb.data());
    });
}

// The source picture is never held whole: only its rows' width is bounded.
std::unique_ptr<PdfImage> PdfDevice_for_DType::RenderToReducedImage(v5r::Rect rect,
                                                                    std::uint16_t flags,
                                                                    std::int32_t width,
                                                                    std::int32_t height) {
    EndRender(0);
    const auto [sourceWidth, sourceHeight] = PictureSize(rect);
    CheckRowWidth(sourceWidth, "PdfDevice_for_DType::RenderToImage() - Invalid image size");
    PdfImageReduction reduction(sourceWidth, sourceHeight, width, height, false,
                                PdfImageReduction::Order::kBGR);
    // Only the painted run of a row is read: the rest of it is white. Short passes leave the
    // rows in the processor's cache for the reduction that reads them.
    RenderRows(
        rect, flags,
        [&reduction](const std::uint8_t* row, PaintedRows::Span painted) {
            reduction.AddRow(row, painted.begin, painted.end);
        },
        kReducedPassBudget);
    auto image = std::make_unique<PdfImage>();
    image->InitFromRGB(this, reduction.Take(), width, height);
    return image;
}

PdfImage* PdfDevice_for_DType::RenderGroup(std::vector<std::unique_ptr<PdfCmd>>& commands,
                                           const PdfMatrix& matrix, const v5r::Rect& rect,
                                           PdfDirectObj* resources) {
    GroupScope scope(*this);
    const std::int32_t left = ToPixel(rect.x + 0.5);
    const std::int32_t top = ToPixel(rect.y + 0.5);
    const std::int32_t width = RoundedUpWidth(rect.width);
    const std::int32_t height = std::max(ToPixel(rect.height + 0.5), 0);
    auto image = std::make_unique<PdfImage>();
    if (width == 0 || height == 0) {
        const std::uint8_t blank[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                        255, 255, 255, 255, 255, 255, 255, 255};
        image->InitFromBitmap(this, blank, 4, 4, 0, 0, 8);
        return image.release();
    }
    if (static_cast<std::size_t>(width) > kMaxSurfaceBytes / 5 / static_cast<std::size_t>(height))
        throw V5R_EXCEPTION("PdfDevice_for_DType::RenderGroup() - Group too large");
    EnsureBuffers(Bytes(width, height, 5));
    surfaceX_ = left;
    surfaceY_ = top;
    ResizePlanes(width, height);
    Clear(color_, 3, 255);
    Clear(mask_, 1, 0);
    SelectPlane(color_, 24);
    maskStale_ = true;
    onePass_ = 1;
    onePassRect_ = rect;
    // Nothing of the group is copied out: its pixels leave only as the image.
    renderFlags_ = kCopyAtEnd;
    PdfEngine* engine = GetEngine();
    engine->InvalidateMatrix();
    engine->PushContext(this, &matrix, &rect, resources, engine->GetRGBSpace(), kCopyAtEnd);
    try {
        engine->RenderCommands(commands);
    } catch (...) {
        engine->PopContext();
        throw;
    }
    engine->PopContext();
    std::vector<std::uint8_t> rgb(Bytes(width, height, 3));
    std::vector<std::uint8_t> line;
    for (std::int32_t y = 0; y < height; ++y)
        PutRGB(rgb.data() + Bytes(width, y, 3), ColorRow(line, left, top + y, width), width);
    image->InitFromRGB(this, std::move(rgb), width, height);
    return image.release();
}
