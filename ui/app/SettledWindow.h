#pragma once
// Watches a shown window until it has settled, as a person sees it once the start is over: its
// picture has stood still for a while (the page or cover painted, the web pages and banners
// loaded and drawn), or a time limit passed; then hands the picture on once. For the start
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
    wxImage last_;
    int stillChecks_ = 0;
    std::chrono::steady_clock::time_point limit_;
};
