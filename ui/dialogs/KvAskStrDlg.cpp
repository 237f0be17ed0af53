#include "ui/dialogs/KvAskStrDlg.h"

#include <wx/textctrl.h>

#include "ui/controls/skin/KvLabel.h"

namespace {

constexpr int kLabel = 1183;
constexpr int kEdit = 1184;

}  // namespace

KvAskStrDlg::KvAskStrDlg(int templateId, wxWindow* parent) : KvSkinDlg(templateId, parent) {
    ReplaceWithLabel(kLabel);
}

int KvAskStrDlg::Ask(const std::string& prompt, std::string& answer) {
    prompt_ = prompt;
    const int result = ShowModal();
    if (result == IDOK) answer = typed_;
    return result;
}

void KvAskStrDlg::OnInitDialog() {
    KvSkinDlg::OnInitDialog();
    ShowMessageHeading();
    if (auto* label = dynamic_cast<MFC_Controls::KvLabel*>(Control(kLabel))) {
        ShowMessageText(*label, prompt_);
    }
    CentreOnParent();
    if (wxWindow* edit = Control(kEdit)) edit->SetFocus();
}

void KvAskStrDlg::OnButton(int id) {
    if (id == IDOK) {
        if (auto* edit = dynamic_cast<wxTextCtrl*>(Control(kEdit))) {
            typed_ = edit->GetValue().utf8_string();
        }
    }
    KvSkinDlg::OnButton(id);
}
