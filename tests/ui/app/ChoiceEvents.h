#pragma once
// Choosing an entry of a drop-down list as the user does: the selection, then its event.

#include <wx/choice.h>

namespace varolis::testing {

inline void Choose(wxChoice& choice, int index) {
    choice.SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice.GetId());
    event.SetEventObject(&choice);
    event.SetInt(index);
    choice.GetEventHandler()->ProcessEvent(event);
}

}  // namespace varolis::testing
