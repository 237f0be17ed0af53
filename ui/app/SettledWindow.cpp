#include "ui/app/SettledWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <wx/window.h>

#include <cstring>
#include <utility>

namespace {

constexpr int kCheckMs = 250;
// Five seconds still after the picture last changed: longer than the banner strip's tick, so
// that banners still to come have shown. The web pages (cover, banners) draw after the first
// paint, so the picture must have changed since that first paint.
constexpr int kStillChecks = 20;
constexpr auto kLimit = std::chrono::seconds(60);

bool SamePicture(const wxImage& a, const wxImage& b) {
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return false;
    const std::size_t bytes = static_cast<std::size_t>(a.GetWidth()) * a.GetHeight() * 3;
    return std::memcmp(a.GetData(), b.GetData(), bytes) == 0;
}

}  // namespace

SettledWindow::SettledWindow(wxWindow& window, std::function<void(const wxImage&)> settled)
    : window_(window), settled_(std::move(settled)),
      limit_(std::chrono::steady_clock::now() + kLimit) {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Check(); });
    timer_.Start(kCheckMs);
}

wxImage SettledWindow::PictureOf(wxWindow& window) {
    // Read from the X server on a connection of its own: the web pages are drawn by WebKit's
    // processes, and the toolkit's screen context answers later reads with its first picture.
    const wxRect rect = window.GetScreenRect();
    wxImage image(rect.GetWidth(), rect.GetHeight());
    Display* display = XOpenDisplay(nullptr);
    if (!display) return image;
    const wxRect screen(0, 0, DisplayWidth(display, DefaultScreen(display)),
                        DisplayHeight(display, DefaultScreen(display)));
    const wxRect shown = rect.Intersect(screen);
    XImage* pixels = shown.IsEmpty() ? nullptr
                                     : XGetImage(display, DefaultRootWindow(display), shown.x,
                                                 shown.y, static_cast<unsigned>(shown.width),
                                                 static_cast<unsigned>(shown.height), AllPlanes,
                                                 ZPixmap);
    if (pixels) {
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                const unsigned long pixel = XGetPixel(pixels, x, y);
                image.SetRGB(shown.x - rect.x + x, shown.y - rect.y + y, (pixel >> 16) & 0xFF,
                             (pixel >> 8) & 0xFF, pixel & 0xFF);
            }
        }
        XDestroyImage(pixels);
    }
    XCloseDisplay(display);
    return image;
}

void SettledWindow::Check() {
    wxImage now = PictureOf(window_);
    if (!first_.IsOk()) first_ = now;
    changed_ = changed_ || !SamePicture(now, first_);
    stillChecks_ = SamePicture(now, last_) ? stillChecks_ + 1 : 0;
    last_ = std::move(now);
    const bool settled = changed_ && stillChecks_ >= kStillChecks;
    if (!settled && std::chrono::steady_clock::now() < limit_) return;
    timer_.Stop();
    if (settled_) std::exchange(settled_, nullptr)(last_);
}
