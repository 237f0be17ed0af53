#include "tests/ui/testing/WindowWaits.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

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

// The frame clocks of GTK 3, which lay out and paint a top-level window once a frame. They are
// looked up in the toolkit the program runs on (its headers are not among the build's).
class FrameClocks {
public:
    FrameClocks()
        : clockOf_(reinterpret_cast<ClockOf>(dlsym(RTLD_DEFAULT, "gtk_widget_get_frame_clock"))),
          request_(reinterpret_cast<Request>(dlsym(RTLD_DEFAULT, "gdk_frame_clock_request_phase"))),
          counter_(
              reinterpret_cast<Counter>(dlsym(RTLD_DEFAULT, "gdk_frame_clock_get_frame_counter"))) {
    }

    // Asks every shown top-level window for a frame and waits until each has had one.
    void WaitForFrames() const {
        if (!clockOf_ || !request_ || !counter_) return;
        struct Asked {
            void* clock;
            std::int64_t before;
        };
        std::vector<Asked> asked;
        for (wxWindow* window : wxTopLevelWindows) {
            if (!window->IsShownOnScreen()) continue;
            void* clock = clockOf_(window->GetHandle());
            if (!clock) continue;
            asked.push_back({clock, counter_(clock)});
            request_(clock, kAfterPaint);
        }
        PumpUntil(
            [&] {
                for (const Asked& one : asked) {
                    if (counter_(one.clock) <= one.before) return false;
                }
                return true;
            },
            "a frame of each shown window");
    }

private:
    using ClockOf = void* (*)(void*);
    using Request = void (*)(void*, int);
    using Counter = std::int64_t (*)(void*);
    // GDK_FRAME_CLOCK_PHASE_AFTER_PAINT: the last phase of a frame.
    static constexpr int kAfterPaint = 1 << 6;
    ClockOf clockOf_;
    Request request_;
    Counter counter_;
};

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
               std::chrono::milliseconds deadline, const char* file, int line) {
    const Clock::time_point end = Clock::now() + deadline;
    while (!condition()) {
        if (Clock::now() >= end) {
            ADD_FAILURE_AT(file, line) << "waited " << deadline.count() << " ms for " << what;
            return false;
        }
        wxYield();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void Pump() {
    RoundTrip();
    wxYield();
    static const FrameClocks clocks;
    clocks.WaitForFrames();
    // What the frames asked of the server (the pictures, windows mapped) is done and answered.
    RoundTrip();
    wxYield();
}

}  // namespace varolis::testing
