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
//
// A frame also hands on the pointer motion GTK holds back to merge it with later ones. GTK asks
// for that frame only when the motion is alone in its queue: a motion that came behind other
// events (those of a window just shown, say) waits for the next event, however long. Worse, a
// motion that comes meanwhile is dropped, since the toolkit asks GTK for motion hints and GTK
// sends none while a hint is undelivered. A wait therefore asks for that frame itself, and a
// frame waited for is one that handed the held events on.
class FrameClocks {
public:
    FrameClocks()
        : clockOf_(reinterpret_cast<ClockOf>(dlsym(RTLD_DEFAULT, "gtk_widget_get_frame_clock"))),
          request_(reinterpret_cast<Request>(dlsym(RTLD_DEFAULT, "gdk_frame_clock_request_phase"))),
          counter_(
              reinterpret_cast<Counter>(dlsym(RTLD_DEFAULT, "gdk_frame_clock_get_frame_counter"))),
          getData_(reinterpret_cast<GetData>(dlsym(RTLD_DEFAULT, "g_object_get_data"))),
          setData_(reinterpret_cast<SetData>(dlsym(RTLD_DEFAULT, "g_object_set_data_full"))),
          connect_(reinterpret_cast<Connect>(dlsym(RTLD_DEFAULT, "g_signal_connect_data"))) {}

    // Asks every shown top-level window for a frame that hands on the events GTK holds back.
    void FlushEvents() const {
        if (!clockOf_ || !request_) return;
        for (void* clock : ShownClocks()) request_(clock, kFlushEvents);
    }

    // Asks every shown top-level window for a frame and waits until each has had one and has
    // handed on the events held back before it.
    void WaitForFrames() const {
        if (!clockOf_ || !request_ || !counter_ || !getData_ || !setData_ || !connect_) return;
        struct Asked {
            void* clock;
            std::int64_t frames;
            std::int64_t flushes;
        };
        std::vector<Asked> asked;
        for (void* clock : ShownClocks()) {
            asked.push_back({clock, counter_(clock), Flushes(clock)});
            request_(clock, kFlushEvents | kAfterPaint);
        }
        PumpUntil(
            [&] {
                for (const Asked& one : asked) {
                    if (counter_(one.clock) <= one.frames || Flushes(one.clock) <= one.flushes)
                        return false;
                }
                return true;
            },
            "a frame of each shown window");
    }

private:
    using ClockOf = void* (*)(void*);
    using Request = void (*)(void*, int);
    using Counter = std::int64_t (*)(void*);
    using GetData = void* (*)(void*, const char*);
    using SetData = void (*)(void*, const char*, void*, void (*)(void*));
    using Connect = unsigned long (*)(void*, const char*, void*, void*, void*, int);
    // GDK_FRAME_CLOCK_PHASE_FLUSH_EVENTS, the first phase of a frame, and
    // GDK_FRAME_CLOCK_PHASE_AFTER_PAINT, the last.
    static constexpr int kFlushEvents = 1 << 0;
    static constexpr int kAfterPaint = 1 << 6;
    static constexpr char kFlushCount[] = "varolis-test-flushes";

    std::vector<void*> ShownClocks() const {
        std::vector<void*> clocks;
        for (wxWindow* window : wxTopLevelWindows) {
            if (!window->IsShownOnScreen()) continue;
            if (void* clock = clockOf_(window->GetHandle())) clocks.push_back(clock);
        }
        return clocks;
    }

    // How often the clock has handed on the held events, counted from the first question on
    // by a handler of its "flush-events" signal; the count lives as long as the clock.
    std::int64_t Flushes(void* clock) const {
        auto* count = static_cast<std::int64_t*>(getData_(clock, kFlushCount));
        if (count) return *count;
        count = new std::int64_t(0);
        setData_(clock, kFlushCount, count,
                 [](void* data) { delete static_cast<std::int64_t*>(data); });
        const auto counted = +[](void*, void* data) { ++*static_cast<std::int64_t*>(data); };
        connect_(clock, "flush-events", reinterpret_cast<void*>(counted), count, nullptr, 0);
        return 0;
    }

    ClockOf clockOf_;
    Request request_;
    Counter counter_;
    GetData getData_;
    SetData setData_;
    Connect connect_;
};

const FrameClocks& Clocks() {
    static const FrameClocks clocks;
    return clocks;
}

// Lets the toolkit handle what is pending, the events GTK holds back included.
void Round() {
    Clocks().FlushEvents();
    wxYield();
}

}  // namespace

bool PumpUntil(const std::function<bool()>& condition) {
    const Clock::time_point end = Clock::now() + kWindowWait;
    while (!condition()) {
        if (Clock::now() >= end) return false;
        Round();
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
        Round();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void Pump() {
    RoundTrip();
    wxYield();
    Clocks().WaitForFrames();
    // What the frames asked of the server (the pictures, windows mapped) is done and answered.
    RoundTrip();
    wxYield();
}

}  // namespace varolis::testing
