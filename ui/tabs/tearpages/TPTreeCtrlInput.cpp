// TPTreeCtrl: the item's name edited in place, and the mouse and keys: clicks, drags with
// their scrolling near the edges and the drop mark, and the keys that act on the selected item.
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>

#include "ui/controls/skin/SkinDrawing.h"
#include "ui/tabs/tearpages/TPTreeCtrl.h"

namespace Tabs::TearPages {

using MFC_Controls::HTREEITEM;

namespace {

// The drag's scroll timer ticks at this period; how many ticks pass between two scrolled rows is
// worked out in OnScrollTimer.
constexpr int kScrollTimerMs = 75;
constexpr int kScrollZone = 10;

}  // namespace

// ---- label editing ----

void TPTreeCtrl::StartLabelEdit(HTREEITEM item) {
    // One editor at a time: a second request is ignored while editor_ is set.
    if (!item || editor_ || !model_) return;
    EnsureVisible(item);
    // The scrolling by EnsureVisible has to be done before the label is measured, or the editor
    // would be put where the label was.
    Update();
    wxRect label;
    if (!GetItemPartRect(item, label, true)) return;
    editedItem_ = item;
    // The name is kept with single '&', as the editor shows it, so that EndLabelEdit can tell an
    // unchanged text by plain comparison.
    labelBefore_ = ItemName(item);
    editor_ = new wxTextCtrl(
        this, wxID_ANY, wxString::FromUTF8(labelBefore_), label.GetTopLeft() - wxPoint(0, 2),
        wxSize(std::max(label.GetWidth() + 60, 120), label.GetHeight() + 6), wxTE_PROCESS_ENTER);
    editor_->SetMaxLength(kLabelLimit);
    editor_->SelectAll();
    editor_->SetFocus();
    editor_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { EndLabelEdit(true); });
    editor_->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE) {
            EndLabelEdit(false);
            return;
        }
        event.Skip();
    });
    // Leaving the editor accepts the text. The work is put off because it hides the editor and
    // moves the focus, which must not happen in the middle of a focus change.
    editor_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        CallAfter([this] { EndLabelEdit(true); });
    });
}

void TPTreeCtrl::EndLabelEdit(bool accept) {
    if (!editor_) return;
    wxTextCtrl* editor = editor_;
    // Cleared before Hide and SetFocus, which can take the focus from the editor: the deferred
    // call that follows then finds no editor and returns, so an edit cancelled with Escape is not
    // accepted after all.
    editor_ = nullptr;
    const std::string text = editor->GetValue().utf8_string();
    editor->Hide();
    // The editor may be inside its own handler: it goes once that returned.
    CallAfter([editor] { editor->Destroy(); });
    const HTREEITEM item = editedItem_;
    editedItem_ = 0;
    SetFocus();
    if (!accept || text.empty() || text == labelBefore_ || !ItemExists(item)) return;
    const std::optional<TearPagePlace> found = PlaceToActOn(item);
    if (!found) return;
    const TearPagePlace place = *found;
    wxBusyCursor wait;
    // A page title is kept as typed, while presentation and brochure names go through RecordName,
    // so "A|B" becomes "A-B" for those two.
    model_->Rename(place, place.level == 2 ? text : TearPageModel::RecordName(text));
    SaveCatalogue();
    RefillAt(place);
}

// ---- mouse and keys ----

void TPTreeCtrl::OnLeftDown(wxMouseEvent& event) {
    // Second pass of a held press, sent by ReplayHeldPress: it goes straight to the tree's own
    // handling instead of being held again.
    if (replaying_) {
        event.Skip();
        return;
    }
    unsigned flags = 0;
    const HTREEITEM item = HitTest(event.GetPosition(), &flags);
    // Only a press on the label or icon can start a drag or be held; one elsewhere in the row goes
    // to the tree at once.
    pressItem_ = item && (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON)) ? item : 0;
    pressPoint_ = event.GetPosition();
    heldPress_.reset();
    if (!pressItem_ || editor_) {
        event.Skip();
        return;
    }
    SetFocus();
    // The event is not skipped here, so the tree does not select yet; OnLeftUp replays this copy,
    // or BeginDrag throws it away.
    heldPress_ = event;
}

void TPTreeCtrl::ReplayHeldPress() {
    if (!heldPress_) return;
    // Copied and cleared first, so that nothing run by the press can replay it a second time.
    wxMouseEvent press = *heldPress_;
    heldPress_.reset();
    replaying_ = true;
    ProcessWindowEvent(press);
    replaying_ = false;
}

void TPTreeCtrl::OnRightDown(wxMouseEvent& event) {
    SetFocus();
    const HTREEITEM item = HitTest(event.GetPosition());
    if (!item) return;
    contextItem_ = item;
    SelectItem(item);
    // Paints the new selection before the menu opens.
    Update();
    ShowItemMenu(event.GetPosition());
}

void TPTreeCtrl::OnMotion(wxMouseEvent& event) {
    if (dragging_) {
        dragPoint_ = event.GetPosition();
        dropTarget_ = HitTest(dragPoint_);
        Refresh();
        return;
    }
    // Measured from the press and not from the last motion, so a slow drag also passes the
    // system's threshold.
    const wxPoint moved = event.GetPosition() - pressPoint_;
    const bool far = std::abs(moved.x) > wxSystemSettings::GetMetric(wxSYS_DRAG_X) ||
                     std::abs(moved.y) > wxSystemSettings::GetMetric(wxSYS_DRAG_Y);
    if (pressItem_ && event.LeftIsDown() && far && !editor_) {
        BeginDrag(pressItem_, pressPoint_);
        return;
    }
    event.Skip();
}

void TPTreeCtrl::BeginDrag(HTREEITEM item, const wxPoint& point) {
    // Without the held press the button's release selects nothing, and the selection stays as it
    // was.
    heldPress_.reset();
    draggedItem_ = item;
    dropTarget_ = 0;
    pressItem_ = 0;
    wxRect row;
    // The offset of the press inside the label lets DrawOverlay keep the dragged label under the
    // cursor at the point where it was taken; without a rectangle the former offset stays.
    if (GetItemPartRect(item, row, true)) hotSpot_ = point - row.GetTopLeft();
    dragPoint_ = point;
    dragging_ = true;
    ticks_ = 0;
    if (!HasCapture()) CaptureMouse();
    scrollTimer_.Start(kScrollTimerMs);
    Refresh();
}

// Leaves dropTarget_ alone; each caller clears it, and OnLeftUp copies it beforehand.
void TPTreeCtrl::EndDrag() {
    dragging_ = false;
    scrollTimer_.Stop();
    if (HasCapture()) ReleaseMouse();
    Refresh();
}

void TPTreeCtrl::OnLeftUp(wxMouseEvent& event) {
    pressItem_ = 0;
    if (!dragging_) {
        ReplayHeldPress();
        event.Skip();
        return;
    }
    heldPress_.reset();
    const HTREEITEM target = dropTarget_;
    EndDrag();
    dropTarget_ = 0;
    // An item cannot be dropped on itself or on anything below it.
    if (!target || IsInSubtree(target, draggedItem_)) return;
    Expand(target, Expand::kExpand);
    // Expanding can change the rows, so the item under the pointer is looked up again; the drop
    // menu works on that one, and none there means no menu.
    contextItem_ = HitTest(event.GetPosition());
    if (contextItem_) ShowDropMenu(event.GetPosition());
}

void TPTreeCtrl::OnCaptureLost(wxMouseCaptureLostEvent& event) {
    if (dragging_) {
        EndDrag();
        dropTarget_ = 0;
        return;
    }
    event.Skip();
}

void TPTreeCtrl::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // During a drag every key is swallowed, so Delete or F2 cannot change the tree under it;
    // Escape ends the drag without a drop.
    if (dragging_) {
        if (key == WXK_ESCAPE) {
            EndDrag();
            dropTarget_ = 0;
        }
        return;
    }
    if (editor_) {
        event.Skip();
        return;
    }
    if (key == WXK_DELETE) {
        DeleteTearPageItem(GetSelectedItem(), false);
        return;
    }
    if (key == WXK_F2) {
        StartLabelEdit(GetSelectedItem());
        return;
    }
    event.Skip();
}

void TPTreeCtrl::OnScrollTimer(wxTimerEvent&) {
    if (!dragging_) return;
    ++ticks_;
    const int y = wxGetMousePosition().y;
    const wxRect screen = GetScreenRect();
    // Ticks per scrolled row, fewer the further the pointer is past the zone's inner edge: at 1
    // pixel 6 ticks (450 ms), at 60 pixels 3 (225 ms), from 100 pixels on 1 (75 ms).
    const auto stepFor = [](int distance) { return std::max(6 - distance / 20, 1); };
    if (y < screen.GetTop() + kScrollZone) {
        if (ticks_ % stepFor(screen.GetTop() - y + kScrollZone) != 0 || GetTopRow() == 0) return;
        const HTREEITEM first = GetFirstVisibleItem();
        ScrollToRow(GetTopRow() - 1);
        // The target is the item that was at the top before the scroll.
        dropTarget_ = first;
    } else if (y > screen.GetBottom() - kScrollZone) {
        if (ticks_ % stepFor(y - screen.GetBottom() + kScrollZone) != 0) return;
        HTREEITEM last = GetFirstVisibleItem();
        // Whole rows that fit: with a height of 205 and rows of 20 there are 10, so the walk takes
        // at most 9 steps and stops early at the last item. The inner max keeps a zero row height
        // from dividing.
        const int rows = GetClientSize().GetHeight() / std::max(GetItemHeight(), 1);
        for (int i = 1; i < rows && last && GetNextVisibleItem(last); ++i) {
            last = GetNextVisibleItem(last);
        }
        ScrollToRow(GetTopRow() + 1);
        dropTarget_ = last;
    } else {
        return;
    }
    Refresh();
}

void TPTreeCtrl::DrawOverlay(gdi::DeviceContext& dc) {
    if (!dragging_) return;
    const wxColour frame = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    wxRect label;
    if (dropTarget_ && GetItemPartRect(dropTarget_, label, true)) {
        // One pixel wider than the label on the left and right and just as high; the loop draws
        // the frame two pixels thick, inwards.
        const gdi::RectL r{label.GetLeft() - 1, label.GetTop(), label.GetRight() + 2,
                           label.GetBottom() + 1};
        for (int i = 0; i < 2; ++i) {
            SkinDrawing::Fill(dc, {r.left, r.top + i, r.right, r.top + i + 1}, frame);
            SkinDrawing::Fill(dc, {r.left, r.bottom - i - 1, r.right, r.bottom - i}, frame);
            SkinDrawing::Fill(dc, {r.left + i, r.top, r.left + i + 1, r.bottom}, frame);
            SkinDrawing::Fill(dc, {r.right - i - 1, r.top, r.right - i, r.bottom}, frame);
        }
    }
    const wxPoint at = dragPoint_ - hotSpot_;
    dc.SelectFont(GetPlainFont());
    dc.SetTextColor(MFC_Controls::ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT)));
    dc.SetBkMode(gdi::kTransparent);
    dc.TextOut(at.x + 2, at.y, ItemName(draggedItem_));
}

}  // namespace Tabs::TearPages
