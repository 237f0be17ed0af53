#include "ui/app/SettledWindow.h"

#include <wx/window.h>

#include <cstring>
#include <utility>

#include "ui/controls/ScreenPicture.h"

namespace {

constexpr int kCheckMs = 250;
// The same picture for three seconds from the first read to the last: the pages that loaded last
// are drawn. WebKit composites a loaded page in its own processes, which on a busy machine can
// leave a page's place empty for a second or more after it has loaded. The still time is
// measured, not counted in reads: on a busy machine a read takes long, and a window whose
// banners turn every few seconds would otherwise never stand still for enough reads.
constexpr std::chrono::seconds kStillTime{3};
constexpr int kSameReads = 3;

bool SamePicture(const wxImage& a, const wxImage& b) {
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return false;
    const std::size_t bytes = static_cast<std::size_t>(a.GetWidth()) * a.GetHeight() * 3;
    return std::memcmp(a.GetData(), b.GetData(), bytes) == 0;
}

}  // namespace

SettledWindow::SettledWindow(wxWindow& window, std::chrono::milliseconds limit,
                             std::function<bool()> shown,
                             std::function<void(const wxImage&, bool)> settled)
    : window_(window), shown_(std::move(shown)), settled_(std::move(settled)),
      limit_(std::chrono::steady_clock::now() + limit) {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Check(); });
    timer_.StartOnce(kCheckMs);
}

// The next check is asked for only once this one is over, a full interval on: a check that
// takes longer than the interval (a busy machine) must not follow straight on, since the
// toolkit's timers come before its painting and back-to-back checks would leave the window
// unpainted, the picture still and stale.
void SettledWindow::Check() {
    if (!Look()) timer_.StartOnce(kCheckMs);
}

bool SettledWindow::Look() {
    // The screen is read only once the window shows all: reading it takes long enough on a busy
    // machine that reads at every check would leave the window's idle work (the page's render
    // among it) no time.
    const bool shown = shown_();
    const bool late = std::chrono::steady_clock::now() >= limit_;
    if (!shown && !late) {
        sameReads_ = 0;
        return false;
    }
    const auto readAt = std::chrono::steady_clock::now();
    wxImage now = MFC_Controls::ScreenPicture::Of(window_.GetScreenRect());
    sameReads_ = !shown ? 0 : SamePicture(now, last_) ? sameReads_ + 1 : 1;
    if (sameReads_ == 1) stillSince_ = readAt;
    last_ = std::move(now);
    const bool settled = sameReads_ >= kSameReads && readAt - stillSince_ >= kStillTime;
    if (!settled && !late) return false;
    if (settled_) std::exchange(settled_, nullptr)(last_, settled);
    return true;
}
