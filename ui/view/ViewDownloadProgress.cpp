/*
 * Turns byte counts into a percentage on the banner strip, reaching the strip from a static
 * callback through one file-level pointer to the object built last.
 */
#include "ui/view/ViewDownloadProgress.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <algorithm>

#include "ui/controls/skin/BannerWnd.h"

namespace {

constexpr int kFullBar = 100;
constexpr int kBytesRead = 14;
constexpr int kSmallestCountedDownload = 20000;

ViewDownloadProgress* shownProgress = nullptr;

}  // namespace

ViewDownloadProgress::ViewDownloadProgress(MFC_Controls::BannerWnd& strip) : strip_(strip) {
    shownProgress = this;
}

ViewDownloadProgress::~ViewDownloadProgress() {
    // A newer object may have taken the pointer over; it must keep it.
    if (shownProgress == this) shownProgress = nullptr;
}

void ViewDownloadProgress::Show(int code, int done, int total) {
    if (code != kBytesRead || total <= kSmallestCountedDownload) return;
    // 50000 of 200000 gives 25; the product is taken in 64 bits because done * 100 overflows an
    // int from about 21 million.
    const int percent = done < 0 || done >= total
                            ? kFullBar
                            : static_cast<int>(static_cast<long long>(done) * kFullBar / total);
    strip_.SetProgressPos(std::min(percent, kFullBar));
}

void ViewDownloadProgress::Callback(std::int32_t code, std::int32_t done, std::int32_t total) {
    const auto show = [code, done, total] {
        // Tested when the posted call runs, as the object may be gone by then.
        if (shownProgress) shownProgress->Show(code, done, total);
    };
    if (wxThread::IsMain()) return show();
    wxTheApp->CallAfter(show);
}
