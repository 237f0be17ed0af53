#include "tests/ui/testing/QueuedInput.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace varolis::testing {

QueuedInput::QueuedInput() : display_(XOpenDisplay(nullptr)), xtest_(dlopen("libXtst.so.6", RTLD_NOW)) {
    if (!xtest_) return;
    // XTestFakeKeyEvent(Display*, unsigned int keycode, Bool press, unsigned long delay),
    // XTestFakeButtonEvent(Display*, unsigned int button, Bool press, unsigned long delay),
    // XTestFakeMotionEvent(Display*, int screen, int x, int y, unsigned long delay).
    key_ = reinterpret_cast<FakeKey>(dlsym(xtest_, "XTestFakeKeyEvent"));
    button_ = reinterpret_cast<FakeButton>(dlsym(xtest_, "XTestFakeButtonEvent"));
    motion_ = reinterpret_cast<FakeMotion>(dlsym(xtest_, "XTestFakeMotionEvent"));
}

QueuedInput::~QueuedInput() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
    if (xtest_) dlclose(xtest_);
}

QueuedInput& QueuedInput::Key(unsigned long keysym) {
    auto* display = static_cast<Display*>(display_);
    const unsigned int code = XKeysymToKeycode(display, keysym);
    key_(display, code, True, 0);
    key_(display, code, False, 0);
    return *this;
}

QueuedInput& QueuedInput::Move(const wxPoint& screen) {
    motion_(display_, -1, screen.x, screen.y, 0);
    return *this;
}

QueuedInput& QueuedInput::Press() {
    button_(display_, Button1, True, 0);
    return *this;
}

QueuedInput& QueuedInput::Release() {
    button_(display_, Button1, False, 0);
    return *this;
}

QueuedInput& QueuedInput::Click(const wxPoint& screen) { return Move(screen).Press().Release(); }

void QueuedInput::Send() { XSync(static_cast<Display*>(display_), False); }

}  // namespace varolis::testing
