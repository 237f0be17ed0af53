#pragma once
// The in-place editor of a sticky note: a multi-line text box that, while shown, looks every
// 100 ms whether the mouse has left it, and then posts "NoteEditMouseout" to the note window.

#include <wx/textctrl.h>
#include <wx/timer.h>

namespace MFC_Controls {

class StickyEditCtrl : public wxTextCtrl {
public:
    StickyEditCtrl(wxWindow* parent, wxWindowID id, const wxRect& rect);

    // Shows the editor and starts watching the mouse; Hide stops watching.
    bool Show(bool show = true) override;

private:
    void OnTimer(wxTimerEvent& event);

    wxTimer timer_;
};

}  // namespace MFC_Controls
