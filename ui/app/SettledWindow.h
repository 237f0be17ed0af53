#pragma once
// Watches a shown window until it has settled, as a person sees it once the start is over: its
// picture has changed since the watch began (the web pages of the cover and the banners draw
// after the window's first paint) and has then stood still for a while, or a time limit
// passed; then hands the picture on once. For the start
// that saves its window's picture and ends ("--settled-quit").

#include <wx/image.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>

class wxWindow;

class SettledWindow {
public:
    // The window outlives the watch; settled runs on the window's thread.
    SettledWindow(wxWindow& window, std::function<void(const wxImage&)> settled);

    // The window's picture as the screen shows it now.
    static wxImage PictureOf(wxWindow& window);

private:
    void Check();

    wxWindow& window_;
    std::function<void(const wxImage&)> settled_;
    wxTimer timer_;
    wxImage first_;
    wxImage last_;
    bool changed_ = false;
    int stillChecks_ = 0;
    std::chrono::steady_clock::time_point limit_;
};
