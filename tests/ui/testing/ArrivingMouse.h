#pragma once
// The mouse of a window test that moves, presses and releases as a person does and waits, for
// each step, until the window it watches has had the event where it was sent (a condition
// with a deadline). A drag made of such steps reaches the window whole even on a busy machine:
// no step is still on its way when the next one is sent.

#include <wx/gdicmn.h>
#include <wx/uiaction.h>

#include <cstddef>

class wxMouseEvent;
class wxWindow;

namespace varolis::testing {

class ArrivingMouse {
public:
    // Watches window's own mouse events; the window must outlive the mouse.
    explicit ArrivingMouse(wxWindow& window);
    ~ArrivingMouse();
    ArrivingMouse(const ArrivingMouse&) = delete;
    ArrivingMouse& operator=(const ArrivingMouse&) = delete;

    // Moves the pointer to the screen point, which lies in the window (or the window holds
    // the mouse captured); returns once the window has had a motion there (at once when the
    // pointer is there already).
    void MoveTo(const wxPoint& screen);
    // Presses or releases the left button; returns once the window has had it.
    void Down();
    void Up();
    // Down at from, through the middle, up at to: every step arrived before the next.
    void Drag(const wxPoint& from, const wxPoint& to);
    // Moves to the point, presses and releases there.
    void Click(const wxPoint& screen);

private:
    void OnMotion(wxMouseEvent& event);
    void OnDown(wxMouseEvent& event);
    void OnUp(wxMouseEvent& event);

    wxWindow& window_;
    wxUIActionSimulator simulator_;
    wxPoint lastMotion_ = wxDefaultPosition;
    std::size_t downs_ = 0;
    std::size_t ups_ = 0;
};

}  // namespace varolis::testing
