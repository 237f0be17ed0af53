#pragma once
// The base of the program's own modal dialogs: the description comes from the resource module
// by number, and every dialog is painted in the program's two dialog colours (static text in
// the text colour on the background colour; edit boxes and lists keep the system's colours).
//
// Control ids are the numbers the descriptions name. Results are the Windows ones (IDOK 1,
// IDCANCEL 2, IDYES 6, IDNO 7): buttons 1 and 2 end the dialog with their id, and Esc or the
// close box end it with IDCANCEL.

#include <string>
#include <wx/dialog.h>

namespace MFC_Controls {
class KvLabel;
}

class KvSkinDlg : public wxDialog {
public:
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;
    static constexpr int IDYES = 6;
    static constexpr int IDNO = 7;

    // Loads dialog <templateId> of the resource module. Throws V5R_EXCEPTION when it cannot.
    KvSkinDlg(int templateId, wxWindow* parent);

    // The two process-wide colours of every skinned dialog; set once at start-up.
    static void SetColors(const wxColour& text, const wxColour& background);
    static wxColour TextColor();
    static wxColour BackgroundColor();

    int GetTemplateId() const { return templateId_; }

    // Shows the dialog modal over the window it was opened from. While it is up, that window
    // coming up or taking the keys (as a window still laying itself out at the start does, when
    // a pane takes the keys) brings the dialog back over it with the keys: without a window
    // manager nothing else would, and the window would take no input under a message that
    // cannot be seen.
    int ShowModal() override;

    // Gives every control of a loaded description the id its name holds.
    static void NumberControls(wxWindow* window);

protected:
    // Runs when the dialog is first shown: colours, caption, centring. Derived dialogs call it
    // first in their own initialisation.
    virtual void OnInitDialog();
    // A dialog control by its number; null when the description has none.
    wxWindow* Control(int id) const;
    // Puts a label in the place of a static text of the description (the static goes).
    MFC_Controls::KvLabel* ReplaceWithLabel(int id);
    // The heading of the message dialogs: the application's name as caption and bitmap 159 in
    // control 1130.
    void ShowMessageHeading();
    // A message label in the dialog colours, opaque, wrapping words, showing the text.
    static void ShowMessageText(MFC_Controls::KvLabel& label, const std::string& text);
    // Ends the dialog with the result once the button id was pressed; derived dialogs may
    // handle button 1 themselves first.
    virtual void OnButton(int id);

private:
    void ApplyColors(wxWindow* window);

    int templateId_;
};
