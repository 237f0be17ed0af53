/*
 * Fills the about dialog from string and bitmap resources. The constructor calls ReplaceWithLabel
 * for kLink before OnInitDialog looks for a KvLabel under that id, and without one the link is
 * left unset.
 */
#include "ui/dialogs/KvAbout.h"

#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "ui/controls/UiResources.h"
#include "ui/controls/skin/KvLabel.h"

namespace {

constexpr int kTemplate = 100;
constexpr int kIcon = 128;
constexpr int kProductName = 1194;
constexpr int kNotice = 1193;
constexpr int kVersion = 1105;
constexpr int kLink = 1146;

void SetStatic(wxWindow* window, int stringId) {
    // The cast gives null for a missing control or one of another class, and the text is then left
    // alone.
    if (auto* text = dynamic_cast<wxStaticText*>(window)) {
        text->SetLabel(UiResources::LoadText(stringId));
    }
}

}  // namespace

KvAbout::KvAbout(wxWindow* parent) : KvSkinDlg(kTemplate, parent) {
    ReplaceWithLabel(kLink);
    // The event comes on showing and on hiding, and the version text is loaded again each time.
    // Skip lets other handlers see it too.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        SetStatic(Control(kVersion), 1000);
        event.Skip();
    });
}

void KvAbout::OnInitDialog() {
    KvSkinDlg::OnInitDialog();
    if (auto* icon = dynamic_cast<wxStaticBitmap*>(Control(kIcon))) {
        icon->SetBitmap(UiResources::LoadBitmap(kIcon));
    }
    SetStatic(Control(kProductName), 348);
    SetStatic(Control(kNotice), 344);
    SetStatic(Control(kVersion), 1000);
    if (auto* link = dynamic_cast<MFC_Controls::KvLabel*>(Control(kLink))) {
        link->SetTextColor(TextColor());
        link->SetText(UiResources::LoadString(345));
        link->SetLink(true);
        link->SetLinkURL(UiResources::LoadString(346));
    }
}
