// CCherryTree: the mouse (clicks, drags, the selection band, hot tracking), the keys, the
// scroll bars and the wheel.
#include <algorithm>

#include "ui/controls/lists/CCherryTree.h"

namespace MFC_Controls {

namespace {

// Horizontal steps are pixels; vertical scrolling counts rows instead. BandTo uses this step too
// when the pointer is beside the window.
constexpr int kLineStep = 5;
constexpr int kPageStep = 225;
// The band keeps scrolling at this interval while the pointer rests outside the window, where no
// motion events come.
constexpr int kBandTimerMs = 75;

}  // namespace

// ---- mouse ----

void CCherryTree::OnButtonDown(wxMouseEvent& event) {
    SetFocus();
    const bool right = event.RightDown();
    unsigned flags = 0;
    const HTREEITEM item = HitTest(event.GetPosition(), &flags);
    // In single selection the press does everything at once: no capture is taken, drag_ stays
    // unset and the click notice goes out here, not on release.
    if (!multiSelect) {
        DefaultButtonDown(item, flags);
        if (item && flags != TVHT_ONITEMBUTTON) Notify(right ? NM_RCLICK : NM_CLICK, item);
        return;
    }
    // The button and modifiers are kept from the press, since EndTracking and the band read them
    // later, when the keys may have changed.
    pressRight_ = right;
    pressShift_ = event.ShiftDown();
    pressCtrl_ = event.ControlDown();
    pressPoint_ = event.GetPosition();
    // A press on the expand button returns before drag_ is set, so it neither selects nor starts a
    // drag.
    if (item && flags == TVHT_ONITEMBUTTON) {
        DefaultButtonDown(item, flags);
        return;
    }
    // HitTest can return an item and still report TVHT_NOWHERE, when the point is on a row but on
    // none of its parts. Such a press starts a band, as one on the indent or below the last row
    // does.
    if (!item || (flags & (TVHT_NOWHERE | TVHT_ONITEMINDENT))) {
        drag_ = Drag::kBand;
        bandShown_ = false;
        bandInitial_.clear();
        // With Shift or Ctrl the band builds on the rows already selected; without them it starts
        // from an empty set.
        if (pressShift_ || pressCtrl_) bandInitial_ = GetSelectedItems();
        // The fixed corner is kept in content coordinates, so it stays with its row when the view
        // scrolls. With 20-pixel rows, topRow_ 3 and a press at y 10 it is 70; after scrolling to
        // row 4 it is drawn at 70 - 80 = -10.
        bandAnchor_ = wxPoint(pressPoint_.x + scrollX_, pressPoint_.y + topRow_ * itemHeight_);
        bandTimer_.Start(kBandTimerMs);
        if (!HasCapture()) CaptureMouse();
        return;
    }
    // Half of the click happens now; EndTracking does the rest once it is known whether the press
    // became a drag.
    ClickSelection(item, right, pressShift_, pressCtrl_);
    drag_ = Drag::kTracking;
    pressItem_ = item;
    if (!HasCapture()) CaptureMouse();
}

void CCherryTree::DefaultButtonDown(HTREEITEM item, unsigned flags) {
    if (!item) return;
    if (flags == TVHT_ONITEMBUTTON && ItemHasChildren(item)) {
        Expand(item, Expand::kToggle);
        return;
    }
    if (flags == TVHT_ONITEMBUTTON) return;
    if (multiSelect) {
        SetItemSelectState(item, TVIS_CARET, TVIS_CARET);
        return;
    }
    // A new item needs the TVN_SELCHANGING handler's consent. A press on the caret item skips that
    // question but still selects it and sends TVN_SELCHANGED.
    if (item == caret_ || Notify(TVN_SELCHANGING, item, true)) {
        SelectItem(item);
        Notify(TVN_SELCHANGED, item, true);
    }
}

// The press half of a click in multiple selection. It must not drop a selection the user may be
// about to drag, so collapsing to one item and the Ctrl toggle wait for EndTracking. A right press
// with Shift changes nothing, and with Ctrl it just moves the anchor.
void CCherryTree::ClickSelection(HTREEITEM item, bool right, bool shift, bool ctrl) {
    if (right) {
        if (shift) return;
        if (ctrl) {
            anchor_ = item;
            return;
        }
    } else if (shift) {
        // The anchor stays put after the range is made, so a later Shift click stretches or
        // shrinks from the same end. With neither anchor nor caret the range is the clicked item
        // alone.
        if (!anchor_) anchor_ = caret_;
        SelectRange(anchor_ ? anchor_ : item, item, !ctrl);
        SetItemSelectState(item, TVIS_CARET, TVIS_CARET);
        return;
    }
    // A left press without Shift forgets the anchor, so the next Shift click starts from the caret
    // of that moment.
    if (!right) anchor_ = 0;
    if (ctrl) return;
    // An item that is already selected keeps the others selected with it, which lets a drag carry
    // them together.
    if (!(GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED)) SelectAll(false, item);
    SetItemSelectState(item, TVIS_CARET | TVIS_SELECTED, TVIS_CARET | TVIS_SELECTED);
}

void CCherryTree::OnMotion(wxMouseEvent& event) {
    if (drag_ == Drag::kNone) {
        UpdateHot(event.GetPosition());
        return;
    }
    const wxPoint moved = event.GetPosition() - pressPoint_;
    // Moving up to the system's drag distance still counts as a click. With a distance of 4, 4
    // pixels keep the press a click and 5 on either axis make it a drag.
    const bool far = std::abs(moved.x) > wxSystemSettings::GetMetric(wxSYS_DRAG_X) ||
                     std::abs(moved.y) > wxSystemSettings::GetMetric(wxSYS_DRAG_Y);
    if (drag_ == Drag::kTracking && far) {
        EndTracking(true);
        return;
    }
    if (drag_ == Drag::kBand) BandTo(event.GetPosition());
}

// Presses that never set drag_, such as those in single selection or on an expand button, need
// nothing here.
void CCherryTree::OnButtonUp(wxMouseEvent&) {
    if (drag_ == Drag::kTracking) EndTracking(false);
    if (drag_ == Drag::kBand) EndBand(false);
}

// wxWidgets expects a window that captures the mouse to handle this event. A band ends as on
// release and keeps its selection; a tracked press is dropped without a click or drag notice.
void CCherryTree::OnCaptureLost(wxMouseCaptureLostEvent&) {
    if (drag_ == Drag::kBand) EndBand(false);
    drag_ = Drag::kNone;
}

// Ends a tracked press, as a drag or as a click. The state is cleared and the mouse released
// before any notice goes out, so a handler is free to start its own mouse work.
void CCherryTree::EndTracking(bool dragged) {
    drag_ = Drag::kNone;
    if (HasCapture()) ReleaseMouse();
    const HTREEITEM item = pressItem_;
    if (!item) return;
    if (dragged) {
        // The pressed item is selected first, because a Ctrl press may have left it unselected and
        // it has to be part of what is dragged.
        SetItemSelectState(item, TVIS_CARET | TVIS_SELECTED, TVIS_CARET | TVIS_SELECTED);
        if (!disableDragDrop) Notify(pressRight_ ? TVN_BEGINRDRAG : TVN_BEGINDRAG, item);
        return;
    }
    if (!pressRight_ && !pressShift_) {
        // Ctrl flips the item's selection and moves the caret there either way. For a selected
        // item the value is TVIS_CARET under a mask of both bits, which clears TVIS_SELECTED.
        if (pressCtrl_) {
            const bool selected = GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED;
            SetItemSelectState(item, TVIS_CARET | (selected ? 0 : TVIS_SELECTED),
                               TVIS_CARET | TVIS_SELECTED);
        } else {
            // With no drag, the selection that ClickSelection left standing now shrinks to the
            // clicked item.
            SelectAll(false, item);
            SetItemSelectState(item, TVIS_CARET | TVIS_SELECTED, TVIS_CARET | TVIS_SELECTED);
            unsigned flags = 0;
            // The press point is tested, not the release point, because the pointer may have
            // slipped a little within the drag distance.
            HitTest(pressPoint_, &flags);
            if (toggleOnClick && (flags & 0x46)) Expand(item, Expand::kToggle);
        }
    }
    // The notice comes after the selection is settled, so a handler reads the final state.
    Notify(pressRight_ ? NM_RCLICK : NM_CLICK, item);
}

// Moves the free corner of the band. OnMotion calls it as the pointer moves, OnBandTimer while it
// rests outside; a call beyond an edge scrolls one step, and the repeated ticks make that
// continuous.
void CCherryTree::BandTo(const wxPoint& point) {
    const wxPoint moved = point - pressPoint_;
    if (!bandShown_) {
        if (std::abs(moved.x) <= wxSystemSettings::GetMetric(wxSYS_DRAG_X) &&
            std::abs(moved.y) <= wxSystemSettings::GetMetric(wxSYS_DRAG_Y)) {
            return;
        }
        // The old selection is cleared when the band first appears, not at the press, and stays
        // when a modifier was held.
        if (!pressShift_ && !pressCtrl_) SelectAll(false);
        bandShown_ = true;
    }
    const wxSize client = GetClientSize();
    if (point.y < 0) ScrollToRow(topRow_ - 1);
    if (point.y >= client.GetHeight()) ScrollToRow(topRow_ + 1);
    if (point.x < 0) ScrollHorizontally(-kLineStep);
    if (point.x >= client.GetWidth()) ScrollHorizontally(kLineStep);
    // Scrolling has to come before the selection update, which works out the band and the row
    // parts from the new offsets.
    bandPoint_ = point;
    UpdateBandSelection();
    Refresh();
    // Update paints at once, so the band keeps up with the pointer instead of waiting for the next
    // paint event.
    Update();
}

// Brings the selection in line with the band's present extent. It runs again for each move, so
// rows the band has left must go back to their earlier state; bandInitial_ remembers which were
// selected at the start.
void CCherryTree::UpdateBandSelection() {
    const wxPoint from(bandAnchor_.x - scrollX_, bandAnchor_.y - topRow_ * itemHeight_);
    const wxRect band(from, bandPoint_);
    const auto initial = [this](HTREEITEM item) {
        return std::find(bandInitial_.begin(), bandInitial_.end(), item) != bandInitial_.end();
    };
    // This is a copy, so the loop does not depend on the tree's own list while item states change.
    const std::vector<HTREEITEM> rows = Visible();
    for (HTREEITEM item : rows) {
        wxRect part;
        if (!GetItemPartRect(item, part, bandOnLabels)) part = wxRect();
        const bool inside = !part.IsEmpty() && part.Intersects(band);
        const bool selected = GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED;
        const bool inSet = initial(item);
        if (inside) {
            // Ctrl inverts: a row selected at the start is deselected while the band covers it,
            // and is selected again once the band leaves.
            if ((selected || inSet) && inSet && pressCtrl_) {
                if (selected) SetItemSelectState(item, 0, TVIS_SELECTED);
            } else if (inSet && pressShift_) {
                // With Shift, a covered row leaves the initial set and stays selected. From then
                // on it counts as the band's own row and is deselected if the band withdraws.
                bandInitial_.erase(std::find(bandInitial_.begin(), bandInitial_.end(), item));
            } else if (!selected && !inSet) {
                SetItemSelectState(item, TVIS_SELECTED, TVIS_SELECTED);
            }
            continue;
        }
        // Outside the band a row returns to its starting state: selected if it is in the initial
        // set, otherwise not.
        if (inSet && !selected) SetItemSelectState(item, TVIS_SELECTED, TVIS_SELECTED);
        if (!inSet && selected) SetItemSelectState(item, 0, TVIS_SELECTED);
    }
}

void CCherryTree::EndBand(bool escaped) {
    drag_ = Drag::kNone;
    bandTimer_.Stop();
    if (HasCapture()) ReleaseMouse();
    if (escaped) SelectAll(false);
    // A band that never passed the drag distance was a plain click on empty space, which clears
    // the selection unless Shift or Ctrl was held.
    if (!bandShown_ && !pressShift_ && !pressCtrl_) SelectAll(false);
    bandShown_ = false;
    bandInitial_.clear();
    Refresh();
    Notify(pressRight_ ? NM_RCLICK : NM_CLICK, 0);
}

void CCherryTree::OnBandTimer(wxTimerEvent&) {
    // A tick already queued when the timer stopped may still arrive; it must not bring the band
    // back.
    if (drag_ != Drag::kBand) return;
    const wxPoint cursor = ScreenToClient(wxGetMousePosition());
    // Inside the window the motion events are enough, so the timer acts just when the pointer is
    // outside.
    if (!wxRect(GetClientSize()).Contains(cursor)) BandTo(cursor);
}

void CCherryTree::UpdateHot(const wxPoint& point) {
    if (!trackSelect) return;
    const HTREEITEM item = HitTest(point);
    const Node* node = Find(item);
    // The item under the pointer is hot unless it is a root without children whose look turns
    // hotTrack off.
    const bool hot =
        node && (!node->children.empty() || node->parent || !node->look || node->look->hotTrack);
    const HTREEITEM wanted = hot ? item : 0;
    SetCursor(hot ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
    if (wanted == hot_) return;
    // Both labels are repainted, the one losing the highlight and the one gaining it, after hot_
    // has changed so that painting sees the new value.
    const HTREEITEM old = hot_;
    hot_ = wanted;
    InvalidateLabel(old);
    InvalidateLabel(hot_);
}

// ---- keys and scrolling ----

void CCherryTree::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // The tree asks for every key, Tab too; Tab moves on to the next control as it does from
    // the toolkit's own tree, Shift+Tab to the previous one.
    if (key == WXK_TAB && !event.ControlDown() && !event.AltDown()) {
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward
                                   : wxNavigationKeyEvent::IsForward);
        return;
    }
    // Escape gives up the band and clears the selection; the test comes first so that DefaultKey
    // does not get the key.
    if (drag_ == Drag::kBand && key == WXK_ESCAPE) {
        EndBand(true);
        return;
    }
    const bool vertical = key == WXK_UP || key == WXK_DOWN;
    if (!multiSelect || !vertical) {
        DefaultKey(key);
        return;
    }
    const bool shift = event.ShiftDown();
    const bool ctrl = event.ControlDown();
    const HTREEITEM noted = caret_;
    if (!anchor_) anchor_ = noted;
    // A plain arrow drops the anchor and the selection, then DefaultKey selects the neighbouring
    // row. With Shift or Ctrl the anchor stays, set to the caret if there was none.
    if (!shift && !ctrl) {
        anchor_ = 0;
        SelectAll(false);
    }
    if (shift || ctrl) {
        HTREEITEM target = key == WXK_UP ? GetPrevVisibleItem(noted) : GetNextVisibleItem(noted);
        // At the first or last row there is no neighbour, so the caret stays where it is.
        if (!target) target = noted;
        if (!target) return;
        // Shift selects from the anchor to the new row: with the anchor on row 2 and the caret on
        // 4, Down gives 2 to 5 and Up gives 2 to 3. Ctrl alone moves the caret and leaves the
        // selection.
        if (shift) SelectRange(anchor_, target, true);
        SetItemSelectState(target, TVIS_CARET, TVIS_CARET);
        EnsureVisible(target);
        return;
    }
    DefaultKey(key);
}

void CCherryTree::DefaultKey(int key) {
    const std::vector<HTREEITEM>& rows = Visible();
    if (rows.empty()) return;
    // With no caret the row is -1, so Down gives row 0, and Up is held at 0 too.
    const int row = caret_ ? RowOf(caret_) : -1;
    int target = row;
    switch (key) {
        case WXK_UP:
            target = std::max(0, row - 1);
            break;
        case WXK_DOWN:
            target = std::min(static_cast<int>(rows.size()) - 1, row + 1);
            break;
        case WXK_HOME:
            target = 0;
            break;
        case WXK_END:
            target = static_cast<int>(rows.size()) - 1;
            break;
        case WXK_PAGEUP:
            target = std::max(0, row - RowsInView());
            break;
        case WXK_PAGEDOWN:
            target = std::min(static_cast<int>(rows.size()) - 1, row + RowsInView());
            break;
        case WXK_RIGHT:
            if (caret_) Expand(caret_, Expand::kExpand);
            return;
        case WXK_LEFT:
            // Left first closes an open item; on a closed one it goes to the parent, and on a
            // closed root it does nothing.
            if (caret_ && (Find(caret_)->state & TVIS_EXPANDED)) {
                Expand(caret_, Expand::kCollapse);
            } else if (caret_ && GetParentItem(caret_)) {
                target = RowOf(GetParentItem(caret_));
                break;
            }
            return;
        default:
            return;
    }
    if (target < 0) return;
    const HTREEITEM item = rows[static_cast<std::size_t>(target)];
    // Up and Down come here with the selection already cleared by OnKeyDown, so the new row ends
    // up as the one selected.
    if (multiSelect) {
        SetItemSelectState(item, TVIS_CARET | TVIS_SELECTED, TVIS_CARET | TVIS_SELECTED);
        EnsureVisible(item);
        return;
    }
    // The handler can refuse the move. Unlike a mouse press, a key that leaves the caret in place
    // sends no notice.
    if (item != caret_ && Notify(TVN_SELCHANGING, item, true)) {
        SelectItem(item);
        Notify(TVN_SELCHANGED, item, true);
    }
}

void CCherryTree::OnFocus(wxFocusEvent& event) {
    Refresh();
    event.Skip();
}

// Turns the scroll bar events into a relative step, in pixels across and in rows down. Other event
// types leave the step at 0, which both scroll methods ignore.
void CCherryTree::OnScroll(wxScrollWinEvent& event) {
    const bool horizontal = event.GetOrientation() == wxHORIZONTAL;
    const wxEventType type = event.GetEventType();
    int delta = 0;
    if (type == wxEVT_SCROLLWIN_LINEUP) delta = horizontal ? -kLineStep : -1;
    if (type == wxEVT_SCROLLWIN_LINEDOWN) delta = horizontal ? kLineStep : 1;
    if (type == wxEVT_SCROLLWIN_PAGEUP) delta = horizontal ? -kPageStep : -RowsInView();
    if (type == wxEVT_SCROLLWIN_PAGEDOWN) delta = horizontal ? kPageStep : RowsInView();
    if (type == wxEVT_SCROLLWIN_THUMBTRACK) {
        // The thumb reports an absolute position: with topRow_ 10 and the thumb at 14 the step is
        // 4, which leads to row 14.
        delta = event.GetPosition() - (horizontal ? scrollX_ : topRow_);
    }
    if (horizontal) {
        ScrollHorizontally(delta);
    } else {
        ScrollToRow(topRow_ + delta);
    }
}

void CCherryTree::OnWheel(wxMouseEvent& event) {
    // One wheel notch moves three rows: a rotation of 120 with a delta of 120 takes row 10 to row
    // 7, and -240 takes it to 16. The max guards against dividing by zero.
    ScrollToRow(topRow_ - event.GetWheelRotation() / std::max(1, event.GetWheelDelta()) * 3);
}

void CCherryTree::OnSize(wxSizeEvent& event) {
    // A new window size changes how many rows and pixels fit, so the bars' thumbs must follow.
    UpdateScrollbars();
    event.Skip();
}

}  // namespace MFC_Controls
