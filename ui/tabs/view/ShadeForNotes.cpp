/*
 * Hosts the notes list in a pane and leaves filling the list and going to a note to the NotesList
 * member. The pane's window is made first, then the list attaches to its controls, and from then
 * on the pane supplies key handling and geometry. Margins measured right after attaching are
 * reused by each later resize.
 */
#include "ui/tabs/view/ShadeForNotes.h"

#include <wx/listctrl.h>

#include <algorithm>

#include "ui/controls/skin/SkinShadeCtrl.h"

namespace Tabs::Catalog {

namespace {

constexpr int kButtonRoom = 22;

}  // namespace

ShadeForNotes::ShadeForNotes(KvView& view) : SkinShadePage(kTemplate), notes_(view) {}

bool ShadeForNotes::CreatePane(wxWindow* parent) {
    // A second call keeps the existing window, so the handlers are not bound twice.
    if (HasWindow()) return true;
    if (!SkinShadePage::CreatePane(parent)) return false;
    OnInitDialog();
    return true;
}

void ShadeForNotes::OnInitDialog() {
    if (!notes_.Attach(*this)) return;
    wxListCtrl* list = notes_.GetList();
    sideMargin_ = list->GetPosition().x;
    // GetBottom is the last pixel row inside the list, hence the - 1: a list ending at 129 in a
    // client height of 140 leaves 10.
    bottomMargin_ = GetClientSize().GetHeight() - list->GetRect().GetBottom() - 1;
    list->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_SPACE) {
            return notes_.GoToSelectedNote();
        }
        event.Skip();
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        LayOut(event.GetSize().GetWidth(), event.GetSize().GetHeight());
    });
    notes_.Refresh();
    LayOut(GetClientSize().GetWidth(), GetClientSize().GetHeight());
}

void ShadeForNotes::RefreshAt(const std::vector<MFC_Controls::SkinShadeCtrl*>& shades,
                              int position) {
    if (position < 1 || position > static_cast<int>(shades.size())) return;
    auto* pane =
        dynamic_cast<ShadeForNotes*>(shades[static_cast<std::size_t>(position - 1)]->GetPane());
    if (pane) pane->RefreshNotes();
}

void ShadeForNotes::LayOut(int cx, int cy) {
    wxListCtrl* list = notes_.GetList();
    if (!list) return;
    const bool exportOn = NotesList::ExportOn();
    const int top = list->GetPosition().y;
    // Height 300, margin 10 and the export button on: the list ends at 268.
    const int bottom = cy - bottomMargin_ - (exportOn ? kButtonRoom : 0);
    list->SetSize(sideMargin_, top, std::max(cx - 2 * sideMargin_, 0), std::max(bottom - top, 0));
    notes_.SizeColumns();
    if (!exportOn) return;
    const wxRect placed = list->GetRect();
    notes_.PlaceExport(placed, placed.GetRight() + 2);
}

}  // namespace Tabs::Catalog
