/*
 * Holds an off-screen cairo surface that a paint handler draws on and then copies to its window,
 * which avoids flicker. Begin returns a device context on the surface, Present copies it, and
 * ToImage reads it back as an image. The surface is kept between paints and replaced when the size
 * changes.
 */
#include "ui/controls/page/BackBuffer.h"

#include <wx/colour.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/region.h>
#include <wx/window.h>

namespace MFC_Controls {

BackBuffer::~BackBuffer() {
    if (surface_) cairo_surface_destroy(surface_);
}

std::unique_ptr<gdi::DeviceContext> BackBuffer::Begin(const wxSize& size) {
    // A window can have no area; the surface is then still 1 by 1, so drawing has a target.
    const int width = std::max(size.GetWidth(), 1);
    const int height = std::max(size.GetHeight(), 1);
    if (!surface_ || cairo_image_surface_get_width(surface_) != width ||
        cairo_image_surface_get_height(surface_) != height) {
        if (surface_) cairo_surface_destroy(surface_);
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    }
    return gdi::DeviceContext::CreateForSurface(surface_);
}

void BackBuffer::Present(wxWindow& window) const {
    // The paint DC is made before the early returns because a paint handler must create one even
    // when it draws nothing.
    wxPaintDC dc(&window);
    if (!surface_) return;
    const std::unique_ptr<wxGraphicsContext> graphics(wxGraphicsContext::Create(dc));
    if (!graphics) return;
    auto* cr = static_cast<cairo_t*>(graphics->GetNativeContext());
    cairo_surface_flush(surface_);
    cairo_save(cr);
    for (wxRegionIterator dirty(window.GetUpdateRegion()); dirty; ++dirty) {
        cairo_rectangle(cr, dirty.GetX(), dirty.GetY(), dirty.GetW(), dirty.GetH());
    }
    cairo_clip(cr);
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

wxImage BackBuffer::ToImage() const {
    if (!surface_) return wxImage();
    cairo_surface_flush(surface_);
    const int width = cairo_image_surface_get_width(surface_);
    const int height = cairo_image_surface_get_height(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    wxImage image(width, height);
    for (int y = 0; y < height; ++y) {
        // Rows are located by the stride, which can exceed four bytes a pixel. Each pixel is a
        // native 32-bit value: 0x00FF8000 gives 255, 128, 0.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            image.SetRGB(x, y, (row[x] >> 16) & 0xFF, (row[x] >> 8) & 0xFF, row[x] & 0xFF);
        }
    }
    return image;
}

gdi::ColorRef ToColorRef(const wxColour& colour) {
    return gdi::Rgb(colour.Red(), colour.Green(), colour.Blue());
}

}  // namespace MFC_Controls
