// CCherryTree: where its rows and their parts lie, the hit test, and the scrolling that keeps
// an item in view.
#include <algorithm>

#include "ui/controls/lists/CCherryTree.h"

namespace MFC_Controls {

namespace {

// Strictly between the rectangle's left and right edges.
bool InsideX(const wxRect& r, int x) { return r.width > 0 && x > r.x && x < r.x + r.width; }

}  // namespace

// ---- geometry ----

bool CCherryTree::GetItemRect(HTREEITEM item, wxRect& rect) const {
    // An item that has no visible row gives false and leaves rect untouched. Otherwise the top is
    // relative to the view: with topRow_ 3 and 20-pixel rows, row 5 starts at 40, and rows above
    // the view get a negative top.
    const int row = RowOf(item);
    if (row < 0) return false;
    rect = wxRect(0, (row - topRow_) * itemHeight_, GetClientSize().GetWidth(), itemHeight_);
    return true;
}

// Succeeds just for a row that is in view and has a stored position. Without labelOnly the label's
// rectangle is widened to the whole client width, keeping its top and height.
bool CCherryTree::GetItemPartRect(HTREEITEM item, wxRect& rect, bool labelOnly) const {
    const Node* node = Find(item);
    wxRect row;
    if (!node || !node->hasPosition || !GetItemRect(item, row) ||
        !row.Intersects(wxRect(GetClientSize()))) {
        rect = wxRect();
        return false;
    }
    rect = node->position.label;
    if (!labelOnly) {
        rect.x = 0;
        rect.width = GetClientSize().GetWidth();
    }
    return true;
}

// Finds the row from y, then the part from x. A point outside the window gives no item and one or
// more direction flags. An item returned with TVHT_NOWHERE means the row was hit beside its parts.
HTREEITEM CCherryTree::HitTest(const wxPoint& point, unsigned* flags) const {
    unsigned result = TVHT_NOWHERE;
    const wxSize client = GetClientSize();
    if (point.x < 0) result |= TVHT_TOLEFT;
    if (point.y < 0) result |= TVHT_ABOVE;
    if (point.x >= client.GetWidth()) result |= TVHT_TORIGHT;
    if (point.y >= client.GetHeight()) result |= TVHT_BELOW;
    if (flags) *flags = result;
    if (result != TVHT_NOWHERE) return 0;
    // With topRow_ 3 and 20-pixel rows, y 45 gives 3 + 2 = row 5.
    const int row = topRow_ + point.y / itemHeight_;
    const std::vector<HTREEITEM>& rows = Visible();
    if (row >= static_cast<int>(rows.size())) return 0;
    const HTREEITEM item = rows[static_cast<std::size_t>(row)];
    const Node& node = *Find(item);
    if (!node.hasPosition || !flags) return item;
    const TreeItemPositionInfo& at = node.position;
    // Later tests override earlier ones: an icon wins over the label, and a point left of the
    // button is indent whatever else matched.
    if (InsideX(at.button, point.x)) result = TVHT_ONITEMBUTTON;
    if (InsideX(at.label, point.x)) result = TVHT_ONITEMLABEL;
    if (InsideX(at.leftPictures, point.x) || InsideX(at.rightPictures, point.x))
        result = TVHT_ONITEMICON;
    if (at.button.width > 0 && point.x < at.button.x) result = TVHT_ONITEMINDENT;
    *flags = result;
    return item;
}

void CCherryTree::EnsureVisible(HTREEITEM item) {
    bool expanded = false;
    for (HTREEITEM up = GetParentItem(item); up; up = GetParentItem(up)) {
        Node* node = Find(up);
        if (!(node->state & TVIS_EXPANDED)) {
            // The parents are opened by setting the state directly, and ItemsChanged runs once
            // after the loop. RowOf needs that done before it can find the item's new row.
            node->state |= TVIS_EXPANDED;
            expanded = true;
        }
    }
    // Rows opened under the expanded parents move the rows below them.
    if (expanded) ItemsChanged();
    const int row = RowOf(item);
    if (row < topRow_) ScrollToRow(row);
    // Scrolls just far enough: with 10 rows in view from row 0, row 12 gives 12 - 10 + 1 = 3, so
    // it becomes the last row shown.
    if (row >= topRow_ + RowsInView()) ScrollToRow(row - RowsInView() + 1);
    UpdateScrollbars();
}

void CCherryTree::ScrollToRow(int row) {
    // The last page stays full: 50 rows with 10 in view stop at 40, and a list shorter than the
    // view stays at 0.
    const int last = std::max(0, static_cast<int>(Visible().size()) - RowsInView());
    const int wanted = std::clamp(row, 0, last);
    if (wanted == topRow_) return;
    topRow_ = wanted;
    UpdateScrollbars();
    Refresh();
}

void CCherryTree::ScrollHorizontally(int delta) {
    const int limit = std::max(0, widest_ - GetClientSize().GetWidth());
    const int wanted = std::clamp(scrollX_ + delta, 0, limit);
    if (wanted == scrollX_) return;
    // The step after clamping is what moves the parts: with a limit of 200, going from 198 by 5
    // moves 2.
    const int moved = wanted - scrollX_;
    scrollX_ = wanted;
    // The stored part rectangles shift along with the view, so HitTest and the band are right even
    // before the next paint.
    for (auto& [handle, node] : nodes_) {
        for (wxRect* r : {&node.position.label, &node.position.button, &node.position.leftPictures,
                          &node.position.rightPictures}) {
            r->x -= moved;
        }
    }
    UpdateScrollbars();
    Refresh();
}

void CCherryTree::UpdateScrollbars() {
    const int rows = static_cast<int>(Visible().size());
    SetScrollbar(wxVERTICAL, topRow_, RowsInView(), rows);
    const int width = GetClientSize().GetWidth();
    horizontalShown_ = widest_ > width;
    // When the widest row fits, the range is 0 and there is nothing to scroll.
    SetScrollbar(wxHORIZONTAL, scrollX_, width, horizontalShown_ ? widest_ : 0);
}

void CCherryTree::UpdateHorizontalExtent() {
    int widest = 0;
    for (HTREEITEM item : Visible()) {
        wxRect row;
        if (GetItemPartRect(item, row, false))
            widest = std::max(widest, Find(item)->position.rightEnd);
    }
    // The extent just grows here. Rows out of view are not measured, so shrinking to the current
    // result would make the range jump while scrolling.
    if (widest <= widest_) return;
    widest_ = widest;
    UpdateScrollbars();
}

}  // namespace MFC_Controls
