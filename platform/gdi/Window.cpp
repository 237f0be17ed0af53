/*
 * Keeps a window's picture in an image surface and lends out one device context that draws on it.
 * The constructor paints the surface white before creating the context, and GetPixel reads the
 * result straight from the surface memory. WindowDC gives a borrowed context back through
 * ReleaseDC.
 */
#include "platform/gdi/Window.h"

#include <algorithm>

namespace gdi {

// Sizes below 1 are raised to 1, so the surface is never empty.
Window::Window(std::int32_t width, std::int32_t height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_)) {
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    dc_ = DeviceContext::CreateForSurface(surface_, this);
}

Window::~Window() {
    // The context draws on surface_, so it goes first.
    dc_.reset();
    cairo_surface_destroy(surface_);
}

std::int32_t Window::SetScrollPos(int bar, std::int32_t position) {
    // Any bar other than kSbHorz means the vertical one.
    std::int32_t& target = bar == kSbHorz ? scrollX_ : scrollY_;
    const std::int32_t previous = target;
    target = position;
    return previous;
}

// Each call hands out the same context; only the count of borrowers grows.
DeviceContext* Window::GetDC() {
    ++dcCount_;
    return dc_.get();
}

void Window::ReleaseDC(DeviceContext* dc) {
    // A foreign context or a surplus release leaves the count alone.
    if (dc == dc_.get() && dcCount_ > 0) --dcCount_;
}

RgbQuad Window::GetPixel(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    cairo_surface_flush(surface_);
    const std::uint8_t* data = cairo_image_surface_get_data(surface_);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface_));
    const std::uint8_t* pixel =
        data + static_cast<std::size_t>(y) * stride + 4 * static_cast<std::size_t>(x);
    const std::uint32_t value = *reinterpret_cast<const std::uint32_t*>(pixel);
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), 0};
}

WindowDC& WindowDC::operator=(WindowDC&& other) noexcept {
    if (this == &other) return *this;
    // The context held so far is returned before the other's is taken over; clearing the other
    // stops a second release.
    Release();
    window_ = other.window_;
    dc_ = other.dc_;
    other.window_ = nullptr;
    other.dc_ = nullptr;
    return *this;
}

void WindowDC::Release() {
    if (window_ && dc_) window_->ReleaseDC(dc_);
    window_ = nullptr;
    dc_ = nullptr;
}

}  // namespace gdi
