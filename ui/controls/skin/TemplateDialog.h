#pragma once
// A plain modal dialog made from a dialog description of the resource module, in the
// toolkit's own look. Control ids are the numbers the description names; results are the
// Windows ones: buttons 1 (IDOK) and 2 (IDCANCEL) end the dialog with their id, and Esc or the
// close box end it with IDCANCEL. A dialog reads its controls in OnOK before it ends.

#include <wx/dialog.h>

namespace MFC_Controls {

class TemplateDialog : public wxDialog {
public:
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;

    // Throws V5R_EXCEPTION when the description is missing.
    TemplateDialog(int templateId, wxWindow* parent);

    // Gives every child named by a number that number as its id.
    static void NumberControls(wxWindow* window);

protected:
    // Runs when the dialog is about to show; nothing here.
    virtual void OnInitDialog() {}
    // Button 1: ends the dialog with IDOK.
    virtual void OnOK();
    wxWindow* Control(int id) const { return FindWindow(id); }

private:
    void End(int result);
};

}  // namespace MFC_Controls
