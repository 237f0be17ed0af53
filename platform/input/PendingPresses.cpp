#include "platform/input/PendingPresses.h"

#include <X11/Xlib.h>
#include <X11/extensions/XI2.h>

namespace input {

namespace {

struct Search {
    int inputOpcode;
    bool found;
};

bool IsPress(const XEvent& event, int inputOpcode) {
    if (event.type == KeyPress || event.type == ButtonPress) return true;
    if (event.type != GenericEvent || event.xcookie.extension != inputOpcode) return false;
    return event.xcookie.evtype == XI_KeyPress || event.xcookie.evtype == XI_ButtonPress;
}

// Looks at every queued event and takes none (Xlib removes the events a predicate accepts).
Bool NoteAPress(Display*, XEvent* event, XPointer argument) {
    auto* search = reinterpret_cast<Search*>(argument);
    if (IsPress(*event, search->inputOpcode)) search->found = true;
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

bool PendingPresses::Any() const {
    if (!display_) return false;
    Search search{inputOpcode_, false};
    XEvent unused;
    // Flushes, reads what has arrived without blocking and runs the predicate over the queue.
    XCheckIfEvent(static_cast<Display*>(display_), &unused, NoteAPress, reinterpret_cast<XPointer>(&search));
    return search.found;
}

}  // namespace input
