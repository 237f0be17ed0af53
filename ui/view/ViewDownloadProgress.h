#pragma once
// The download progress of an online catalogue in the banner strip's bar. The support library
// reports it through a plain function without context, so the one object that shows it is kept:
// only the window thread sets, clears and reads it; a report from a worker is posted to that
// thread first.

#include <cstdint>

namespace MFC_Controls {
class BannerWnd;
}

class ViewDownloadProgress {
public:
    // From now on the strip shows the progress reported.
    explicit ViewDownloadProgress(MFC_Controls::BannerWnd& strip);
    // The strip stops showing it.
    ~ViewDownloadProgress();
    ViewDownloadProgress(const ViewDownloadProgress&) = delete;
    ViewDownloadProgress& operator=(const ViewDownloadProgress&) = delete;

    // Only byte counts (code 14) of more than 20000 bytes move the bar.
    void Show(int code, int done, int total);
    // The support library's progress callback: shown by the strip that shows it, on the window
    // thread; any thread may call it.
    static void Callback(std::int32_t code, std::int32_t done, std::int32_t total);

private:
    MFC_Controls::BannerWnd& strip_;
};
