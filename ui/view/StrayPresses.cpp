/*
 * Passes a mouse press on to the window under its screen point when the window that received it
 * does not contain that point.
 */
#include "ui/view/StrayPresses.h"

#include <wx/event.h>
#include <wx/utils.h>
#include <wx/window.h>

bool StrayPresses::IsPress(const wxMouseEvent& event) {
    return event.ButtonDown() || event.ButtonDClick();
}

bool StrayPresses::Redeliver(wxMouseEvent& event) {
    if (!IsPress(event) || wxWindow::GetCapture()) return false;
    auto* target = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!target) return false;
    const wxPoint screen = target->ClientToScreen(event.GetPosition());
    if (target->GetScreenRect().Contains(screen)) return false;
    wxWindow* under = wxFindWindowAtPoint(screen);
    if (!under || under == target) return false;
    wxMouseEvent moved(event);
    // Handlers read the sender, id and client position from the event, so all three must match the
    // new window.
    moved.SetEventObject(under);
    moved.SetId(under->GetId());
    moved.SetPosition(under->ScreenToClient(screen));
    under->HandleWindowEvent(moved);
    return true;
}
