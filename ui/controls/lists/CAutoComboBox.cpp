/*
 * Completes typed text from the list. The key handler runs first and notes whether the key
 * deletes; the text handler then fills in the first matching entry and selects the added part, so
 * the next key typed replaces it.
 */
#include "ui/controls/lists/CAutoComboBox.h"

namespace MFC_Controls {

CAutoComboBox::CAutoComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size)
    : wxComboBox(parent, id, wxString(), pos, size, 0, nullptr, wxCB_DROPDOWN) {
    Bind(wxEVT_KEY_DOWN, &CAutoComboBox::OnKeyDown, this);
    Bind(wxEVT_TEXT, &CAutoComboBox::OnEditUpdate, this);
}

void CAutoComboBox::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // Completing after a deletion would put the removed letters straight back.
    complete_ = key != WXK_DELETE && key != WXK_BACK && key != WXK_NUMPAD_DELETE;
    event.Skip();
}

int CAutoComboBox::FindPrefix(const wxString& text) const {
    const wxString lower = text.Lower();
    for (unsigned i = 0; i < GetCount(); ++i) {
        // Case is ignored and list order decides between several matches.
        if (GetString(i).Lower().StartsWith(lower)) return static_cast<int>(i);
    }
    return wxNOT_FOUND;
}

void CAutoComboBox::OnEditUpdate(wxCommandEvent& event) {
    event.Skip();
    if (!complete_ || completing_) return;
    const wxString typed = GetValue();
    if (typed.empty()) return;
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    const long length = static_cast<long>(typed.length());
    const int found = FindPrefix(typed);
    if (found == wxNOT_FOUND) return;
    // Text events raised by the two changes below return early instead of completing again.
    completing_ = true;
    ChangeValue(GetString(static_cast<unsigned>(found)));
    wxComboBox::SetSelection(found);
    completing_ = false;
    // With the caret inside the text, the user's selection is put back.
    if (to < length) {
        SetSelection(from, to);
        return;
    }
    // Typing "be" with "Berlin" listed selects 2 to 6, the "rlin".
    SetSelection(length, static_cast<long>(GetValue().length()));
}

}  // namespace MFC_Controls
