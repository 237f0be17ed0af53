#pragma once
// Asks "Delete this sticky note?" beside the note's window: at its right, or at its left when
// the note's parent has no room on the right. IDOK is "Delete".

#include "ui/controls/skin/TemplateDialog.h"

namespace MFC_Controls {

class DeleteNoteDlg : public TemplateDialog {
public:
    static constexpr int kTemplate = 507;
    static constexpr int kQuestion = 1192;

    explicit DeleteNoteDlg(wxWindow* parent = nullptr);

    // The note window to stand beside; the caller's, set before the dialog runs.
    wxWindow* m_pNote = nullptr;

protected:
    void OnInitDialog() override;

private:
    void PlaceBesideNote();
};

}  // namespace MFC_Controls
