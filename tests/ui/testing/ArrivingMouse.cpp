/*
 * Sends simulated mouse input and returns from each action only after the window has received it.
 * Handlers bound to the window for this object's lifetime record the last motion and count presses
 * and releases; each action pumps events until that record changes as expected. The window must
 * therefore outlive this object.
 */
#include "tests/ui/testing/ArrivingMouse.h"

#include <wx/event.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "tests/ui/testing/WindowWaits.h"

namespace varolis::testing {

ArrivingMouse::ArrivingMouse(wxWindow& window) : window_(window) {
    window_.Bind(wxEVT_MOTION, &ArrivingMouse::OnMotion, this);
    window_.Bind(wxEVT_LEFT_DOWN, &ArrivingMouse::OnDown, this);
    // The second of two quick presses arrives as a double click, which must count too or Down
    // would wait in vain.
    window_.Bind(wxEVT_LEFT_DCLICK, &ArrivingMouse::OnDown, this);
    window_.Bind(wxEVT_LEFT_UP, &ArrivingMouse::OnUp, this);
}

ArrivingMouse::~ArrivingMouse() {
    window_.Unbind(wxEVT_MOTION, &ArrivingMouse::OnMotion, this);
    window_.Unbind(wxEVT_LEFT_DOWN, &ArrivingMouse::OnDown, this);
    window_.Unbind(wxEVT_LEFT_DCLICK, &ArrivingMouse::OnDown, this);
    window_.Unbind(wxEVT_LEFT_UP, &ArrivingMouse::OnUp, this);
}

void ArrivingMouse::MoveTo(const wxPoint& screen) {
    // A pointer already in place may cause no motion event to wait for.
    if (wxGetMousePosition() == screen) return;
    const wxPoint client = window_.ScreenToClient(screen);
    simulator_.MouseMove(screen);
    PumpUntil([&] { return lastMotion_ == client; }, "the pointer's move to reach the window");
}

void ArrivingMouse::Down() {
    // Taken before the press, so that earlier ones can't end the wait.
    const std::size_t before = downs_;
    simulator_.MouseDown();
    PumpUntil([&] { return downs_ > before; }, "the press to reach the window");
}

void ArrivingMouse::Up() {
    const std::size_t before = ups_;
    simulator_.MouseUp();
    PumpUntil([&] { return ups_ > before; }, "the release to reach the window");
    Pump();
}

void ArrivingMouse::Drag(const wxPoint& from, const wxPoint& to) {
    MoveTo(from);
    Down();
    // From (10,10) to (30,50) this stops at (20,30), giving a motion on the way.
    MoveTo((from + to) / 2);
    MoveTo(to);
    Up();
}

void ArrivingMouse::Click(const wxPoint& screen) {
    MoveTo(screen);
    Down();
    Up();
}

void ArrivingMouse::OnMotion(wxMouseEvent& event) {
    lastMotion_ = event.GetPosition();
    // Skipping lets the window's own handlers still see the event.
    event.Skip();
}

void ArrivingMouse::OnDown(wxMouseEvent& event) {
    ++downs_;
    event.Skip();
}

void ArrivingMouse::OnUp(wxMouseEvent& event) {
    ++ups_;
    event.Skip();
}

}  // namespace varolis::testing
