/*
 * Sends fake key events through XTest, looked up at run time, so either pointer may stay null and
 * Ready() must hold before Press().
 */
#include "tests/ui/pageturn/LaterPresses.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace page_testing {

LaterPresses::LaterPresses() : display_(XOpenDisplay(nullptr)), xtest_(dlopen("libXtst.so.6", RTLD_NOW)) {
    // XTestFakeKeyEvent(Display*, unsigned int keycode, Bool press, unsigned long delay).
    if (xtest_) fake_ = reinterpret_cast<FakeKey>(dlsym(xtest_, "XTestFakeKeyEvent"));
}

LaterPresses::~LaterPresses() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
    if (xtest_) dlclose(xtest_);
}

void LaterPresses::Press(unsigned long keysym, int count, std::chrono::milliseconds first,
                         std::chrono::milliseconds every) {
    auto* display = static_cast<Display*>(display_);
    const unsigned int code = XKeysymToKeycode(display, keysym);
    for (int i = 0; i < count; ++i) {
        // Each delay runs after the request before it: first 500 and every 100 give presses at
        // 500, 600, 700.
        fake_(display, code, True, static_cast<unsigned long>((i == 0 ? first : every).count()));
        fake_(display, code, False, 0);
    }
    // Without the flush the requests could wait in Xlib's buffer.
    XFlush(display);
}

}  // namespace page_testing
