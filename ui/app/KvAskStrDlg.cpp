/*
 * Asks the user for a text in a modal dialog built from a template. The prompt and the typed text
 * cross the modal run in members: Ask stores the prompt before ShowModal, OnInitDialog puts it in
 * the label, and OnButton keeps the edit's text on OK for Ask to hand back.
 */
#include "ui/app/KvAskStrDlg.h"

#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include "ui/controls/KvLabel.h"
#include "ui/controls/UiResources.h"

namespace {

constexpr int kLabel = 1183;
constexpr int kEdit = 1184;
constexpr int kBitmap = 1130;
constexpr int kBitmapId = 159;
constexpr int kApplicationName = 57344;

}  // namespace

KvAskStrDlg::KvAskStrDlg(int templateId, wxWindow* parent) : KvSkinDlg(templateId, parent) {
    ReplaceWithLabel(kLabel);
}

int KvAskStrDlg::Ask(const std::string& prompt, std::string& answer) {
    prompt_ = prompt;
    const int result = ShowModal();
    // With any other result the caller's answer keeps its old value.
    if (result == IDOK) answer = typed_;
    return result;
}

void KvAskStrDlg::OnInitDialog() {
    KvSkinDlg::OnInitDialog();
    SetTitle(UiResources::LoadText(kApplicationName));
    if (auto* bitmap = dynamic_cast<wxStaticBitmap*>(Control(kBitmap))) {
        bitmap->SetBitmap(UiResources::LoadBitmap(kBitmapId));
    }
    if (auto* label = dynamic_cast<MFC_Controls::KvLabel*>(Control(kLabel))) {
        label->SetTextColor(TextColor());
        label->SetTransparent(false);
        label->SetBkColor(BackgroundColor());
        label->SetWordWrap(true);
        label->SetText(prompt_);
    }
    CentreOnParent();
    if (wxWindow* edit = Control(kEdit)) edit->SetFocus();
}

void KvAskStrDlg::OnButton(int id) {
    // The text is taken before the base class handles the button.
    if (id == IDOK) {
        if (auto* edit = dynamic_cast<wxTextCtrl*>(Control(kEdit))) {
            typed_ = edit->GetValue().utf8_string();
        }
    }
    KvSkinDlg::OnButton(id);
}
