#pragma once
// Watches a shown window until it has settled, as a person sees it once the start is over: the
// window says it shows all its start brings (its page or cover painted, its banners in, every
// web page it shows loaded) and the screen then shows the same picture for a few seconds of
// reads, since WebKit's processes draw a loaded page a moment after it has loaded. Then hands the
// picture on once. A window that has not settled by the time limit is handed on as it stands.
// For the start that saves its window's picture and ends ("--settled-quit").

#include <wx/image.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>

class wxWindow;

class SettledWindow {
public:
    // The program's time limit.
    static constexpr std::chrono::seconds kLimit{60};

    // The window outlives the watch; shown answers whether the window shows all its start
    // brings, settled takes the picture and whether it had settled (false at the time limit).
    // Both run on the window's thread.
    SettledWindow(wxWindow& window, std::chrono::milliseconds limit, std::function<bool()> shown,
                  std::function<void(const wxImage&, bool)> settled);

private:
    void Check();
    // One look at the window; whether the picture has been handed on.
    bool Look();

    wxWindow& window_;
    std::function<bool()> shown_;
    std::function<void(const wxImage&, bool)> settled_;
    wxTimer timer_;
    wxImage last_;
    // Reads in a row, the last one included, that showed the same picture of a window that
    // showed all its start brings, and when the first of them began.
    int sameReads_ = 0;
    std::chrono::steady_clock::time_point stillSince_;
    std::chrono::steady_clock::time_point limit_;
};
