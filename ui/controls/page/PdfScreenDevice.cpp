/*
 * Renders a page into an image surface, strip by strip, on top of the interactive device.
 * RenderPicture raises picture_ for the length of the render; meanwhile the overlay methods draw
 * nothing and IsAborted consults the caller's check, if there is one. Outside a picture they all
 * defer to the base class. abandoned_ carries the check's answer from IsAborted back to the strip
 * loop and into the result.
 */
#include "ui/controls/page/PdfScreenDevice.h"

#include "platform/gdi/DeviceContext.h"

#include <algorithm>

namespace MFC_Controls {

PdfScreenDevice::~PdfScreenDevice() { ReleaseEngine(); }

bool PdfScreenDevice::RenderPicture(cairo_surface_t* surface, std::int32_t x, std::int32_t y,
                                    std::uint16_t flags, const AbandonCheck& check) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Completes cairo's pending drawing, so that the white is in the pixels before anything else
    // touches them.
    cairo_surface_flush(surface);
    std::unique_ptr<gdi::DeviceContext> dc = gdi::DeviceContext::CreateForSurface(surface);
    // Puts origin, text layer and context back however the render ends, and gives up the
    // render planes, which the control's devices take in turn.
    struct Restore {
        PdfScreenDevice& device;
        double originX;
        double originY;
        std::int32_t textLayer;
        ~Restore() {
            device.picture_ = false;
            device.check_ = nullptr;
            // The context was created before this guard and so outlives it: the device lets go of
            // it before it is destroyed.
            device.SetDC(nullptr);
            device.SetOrigin(originX, originY);
            device.SetTextLayer(textLayer);
            device.ReleasePlanes();
        }
    } restore{*this, GetOriginX(), GetOriginY(), GetTextLayer()};
    SetTextLayer(0);
    // Negated so that image pixel (x, y) falls on the surface's corner: with x = 300 the page's
    // left edge lies at -300.
    SetOrigin(-x, -y);
    SetDC(dc.get());
    picture_ = true;
    check_ = check ? &check : nullptr;
    asked_ = std::chrono::steady_clock::now();
    abandoned_ = false;
    const std::int32_t width = cairo_image_surface_get_width(surface);
    const std::int32_t height = cairo_image_surface_get_height(surface);
    const std::int32_t rows = StripRows(width, height);
    for (std::int32_t top = 0; top < height && !abandoned_; top += rows) {
        SetClipRect(v5r::Rect(0, top, width, std::min(rows, height - top)));
        Render(flags);
    }
    cairo_surface_mark_dirty(surface);
    return !abandoned_;
}

std::int32_t PdfScreenDevice::StripRows(std::int32_t width, std::int32_t height) {
    // At 1000 × 2000 pixels a row takes 5000 bytes, so the budget allows 419 rows, which makes
    // five strips. At 1000 × 6000 the strip limit asks for 1000 rows, and that larger number wins.
    const std::size_t perRow = 5 * static_cast<std::size_t>(std::max(width, 1));
    const auto fewest = static_cast<std::size_t>((std::max(height, 1) + kMaxStrips - 1) / kMaxStrips);
    return static_cast<std::int32_t>(std::max({kStripBytes / perRow, fewest, std::size_t{1}}));
}

std::int32_t PdfScreenDevice::IsAborted() {
    if (!picture_ || !check_) return PdfDevice_Interactive::IsAborted();
    // The answer sticks: once the picture is abandoned, the check is not called again before the
    // next picture.
    if (abandoned_) return 1;
    const auto now = std::chrono::steady_clock::now();
    if (now - asked_ < kAskEvery) return 0;
    asked_ = now;
    abandoned_ = (*check_)();
    return abandoned_ ? 1 : 0;
}

void PdfScreenDevice::DrawLinkFrame(PdfLink& link) {
    if (!picture_) PdfDevice_Interactive::DrawLinkFrame(link);
}

void PdfScreenDevice::DrawHighlights() {
    if (!picture_) PdfDevice_Interactive::DrawHighlights();
}

void PdfScreenDevice::DrawSearchHits() {
    if (!picture_) PdfDevice_Interactive::DrawSearchHits();
}

void PdfScreenDevice::DrawPageHighlights() {
    if (!picture_) PdfDevice_Interactive::DrawPageHighlights();
}

}  // namespace MFC_Controls
