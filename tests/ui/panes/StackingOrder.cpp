#include "tests/ui/panes/StackingOrder.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <wx/window.h>

#include <algorithm>
#include <vector>

#include "tests/ui/testing/WindowWaits.h"

namespace varolis::testing {

namespace {

// The X window of a top-level window, looked up in the toolkit the program runs on (its
// headers are not among the build's); 0 when it has none.
Window XWindowOf(wxWindow& window) {
    using WindowOf = void* (*)(void*);
    using IdOf = Window (*)(void*);
    static const auto windowOf =
        reinterpret_cast<WindowOf>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto idOf = reinterpret_cast<IdOf>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    if (!windowOf || !idOf) return 0;
    void* shown = windowOf(window.GetHandle());
    return shown ? idOf(shown) : 0;
}

// A connection of the test's own to the X server, asked once everything the toolkit asked of
// the server is done. Without a window manager the top-level windows are the root's children.
class XServer {
public:
    XServer() : display_(XOpenDisplay(nullptr)) { Pump(); }
    ~XServer() {
        if (display_) XCloseDisplay(display_);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // The top-level windows from the lowest up.
    std::vector<Window> Stacked() const {
        std::vector<Window> windows;
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!display_ ||
            !XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
            return windows;
        windows.assign(children, children + count);
        if (children) XFree(children);
        return windows;
    }
    // The top-level window that holds the window with the keys; 0 when none does.
    Window TopLevelWithTheKeys() const {
        if (!display_) return 0;
        Window at = 0;
        int revert = 0;
        XGetInputFocus(display_, &at, &revert);
        while (at != None && at != PointerRoot) {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display_, at, &root, &parent, &children, &count)) return 0;
            if (children) XFree(children);
            if (parent == root) return at;
            at = parent;
        }
        return 0;
    }

private:
    Display* display_;
};

}  // namespace

bool StandsOver(wxWindow& upper, wxWindow& lower) {
    const std::vector<Window> stacked = XServer().Stacked();
    const auto up = std::find(stacked.begin(), stacked.end(), XWindowOf(upper));
    const auto down = std::find(stacked.begin(), stacked.end(), XWindowOf(lower));
    return up != stacked.end() && down != stacked.end() && up > down;
}

bool HasTheKeys(wxWindow& window) {
    const Window own = XWindowOf(window);
    return own != 0 && XServer().TopLevelWithTheKeys() == own;
}

}  // namespace varolis::testing
