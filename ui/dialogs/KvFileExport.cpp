#include "ui/dialogs/KvFileExport.h"

#include <wx/choice.h>
#include <wx/utils.h>

#include <exception>

#include "book/Archive.h"
#include "book/Preferences_for_windows.h"
#include "support/core/V5R_Exception.h"
#include "ui/controls/CFileExportDialog.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/PageExportSource.h"

namespace MFC_Controls {

KvFileExport::KvFileExport(PageExportSource& view)
    : KvSkinDlg(kTemplate, view.GetExportWindow()),
      view_(view),
      form_(view, *this, PageExportForm::HeadingPoint::kCaretWord) {
    form_.Init();
}

void KvFileExport::OnInitDialog() {
    KvSkinDlg::OnInitDialog();
    form_.InitFileFields();
    form_.SelectCurrentType();
    if (wxChoice* types = form_.Types())
        types->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnTypeChanged(); });
    OnTypeChanged();
    CentreOnParent();
}

void KvFileExport::OnTypeChanged() {
    form_.OnTypeChanged();
    form_.SetText(kFileName, form_.IsHeading() ? form_.HeadingText(false) : std::string());
}

void KvFileExport::OnButton(int id) {
    if (id == kBrowse) {
        CFolderExportDialog choose(this, form_.Text(kFolder), "Select");
        if (choose.DoModal() == CFolderExportDialog::IDOK)
            form_.SetText(kFolder, choose.GetFolder());
        return;
    }
    if (id != IDOK) {
        KvSkinDlg::OnButton(id);
        return;
    }
    if (!form_.Section() || !form_.ValidateFileExport()) return;
    bool exported = false;
    {
        wxBusyCursor wait;
        kvwin::Preferences_for_windows& preferences = DialogHost::Get().GetPreferences();
        preferences.SetTearPageExportType(preferences.GetCurrentTearPageExportType());
        try {
            exported = form_.ExportToFile();
        } catch (const V5R_EXCEPTION&) {
            form_.Tell(form_.FailureText(std::current_exception()));
        }
    }
    if (!exported) return;
    // The settings belong to the installation the program starts on, also while the view shows
    // a tear page of the user's own catalogue.
    if (Kv::Archive* catalogue = view_.GetDocumentCatalogue())
        DialogHost::Get().GetPreferences().SaveTearPageSettings(catalogue->GetPath());
    KvSkinDlg::OnButton(IDOK);
}

}  // namespace MFC_Controls
