/*
 * Draws a page into memory through the base class's one-pass rendering and notes what the page
 * paints. The render methods hand a rectangle to the base class, and the drawing comes back
 * through the overridden paint methods, which update the watch values before passing the work on
 * to the window device. IsSingleImagePage combines those values, so it says something about a page
 * only after a render. Sizes are measured against the whole fixed rectangle, even when only part
 * of it is rendered.
 */
#include "pdf/devices/PdfDevice_for_DType_Image.h"

#include <cmath>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/page/PdfView.h"

namespace {

// Images inserted by the page-editing tools carry resource names beginning with this.
constexpr const char kArtPrefix[] = "Art";
// How close an inserted art image must come to the area in each direction, as a share.
constexpr double kArtTolerance = 0.05;

}  // namespace

PdfDevice_for_DType_Image::PdfDevice_for_DType_Image() = default;

// Releases the engine while this class's overrides still answer virtual calls; when the base
// destructor calls ReleaseEngine again, they no longer do.
PdfDevice_for_DType_Image::~PdfDevice_for_DType_Image() { ReleaseEngine(); }

const v5r::Rect& PdfDevice_for_DType_Image::FixedRect() {
    // Worked out once and then kept, so even the default rectangle taken without a page stays
    // until SetClipRect replaces it.
    if (!fixed_) {
        PdfView* page = GetPage();
        fixed_ = page ? PageToDeviceRect(page->GetViewPageRect()) : v5r::Rect();
    }
    return *fixed_;
}

v5r::Rect& PdfDevice_for_DType_Image::GetDeviceRect(v5r::Rect& out) {
    return out = IsOnePass() ? GetOnePassRect() : FixedRect();
}

v5r::Rect& PdfDevice_for_DType_Image::GetClipBox(v5r::Rect& out) {
    return out = IsOnePass() ? GetOnePassRect() : FixedRect();
}

void PdfDevice_for_DType_Image::SetClipRect(v5r::Rect rect) {
    // The area must hold still during a pass, because the watch methods compare against it.
    if (IsOnePass()) return;
    fixed_ = rect;
}

void PdfDevice_for_DType_Image::Render(std::uint16_t flags) {
    result_.reset();
    result_ = RenderToImage(FixedRect(), flags);
}

PdfImage* PdfDevice_for_DType_Image::RenderRect(const v5r::Rect& rect, std::uint16_t flags) {
    // Called to settle fixed_ before the pass starts; the watch methods measure against it, not
    // against rect.
    FixedRect();
    result_.reset();
    result_ = RenderToImage(rect, flags);
    return result_.get();
}

PdfImage* PdfDevice_for_DType_Image::RenderReduced(std::int32_t width, std::int32_t height,
                                                   std::uint16_t flags) {
    result_.reset();
    result_ = RenderToReducedImage(FixedRect(), flags, width, height);
    return result_.get();
}

void PdfDevice_for_DType_Image::RenderPictureRows(
    std::uint16_t flags, const std::function<void(const std::uint8_t*)>& take) {
    result_.reset();
    RenderToRows(FixedRect(), flags, take);
}

bool PdfDevice_for_DType_Image::IsSingleImagePage() const {
    return fullAreaImages_ == 1 && !smallerImage_ && !glyphImage_ && !vectorArt_;
}

void PdfDevice_for_DType_Image::BeginPage() {
    fullAreaImages_ = 0;
    smallerImage_ = 0;
    glyphImage_ = 0;
    vectorArt_ = 0;
    PdfDevice_for_DType_Win::BeginPage();
}

void PdfDevice_for_DType_Image::WatchPath() {
    const PdfPath* path = GetEngine()->GetState().path;
    if (!path) return;
    // The path lies inside the area grown by the zoom: its cut with the area is itself.
    v5r::Rect area = FixedRect();
    area.Inflate(GetZoom(), GetZoom());
    const v5r::Rect bounds = path->GetBounds();
    if (bounds.x >= area.x && bounds.y >= area.y &&
        bounds.x + bounds.width <= area.x + area.width &&
        bounds.y + bounds.height <= area.y + area.height) {
        vectorArt_ = 1;
    }
}

void PdfDevice_for_DType_Image::WatchImage(std::int32_t width, std::int32_t height,
                                           double toleranceX, double toleranceY) {
    const v5r::Rect& area = FixedRect();
    // The comparison is strict: with a tolerance of 2 and an area 612 wide, a width of 611 matches
    // and 610 does not. The return keeps a near match from also being flagged as smaller.
    if (std::abs(area.width - width) < toleranceX && std::abs(area.height - height) < toleranceY) {
        ++fullAreaImages_;
        return;
    }
    if (area.width > width && area.height > height) smallerImage_ = 1;
}

void PdfDevice_for_DType_Image::StrokePath() {
    WatchPath();
    PdfDevice_for_DType_Win::StrokePath();
}

void PdfDevice_for_DType_Image::FillPath() {
    WatchPath();
    PdfDevice_for_DType_Win::FillPath();
}

void PdfDevice_for_DType_Image::DrawImage(PdfImage& image, double x, double y) {
    WatchImage(image.GetRGBWidth(), image.GetRGBHeight(), 2 * GetZoom(), 2 * GetZoom());
    PdfDevice_for_DType_Win::DrawImage(image, x, y);
}

void PdfDevice_for_DType_Image::DrawImageMask(PdfImage& image, double x, double y,
                                              std::uint32_t rgb) {
    const v5r::Rect& area = FixedRect();
    if (image.GetName().rfind(kArtPrefix, 0) == 0) {
        // In an area of 600 by 800 the tolerances are 30 and 40, so a mask of 575 by 765 counts as
        // covering it.
        WatchImage(image.GetRGBWidth(), image.GetRGBHeight(), kArtTolerance * area.width,
                   kArtTolerance * area.height);
    } else if (area.width > image.GetRGBWidth() && area.height > image.GetRGBHeight()) {
        // Masks without the prefix are never counted as full-area images.
        smallerImage_ = 1;
    }
    PdfDevice_for_DType_Win::DrawImageMask(image, x, y, rgb);
}

PdfImage* PdfDevice_for_DType_Image::GetGlyphImage(PdfFont& font, std::int32_t code) {
    // Set by the request itself, whatever the base class answers.
    glyphImage_ = 1;
    return PdfDevice_for_DType_Win::GetGlyphImage(font, code);
}
