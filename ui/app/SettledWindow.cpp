#include "ui/app/SettledWindow.h"

#include <wx/window.h>

#include <cstring>
#include <utility>

#include "ui/controls/ScreenPicture.h"

namespace {

constexpr int kCheckMs = 250;
// The same picture on nine reads, two seconds from the first to the last: the pages that loaded
// last are drawn. WebKit composites a loaded page in its own processes, which on a busy machine
// can leave a page's place empty for a second after it has loaded.
constexpr int kSameReads = 9;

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
    timer_.Start(kCheckMs);
}

void SettledWindow::Check() {
    // The screen is read only once the window shows all: reading it takes long enough on a busy
    // machine that reads at every check would leave the window's idle work (the page's render
    // among it) no time.
    const bool shown = shown_();
    const bool late = std::chrono::steady_clock::now() >= limit_;
    if (!shown && !late) {
        sameReads_ = 0;
        return;
    }
    wxImage now = MFC_Controls::ScreenPicture::Of(window_.GetScreenRect());
    sameReads_ = !shown ? 0 : SamePicture(now, last_) ? sameReads_ + 1 : 1;
    last_ = std::move(now);
    const bool settled = sameReads_ >= kSameReads;
    if (!settled && !late) return;
    timer_.Stop();
    if (settled_) std::exchange(settled_, nullptr)(last_, settled);
}
