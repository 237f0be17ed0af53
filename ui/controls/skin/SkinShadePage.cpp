#include "ui/controls/skin/SkinShadePage.h"

#include "ui/controls/UiResources.h"
#include "ui/controls/skin/SkinButtonCtrl.h"

namespace MFC_Controls {

SkinShadePage::SkinShadePage(int templateId) : templateId_(templateId) {}

bool SkinShadePage::CreatePane(wxWindow* parent) {
    if (created_) return true;
    created_ = UiResources::LoadPanel(this, parent, templateId_);
    if (!created_) return false;
    Hide();
    SetBackgroundColour(background_);
    UiResources::ColourStaticTexts(*this, background_);
    Bind(wxEVT_CHAR_HOOK, &SkinShadePage::OnCharHook, this);
    OnInitPane();
    return true;
}

void SkinShadePage::SetBkColor(const wxColour& colour) {
    background_ = colour;
    if (!created_) return;
    SetBackgroundColour(colour);
    UiResources::ColourStaticTexts(*this, colour);
    Refresh();
}

// The pane's own key handling comes first: its key hooks are bound after this one and run
// before it. Escape, and Return anywhere but in a field of the search or on the default
// button, go on to the control that has the focus (a label editor cancels or takes its edit).
// A disabled default button is never clicked.
void SkinShadePage::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    if (!enter || !enterClicksDefault) {
        event.Skip();
        return;
    }
    wxWindow* button = defaultButtonId ? FindWindow(defaultButtonId) : nullptr;
    const wxWindow* focus = FindFocus();
    if (!button || !focus || (focus != button && !IsEnterField(*focus))) {
        event.Skip();
        return;
    }
    if (button->IsEnabled()) ClickDefaultButton(*button);
}

void SkinShadePage::ClickDefaultButton(wxWindow& button) {
    if (auto* skinned = dynamic_cast<SkinButtonCtrl*>(&button)) {
        skinned->Click();
        return;
    }
    wxCommandEvent click(wxEVT_BUTTON, button.GetId());
    click.SetEventObject(&button);
    button.ProcessWindowEvent(click);
}

}  // namespace MFC_Controls
