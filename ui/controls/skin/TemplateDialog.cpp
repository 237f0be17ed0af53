/*
 * Builds a modal dialog from a template and routes its ways of closing. The constructor loads the
 * controls, numbers them and then binds the handlers. Button 1 goes through the virtual OnOK,
 * while button 2, Escape and the close box go straight to End.
 */
#include "ui/controls/skin/TemplateDialog.h"

#include <string>

#include "support/core/V5R_Exception.h"
#include "ui/controls/UiResources.h"

namespace MFC_Controls {

TemplateDialog::TemplateDialog(int templateId, wxWindow* parent) {
    if (!UiResources::LoadDialog(this, parent, templateId)) {
        throw V5R_EXCEPTION("TemplateDialog::TemplateDialog(). No dialog template " +
                            std::to_string(templateId));
    }
    NumberControls(this);
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { OnInitDialog(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        if (event.GetId() == IDOK) return OnOK();
        if (event.GetId() == IDCANCEL) return End(IDCANCEL);
        event.Skip();
    });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_ESCAPE) return event.Skip();
        End(IDCANCEL);
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // EndModal needs a running modal loop, so otherwise the close event is left to the default
        // handling.
        if (!IsModal()) return event.Skip();
        End(IDCANCEL);
    });
}

void TemplateDialog::NumberControls(wxWindow* window) {
    for (wxWindow* child : window->GetChildren()) {
        long number = 0;
        // A child named "1152" gets the id 1152; a name that is not wholly a number keeps its id.
        if (child->GetName().ToLong(&number) && number > 0) child->SetId(static_cast<int>(number));
        NumberControls(child);
    }
}

void TemplateDialog::OnOK() { End(IDOK); }

void TemplateDialog::End(int result) {
    if (IsModal()) EndModal(result);
}

}  // namespace MFC_Controls
