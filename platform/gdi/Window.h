#pragma once
// A window's drawing side: its client area backed by an image surface, its scroll positions
// and the one device context it hands out (GetDC / ReleaseDC). No system window is made.

#include <cstdint>
#include <memory>

#include "platform/gdi/DeviceContext.h"

namespace gdi {

constexpr int kSbHorz = 0;
constexpr int kSbVert = 1;

class Window {
public:
    // A client area of the given size, white; sizes below 1 become 1.
    Window(std::int32_t width, std::int32_t height);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // The client rectangle: (0, 0) to (width, height).
    RectL GetClientRect() const { return {0, 0, width_, height_}; }
    std::int32_t GetScrollPos(int bar) const { return bar == kSbHorz ? scrollX_ : scrollY_; }
    // Sets a scroll position and gives the previous one.
    std::int32_t SetScrollPos(int bar, std::int32_t position);

    // The window's device context; the same one until it is released as often as it was
    // taken.
    DeviceContext* GetDC();
    void ReleaseDC(DeviceContext* dc);
    // How many GetDC calls are not yet released.
    std::int32_t GetDCCount() const { return dcCount_; }

    // The client area's pixels as red, green, blue.
    RgbQuad GetPixel(std::int32_t x, std::int32_t y) const;

private:
    std::int32_t width_;
    std::int32_t height_;
    std::int32_t scrollX_ = 0;
    std::int32_t scrollY_ = 0;
    std::int32_t dcCount_ = 0;
    cairo_surface_t* surface_;
    std::unique_ptr<DeviceContext> dc_;
};

// Holds a window's context from GetDC until it goes out of scope (ReleaseDC).
class WindowDC {
public:
    WindowDC() = default;
    explicit WindowDC(Window& window) : window_(&window), dc_(window.GetDC()) {}
    WindowDC(WindowDC&& other) noexcept : window_(other.window_), dc_(other.dc_) {
        other.window_ = nullptr;
        other.dc_ = nullptr;
    }
    WindowDC& operator=(WindowDC&& other) noexcept;
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    ~WindowDC() { Release(); }

    DeviceContext* Get() const { return dc_; }
    Window* GetWindow() const { return window_; }

private:
    void Release();

    Window* window_ = nullptr;
    DeviceContext* dc_ = nullptr;
};

}  // namespace gdi
