/*
 * Ties a mouse poll to the visibility of a text box: showing it starts a timer, hiding it stops
 * the timer, and a tick with the pointer outside sends one message to the parent.
 */
#include "ui/controls/page/StickyEditCtrl.h"

#include <wx/utils.h>

#include "ui/controls/RegisteredMessages.h"

namespace MFC_Controls {

namespace {

constexpr int kWatchMilliseconds = 100;

}  // namespace

StickyEditCtrl::StickyEditCtrl(wxWindow* parent, wxWindowID id, const wxRect& rect)
    : wxTextCtrl(parent, id, wxString(), rect.GetPosition(), rect.GetSize(),
                 wxTE_MULTILINE | wxTE_PROCESS_ENTER | wxVSCROLL | wxBORDER_NONE),
      timer_(this) {
    wxTextCtrl::Show(false);
    Bind(wxEVT_TIMER, &StickyEditCtrl::OnTimer, this);
}

bool StickyEditCtrl::Show(bool show) {
    const bool changed = wxTextCtrl::Show(show);
    if (show) {
        timer_.Start(kWatchMilliseconds);
    } else {
        timer_.Stop();
    }
    return changed;
}

void StickyEditCtrl::OnTimer(wxTimerEvent&) {
    if (GetScreenRect().Contains(wxGetMousePosition())) return;
    // Stopped before the message goes out, so one departure is reported once; the next Show(true)
    // starts the watch again.
    timer_.Stop();
    RegisteredMessages::PostToParent(this, RegisteredMessageEvent(NoteEditMouseout, this));
}

}  // namespace MFC_Controls
