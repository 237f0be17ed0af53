#pragma once
// A drop-down combo box whose edit field completes typed text with the first list item that
// begins with it, the completed tail selected so that the next keystroke replaces it. Delete
// and Backspace never complete.

#include <wx/combobox.h>

namespace MFC_Controls {

class CAutoComboBox : public wxComboBox {
public:
    CAutoComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize);

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnEditUpdate(wxCommandEvent& event);
    // The first item that begins with the text, ignoring case; wxNOT_FOUND when none does.
    int FindPrefix(const wxString& text) const;

    bool complete_ = true;
    bool completing_ = false;
};

}  // namespace MFC_Controls
