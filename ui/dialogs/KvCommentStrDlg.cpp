#include "ui/dialogs/KvCommentStrDlg.h"

#include <wx/textctrl.h>

#include "ui/controls/UiResources.h"

namespace MFC_Application_Framework {

namespace {

constexpr int kApplicationName = 57344;

}  // namespace

KvCommentStrDlg::KvCommentStrDlg(int templateId, wxWindow* parent)
    : TemplateDialog(templateId, parent) {}

void KvCommentStrDlg::OnInitDialog() {
    SetTitle(UiResources::LoadText(kApplicationName));
    CentreOnParent();
    if (wxWindow* box = Control(kCommentBox)) box->SetFocus();
}

void KvCommentStrDlg::OnOK() {
    if (auto* box = dynamic_cast<wxTextCtrl*>(Control(kCommentBox))) {
        m_strComment = box->GetValue().utf8_string();
    }
    TemplateDialog::OnOK();
}

}  // namespace MFC_Application_Framework
