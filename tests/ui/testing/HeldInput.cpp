/*
 * Clears input left over in two places: the pointer button on the display, let go through
 * QueuedInput, and the toolkit's own stack of captures, emptied window by window.
 */
#include "tests/ui/testing/HeldInput.h"

#include <X11/Xlib.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "tests/ui/testing/QueuedInput.h"
#include "tests/ui/testing/WindowWaits.h"

namespace varolis::testing {

namespace {

// Asks the X server for the button mask, so a press made over another connection counts too; off
// X11 the answer is false.
bool LeftButtonHeld() {
    const wxDisplayInfo display = wxGetDisplayInfo();
    if (display.type != wxDisplayX11 || !display.dpy) return false;
    auto* x = static_cast<Display*>(display.dpy);
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rootX, &rootY, &windowX, &windowY,
                  &mask);
    return (mask & Button1Mask) != 0;
}

}  // namespace

void LetGoOfHeldInput() {
    if (LeftButtonHeld()) {
        QueuedInput input;
        if (input.Ready()) {
            input.Release();
            input.Send();
            // Pumped before the captures are looked at, since a window that handles the release
            // may free the mouse itself.
            Pump();
        }
    }
    // Each release takes one window off the toolkit's stack of captures.
    for (int held = 0; held < 8; ++held) {
        wxWindow* holder = wxWindow::GetCapture();
        if (!holder) return;
        holder->ReleaseMouse();
    }
}

}  // namespace varolis::testing
