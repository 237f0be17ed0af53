#include "ui/controls/ScreenPicture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace MFC_Controls {

wxImage ScreenPicture::Of(const wxRect& rect) {
    // Read on a connection of its own: the toolkit's screen context keeps a copy of the first
    // picture it read and answers later reads with it, and web pages are drawn by WebKit's
    // processes, past the toolkit.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return wxImage();
    const wxRect screen(0, 0, DisplayWidth(display, DefaultScreen(display)),
                        DisplayHeight(display, DefaultScreen(display)));
    const wxRect shown = rect.Intersect(screen);
    wxImage image(rect.GetWidth(), rect.GetHeight());
    XImage* pixels =
        shown.IsEmpty()
            ? nullptr
            : XGetImage(display, DefaultRootWindow(display), shown.x, shown.y,
                        static_cast<unsigned>(shown.width), static_cast<unsigned>(shown.height),
                        AllPlanes, ZPixmap);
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

}  // namespace MFC_Controls
