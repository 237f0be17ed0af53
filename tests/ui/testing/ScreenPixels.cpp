/*
 * Reads windows back as pictures and measures how far two pictures differ. GrabWindow forces a
 * paint, waits for it and then copies the window's rectangle from the screen through GrabScreen,
 * so anything lying over the window is in the picture too. ShownWindowOf asks the X server over a
 * connection opened for that one call, while ComparePictures needs only the images' raw RGB bytes.
 */
#include "tests/ui/testing/ScreenPixels.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <wx/window.h>

#include <cstdlib>
#include <filesystem>

#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/ScreenPicture.h"

namespace varolis::testing {

wxImage GrabScreen(const wxRect& rect) { return MFC_Controls::ScreenPicture::Of(rect); }

wxImage GrabWindow(wxWindow& window) {
    // GTK 3 paints on its frame clock: wait until the window has had a paint event.
    bool painted = false;
    // Kept in a named variable because Unbind finds the handler by this very object; it must be
    // unbound before the local flag it refers to is gone. Skip lets the window's own paint
    // handling run as well.
    auto onPaint = [&painted](wxPaintEvent& event) {
        painted = true;
        event.Skip();
    };
    window.Bind(wxEVT_PAINT, onPaint);
    window.Refresh();
    PumpUntil([&painted] { return painted; },
              "a paint of the window \"" + window.GetName().utf8_string() + "\" (" +
                  wxString(window.GetClassInfo()->GetClassName()).utf8_string() + ")");
    window.Unbind(wxEVT_PAINT, onPaint);
    // The picture reaches the server once the paint's frame has ended.
    Pump();
    return GrabScreen(window.GetScreenRect());
}

namespace {

// The process id a window carries, -1 without one.
long PidOf(Display* display, Window window, Atom pidAtom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    // A window without the property still answers Success, with no items, so the count and format
    // are checked besides the status.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && count == 1 && format == 32) {
        // Xlib hands over format 32 items as C longs, 8 bytes each on 64-bit Linux, so the data is
        // read as unsigned long and not as a 32-bit integer.
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) XFree(data);
    return pid;
}

}  // namespace

wxRect ShownWindowOf(long pid) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const Window root = DefaultRootWindow(display);
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    wxRect largest;
    // Without a window manager the top-level windows are the root's children, placed in
    // screen coordinates.
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, children[i], &attributes) ||
                attributes.map_state != IsViewable)
                continue;
            if (PidOf(display, children[i], pidAtom) != pid) continue;
            const wxRect rect(attributes.x, attributes.y, attributes.width, attributes.height);
            // The empty rectangle has area 0, so the first window with a larger area replaces it;
            // on equal areas the earlier one stays.
            if (rect.width * rect.height > largest.width * largest.height) largest = rect;
        }
        if (children) XFree(children);
    }
    XCloseDisplay(display);
    return largest;
}

wxColour PixelAt(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

PictureDifference ComparePictures(const wxImage& actual, const wxImage& expected) {
    PictureDifference difference;
    // Both measures are still 0 here, just as for equal pictures, so a caller has to look at
    // sameSize first.
    if (actual.GetSize() != expected.GetSize()) return difference;
    difference.sameSize = true;
    const std::size_t pixels = static_cast<std::size_t>(actual.GetWidth()) * actual.GetHeight();
    const unsigned char* a = actual.GetData();
    const unsigned char* e = expected.GetData();
    double total = 0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int channel = 0; channel < 3; ++channel) {
            const int delta = std::abs(a[i * 3 + channel] - e[i * 3 + channel]);
            total += delta;
            worst = std::max(worst, delta);
        }
        // A pixel counts once, by its worst channel: differences of 60, 0 and 0 count, while 48,
        // 48 and 48 do not, though their sum is larger.
        if (worst > 48) ++differing;
    }
    // With two pixels, one of them off by 60 in a single channel, the mean is 60 / 6 = 10 and the
    // fraction 1 / 2.
    difference.meanDifference = total / (3.0 * static_cast<double>(pixels));
    difference.differingFraction = static_cast<double>(differing) / static_cast<double>(pixels);
    return difference;
}

// Needs the PNG image handler, which RunUiTests registers along with the others before the tests
// run.
std::string SaveForInspection(const wxImage& image, const std::string& name) {
    const std::filesystem::path path = std::filesystem::current_path() / (name + ".png");
    image.SaveFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_PNG);
    return path.string();
}

}  // namespace varolis::testing
