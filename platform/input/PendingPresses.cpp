#include "platform/input/PendingPresses.h"

#include <X11/Xlib.h>
#include <X11/extensions/XI2.h>

namespace input {

namespace {

struct Search {
    int inputOpcode;
    int presses;
};

bool IsPress(const XEvent& event, int inputOpcode) {
    if (event.type == KeyPress || event.type == ButtonPress) return true;
    if (event.type != GenericEvent || event.xcookie.extension != inputOpcode) return false;
    return event.xcookie.evtype == XI_KeyPress || event.xcookie.evtype == XI_ButtonPress;
}

// Looks at every queued event and takes none (Xlib removes the events a predicate accepts).
Bool CountAPress(Display*, XEvent* event, XPointer argument) {
    auto* search = reinterpret_cast<Search*>(argument);
    if (IsPress(*event, search->inputOpcode)) ++search->presses;
    return False;
}

}  // namespace

PendingPresses::PendingPresses(void* display) : display_(display) {
    if (!display_) return;
    int event = 0;
    int error = 0;
    if (!XQueryExtension(static_cast<Display*>(display_), "XInputExtension", &inputOpcode_, &event, &error)) {
        inputOpcode_ = -1;
    }
}

int PendingPresses::Count() const {
    if (!display_) return 0;
    Search search{inputOpcode_, 0};
    XEvent unused;
    // Flushes, reads what has arrived without blocking and runs the predicate over the queue.
    XCheckIfEvent(static_cast<Display*>(display_), &unused, CountAPress, reinterpret_cast<XPointer>(&search));
    return search.presses;
}

}  // namespace input
