#include "ui/app/SettledWindow.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/window.h>

#include <cstring>
#include <utility>

namespace {

constexpr int kCheckMs = 250;
// Three seconds still: longer than the banner strip's tick, so that banners still to come and
// web pages still loading have shown before the picture counts as settled.
constexpr int kStillChecks = 12;
constexpr auto kLimit = std::chrono::seconds(60);

bool SamePicture(const wxImage& a, const wxImage& b) {
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return false;
    const std::size_t bytes = static_cast<std::size_t>(a.GetWidth()) * a.GetHeight() * 3;
    return std::memcmp(a.GetData(), b.GetData(), bytes) == 0;
}

}  // namespace

SettledWindow::SettledWindow(wxWindow& window, std::function<void(const wxImage&)> settled)
    : window_(window), settled_(std::move(settled)),
      limit_(std::chrono::steady_clock::now() + kLimit) {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Check(); });
    timer_.Start(kCheckMs);
}

wxImage SettledWindow::PictureOf(wxWindow& window) {
    const wxRect rect = window.GetScreenRect();
    wxBitmap picture(rect.GetSize(), 24);
    wxMemoryDC memory(picture);
    wxScreenDC screen;
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    memory.SelectObject(wxNullBitmap);
    return picture.ConvertToImage();
}

void SettledWindow::Check() {
    wxImage now = PictureOf(window_);
    stillChecks_ = SamePicture(now, last_) ? stillChecks_ + 1 : 0;
    last_ = std::move(now);
    if (stillChecks_ < kStillChecks && std::chrono::steady_clock::now() < limit_) return;
    timer_.Stop();
    if (settled_) std::exchange(settled_, nullptr)(last_);
}
