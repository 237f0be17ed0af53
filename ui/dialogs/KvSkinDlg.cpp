#include "ui/dialogs/KvSkinDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "support/core/V5R_Exception.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/controls/skin/TemplateDialog.h"

namespace {

constexpr int kApplicationName = 57344;
constexpr int kHeadingBitmap = 1130;
constexpr int kHeadingBitmapId = 159;

wxColour textColor = *wxWHITE;
wxColour backgroundColor = wxColour(15, 63, 125);

// The top-level window a modal dialog stands over: its parent's, else the application's.
wxWindow* OwnerOf(const wxDialog& dialog) {
    if (wxWindow* parent = dialog.GetParent()) return wxGetTopLevelParent(parent);
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

// The dialog comes forward with the keys once it shows; for as long as this lives, the owner's
// showing or taking the keys brings it forward again, once the owner's own handlers are done;
// then the owner has the keys back. Without a window manager a window that shows takes no keys
// by itself, and the keys of a window that goes go to none.
class StaysOverOwner {
public:
    explicit StaysOverOwner(wxDialog& dialog) : dialog_(dialog), owner_(OwnerOf(dialog)) {
        ComeForward();
        if (!HasOwner()) return;
        owner_->Bind(wxEVT_ACTIVATE, &StaysOverOwner::OnActivate, this);
        owner_->Bind(wxEVT_SHOW, &StaysOverOwner::OnShow, this);
    }
    ~StaysOverOwner() {
        if (!HasOwner()) return;
        owner_->Unbind(wxEVT_ACTIVATE, &StaysOverOwner::OnActivate, this);
        owner_->Unbind(wxEVT_SHOW, &StaysOverOwner::OnShow, this);
        if (owner_->IsShownOnScreen()) owner_->Raise();
    }
    StaysOverOwner(const StaysOverOwner&) = delete;
    StaysOverOwner& operator=(const StaysOverOwner&) = delete;

private:
    void OnActivate(wxActivateEvent& event) {
        event.Skip();
        if (event.GetActive()) ComeForward();
    }
    void OnShow(wxShowEvent& event) {
        event.Skip();
        if (event.IsShown()) ComeForward();
    }
    bool HasOwner() const { return owner_ && owner_ != &dialog_; }
    // A dialog that ended first drops the call with its pending events.
    void ComeForward() {
        dialog_.CallAfter([dialog = &dialog_] {
            if (dialog->IsModal()) dialog->Raise();
        });
    }

    wxDialog& dialog_;
    wxWeakRef<wxWindow> owner_;
};

}  // namespace

KvSkinDlg::KvSkinDlg(int templateId, wxWindow* parent) : templateId_(templateId) {
    if (!UiResources::LoadDialog(this, parent, templateId)) {
        throw V5R_EXCEPTION("KvSkinDlg::KvSkinDlg(). No dialog template " +
                            std::to_string(templateId));
    }
    NumberControls(this);
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { OnInitDialog(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnButton(event.GetId()); });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_ESCAPE || !IsModal()) return event.Skip();
        EndModal(IDCANCEL);
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (!IsModal()) return event.Skip();
        EndModal(IDCANCEL);
    });
}

int KvSkinDlg::ShowModal() {
    const StaysOverOwner forward(*this);
    return wxDialog::ShowModal();
}

void KvSkinDlg::SetColors(const wxColour& text, const wxColour& background) {
    textColor = text;
    backgroundColor = background;
}

wxColour KvSkinDlg::TextColor() { return textColor; }

wxColour KvSkinDlg::BackgroundColor() { return backgroundColor; }

void KvSkinDlg::NumberControls(wxWindow* window) {
    MFC_Controls::TemplateDialog::NumberControls(window);
}

wxWindow* KvSkinDlg::Control(int id) const { return FindWindow(id); }

MFC_Controls::KvLabel* KvSkinDlg::ReplaceWithLabel(int id) {
    wxWindow* placeholder = Control(id);
    if (!placeholder) return nullptr;
    const wxRect rect = placeholder->GetRect();
    placeholder->Destroy();
    return new MFC_Controls::KvLabel(this, id, rect.GetPosition(), rect.GetSize());
}

void KvSkinDlg::ApplyColors(wxWindow* window) {
    for (wxWindow* child : window->GetChildren()) {
        if (dynamic_cast<wxTextCtrl*>(child) || dynamic_cast<wxListBox*>(child)) continue;
        // Check boxes, radio buttons and group boxes take the colours of the static texts, as
        // their labels stand on the dialog's background.
        if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxCheckBox*>(child) ||
            dynamic_cast<wxRadioButton*>(child) || dynamic_cast<wxStaticBox*>(child)) {
            child->SetForegroundColour(textColor);
            child->SetBackgroundColour(backgroundColor);
        }
        ApplyColors(child);
    }
}

void KvSkinDlg::OnInitDialog() {
    SetBackgroundColour(backgroundColor);
    ApplyColors(this);
    if (GetTitle().empty()) SetTitle(UiResources::LoadText(kApplicationName));
    CentreOnParent();
}

void KvSkinDlg::ShowMessageHeading() {
    SetTitle(UiResources::LoadText(kApplicationName));
    if (auto* bitmap = dynamic_cast<wxStaticBitmap*>(Control(kHeadingBitmap))) {
        bitmap->SetBitmap(UiResources::LoadBitmap(kHeadingBitmapId));
    }
}

void KvSkinDlg::ShowMessageText(MFC_Controls::KvLabel& label, const std::string& text) {
    label.SetTextColor(textColor);
    label.SetTransparent(false);
    label.SetBkColor(backgroundColor);
    label.SetWordWrap(true);
    label.SetText(text);
}

void KvSkinDlg::OnButton(int id) {
    if ((id == IDOK || id == IDCANCEL) && IsModal()) EndModal(id);
}
