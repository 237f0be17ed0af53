#include "tests/ui/testing/WindowWaits.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <wx/utils.h>

#include <string>
#include <thread>

namespace varolis::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Waits until the X server has handled every request of the toolkit's connection, so the
// events those requests caused are on their way to the toolkit.
void RoundTrip() {
    const wxDisplayInfo display = wxGetDisplayInfo();
    if (display.type == wxDisplayX11 && display.dpy)
        XSync(static_cast<Display*>(display.dpy), False);
}

}  // namespace

bool PumpUntil(const std::function<bool()>& condition) {
    const Clock::time_point end = Clock::now() + kWindowWait;
    while (!condition()) {
        if (Clock::now() >= end) return false;
        wxYield();
        if (condition()) return true;
        // Lets the X server and the program's other threads make what the test waits for.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool PumpUntil(const std::function<bool()>& condition, std::string_view what,
               std::chrono::milliseconds deadline) {
    const Clock::time_point end = Clock::now() + deadline;
    while (!condition()) {
        if (Clock::now() >= end) {
            ADD_FAILURE() << "waited " << deadline.count() << " ms for " << what;
            return false;
        }
        wxYield();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void Pump() {
    // Handling the events may ask the server for more (a click maps a window, which is then
    // configured): a second round trip brings the answers to those too.
    for (int trip = 0; trip < 2; ++trip) {
        RoundTrip();
        wxYield();
    }
}

}  // namespace varolis::testing
