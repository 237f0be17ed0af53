/*
 * Checks both boxes when the dialog opens and, on OK, copies their states into the members before
 * the base class handles OK.
 */
#include "ui/controls/page/KvAnnotationExport.h"

#include <wx/checkbox.h>

namespace MFC_Controls {

KvAnnotationExport::KvAnnotationExport(wxWindow* parent) : TemplateDialog(kTemplate, parent) {}

void KvAnnotationExport::OnInitDialog() {
    for (int id : {kStickyNotesBox, kHighlightsBox}) {
        if (auto* box = dynamic_cast<wxCheckBox*>(Control(id))) box->SetValue(true);
    }
}

// A control that is missing or is not a check box counts as unchecked.
bool KvAnnotationExport::IsChecked(int id) const {
    auto* box = dynamic_cast<wxCheckBox*>(Control(id));
    return box && box->GetValue();
}

void KvAnnotationExport::OnOK() {
    m_bStickyNotes = IsChecked(kStickyNotesBox) ? 1 : 0;
    m_bHighlights = IsChecked(kHighlightsBox) ? 1 : 0;
    TemplateDialog::OnOK();
}

}  // namespace MFC_Controls
