/*
 * Puts the resource texts on the dialog's controls as it initialises, then moves it beside the
 * note.
 */
#include "ui/controls/DeleteNoteDlg.h"

#include "ui/controls/UiResources.h"

namespace MFC_Controls {

namespace {

constexpr int kDeleteText = 331;
constexpr int kCancelText = 267;
constexpr int kQuestionText = 332;

}  // namespace

DeleteNoteDlg::DeleteNoteDlg(wxWindow* parent) : TemplateDialog(kTemplate, parent) {}

void DeleteNoteDlg::OnInitDialog() {
    const std::pair<int, int> texts[] = {
        {IDOK, kDeleteText}, {IDCANCEL, kCancelText}, {kQuestion, kQuestionText}};
    for (const auto& [id, text] : texts) {
        if (wxWindow* control = Control(id)) control->SetLabel(UiResources::LoadText(text));
    }
    PlaceBesideNote();
}

void DeleteNoteDlg::PlaceBesideNote() {
    // Without a note, or a parent to measure against, the dialog keeps its position.
    if (!m_pNote || !m_pNote->GetParent()) return;
    const wxRect note = m_pNote->GetScreenRect();
    const wxRect parent = m_pNote->GetParent()->GetScreenRect();
    const wxSize size = GetSize();
    int left = note.GetRight() + 1;
    // With the parent's GetRight() 999 and left 900, 100 pixels remain; a 150-wide dialog then
    // ends where the note begins.
    if (parent.GetRight() + 1 - left < size.GetWidth()) left = note.GetLeft() - size.GetWidth();
    Move(left, note.GetTop());
}

}  // namespace MFC_Controls
