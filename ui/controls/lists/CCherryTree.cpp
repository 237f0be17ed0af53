/*
 * Keeps the tree's items and their states, and tells the parent window about changes. Items live
 * in a map from handle to node, linked by handles; a walk over the expanded nodes gives a cached
 * list of visible rows, on which navigation and range selection rest. Inserting, deleting and
 * expanding end in ItemsChanged, which drops that cache and asks for a repaint. With multiple
 * selection, SetItemSelectState asks the parent before a selection change and informs it
 * afterwards, while SelectItem and SetItemState change states without such notices.
 */
#include "ui/controls/lists/CCherryTree.h"

#include <wx/settings.h>

#include <algorithm>

namespace MFC_Controls {

wxDEFINE_EVENT(TVN_SELCHANGING, TreeNotifyEvent);
wxDEFINE_EVENT(TVN_SELCHANGED, TreeNotifyEvent);
wxDEFINE_EVENT(TVN_BEGINDRAG, TreeNotifyEvent);
wxDEFINE_EVENT(TVN_BEGINRDRAG, TreeNotifyEvent);
wxDEFINE_EVENT(TVN_ITEMEXPANDING, TreeNotifyEvent);
wxDEFINE_EVENT(NM_CLICK, TreeNotifyEvent);
wxDEFINE_EVENT(NM_RCLICK, TreeNotifyEvent);

CCherryTree::CCherryTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size,
                wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS | wxVSCROLL | wxHSCROLL),
      bandTimer_(this) {
    // OnPaint fills the whole client area through the back buffer, so the separate background
    // erase is switched off; with it the control would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Sets the row height as well as the fonts, so it comes before anything that counts rows.
    SetTreeFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    Bind(wxEVT_PAINT, &CCherryTree::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CCherryTree::OnButtonDown, this);
    Bind(wxEVT_RIGHT_DOWN, &CCherryTree::OnButtonDown, this);
    Bind(wxEVT_LEFT_UP, &CCherryTree::OnButtonUp, this);
    Bind(wxEVT_RIGHT_UP, &CCherryTree::OnButtonUp, this);
    Bind(wxEVT_MOTION, &CCherryTree::OnMotion, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CCherryTree::OnCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &CCherryTree::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &CCherryTree::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CCherryTree::OnFocus, this);
    Bind(wxEVT_SCROLLWIN_TOP, &CCherryTree::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_BOTTOM, &CCherryTree::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_LINEUP, &CCherryTree::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_LINEDOWN, &CCherryTree::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_PAGEUP, &CCherryTree::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CCherryTree::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CCherryTree::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &CCherryTree::OnScroll, this);
    Bind(wxEVT_MOUSEWHEEL, &CCherryTree::OnWheel, this);
    Bind(wxEVT_TIMER, &CCherryTree::OnBandTimer, this);
    Bind(wxEVT_SIZE, &CCherryTree::OnSize, this);
    UpdateScrollbars();
}

// A timer event must not reach a control that is being taken apart.
CCherryTree::~CCherryTree() { bandTimer_.Stop(); }

// ---- items ----

CCherryTree::Node* CCherryTree::Find(HTREEITEM item) {
    // The pointer stays good while other items are added or removed, because the map never moves
    // its nodes; it dies only with its own item.
    const auto found = nodes_.find(item);
    return found == nodes_.end() ? nullptr : &found->second;
}

const CCherryTree::Node* CCherryTree::Find(HTREEITEM item) const {
    const auto found = nodes_.find(item);
    return found == nodes_.end() ? nullptr : &found->second;
}

bool CCherryTree::ItemExists(HTREEITEM item) const { return Find(item) != nullptr; }

// Adds an item behind the sibling given as after and returns its handle, or 0 when the parent does
// not exist. Handles count up from 1 and are not reused after a deletion.
HTREEITEM CCherryTree::InsertItem(const std::string& text, HTREEITEM parent, HTREEITEM after) {
    std::vector<HTREEITEM>* siblings = &roots_;
    if (parent != TVI_ROOT) {
        Node* owner = Find(parent);
        if (!owner) return 0;
        siblings = &owner->children;
    }
    const HTREEITEM handle = nextHandle_++;
    // Adding to the map may rehash it, but siblings still points into the parent's node, which
    // stays where it is.
    Node& node = nodes_[handle];
    node.text = text.substr(0, 255);
    // Top-level items store 0 as their parent, not TVI_ROOT, so climbing loops can stop at 0.
    node.parent = parent == TVI_ROOT ? 0 : parent;
    // With children 3 and 5, inserting 6 after 3 gives 3, 6, 5. A handle that is not among the
    // siblings, TVI_LAST included, appends.
    const auto at = std::find(siblings->begin(), siblings->end(), after);
    siblings->insert(at == siblings->end() ? siblings->end() : at + 1, handle);
    ItemsChanged();
    return handle;
}

std::string CCherryTree::GetItemText(HTREEITEM item) const {
    const Node* node = Find(item);
    return node ? node->text : std::string();
}

bool CCherryTree::SetItemData(HTREEITEM item, std::intptr_t value) {
    Node* node = Find(item);
    if (!node) return false;
    node->data = value;
    return true;
}

std::intptr_t CCherryTree::GetItemData(HTREEITEM item) const {
    const Node* node = Find(item);
    return node ? node->data : 0;
}

bool CCherryTree::SetItemImage(HTREEITEM item, int image, int selectedImage) {
    Node* node = Find(item);
    if (!node) return false;
    node->image = image;
    node->selectedImage = selectedImage;
    return true;
}

bool CCherryTree::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
    const Node* node = Find(item);
    if (!node) return false;
    image = node->image;
    selectedImage = node->selectedImage;
    return true;
}

HTREEITEM CCherryTree::GetRootItem() const { return roots_.empty() ? 0 : roots_.front(); }

HTREEITEM CCherryTree::GetParentItem(HTREEITEM item) const {
    const Node* node = Find(item);
    return node ? node->parent : 0;
}

HTREEITEM CCherryTree::GetChildItem(HTREEITEM item) const {
    if (item == TVI_ROOT) return GetRootItem();
    const Node* node = Find(item);
    return node && !node->children.empty() ? node->children.front() : 0;
}

HTREEITEM CCherryTree::GetNextSiblingItem(HTREEITEM item) const {
    const Node* node = Find(item);
    if (!node) return 0;
    const std::vector<HTREEITEM>& siblings = node->parent ? Find(node->parent)->children : roots_;
    // An item is always in its parent's list, or in roots_ when it has no parent, so the search
    // succeeds and at + 1 is valid.
    const auto at = std::find(siblings.begin(), siblings.end(), item);
    return at + 1 == siblings.end() ? 0 : *(at + 1);
}

bool CCherryTree::ItemHasChildren(HTREEITEM item) const {
    const Node* node = Find(item);
    return node && !node->children.empty();
}

// Lists the rows from top to bottom as if nothing were scrolled away, rebuilding only after
// ItemsChanged. The reference shows later rebuilds too, so a loop that may trigger one needs a
// copy.
const std::vector<HTREEITEM>& CCherryTree::Visible() const {
    if (!visibleDirty_) return visible_;
    visible_.clear();
    // Children are pushed in reverse so that the first one is popped first. With roots 1 and 4,
    // and 1 expanded over 2 and 3, the stack goes from 4, 1 to 4, 3, 2 and the rows come out as 1,
    // 2, 3, 4.
    std::vector<HTREEITEM> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        const HTREEITEM item = stack.back();
        stack.pop_back();
        visible_.push_back(item);
        const Node& node = *Find(item);
        if (node.state & TVIS_EXPANDED)
            stack.insert(stack.end(), node.children.rbegin(), node.children.rend());
    }
    visibleDirty_ = false;
    return visible_;
}

// The row counts from the top of the whole list, not of the window; -1 means unknown or inside a
// collapsed branch. The search is linear.
int CCherryTree::RowOf(HTREEITEM item) const {
    const std::vector<HTREEITEM>& rows = Visible();
    const auto at = std::find(rows.begin(), rows.end(), item);
    return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
}

HTREEITEM CCherryTree::GetNextVisibleItem(HTREEITEM item) const {
    const int row = RowOf(item);
    const std::vector<HTREEITEM>& rows = Visible();
    return row < 0 || row + 1 >= static_cast<int>(rows.size())
               ? 0
               : rows[static_cast<std::size_t>(row + 1)];
}

HTREEITEM CCherryTree::GetPrevVisibleItem(HTREEITEM item) const {
    const int row = RowOf(item);
    return row <= 0 ? 0 : Visible()[static_cast<std::size_t>(row - 1)];
}

HTREEITEM CCherryTree::GetFirstVisibleItem() const {
    const std::vector<HTREEITEM>& rows = Visible();
    return topRow_ < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(topRow_)] : 0;
}

int CCherryTree::RowsInView() const {
    // Counts whole rows only: 100 pixels at a height of 18 give 5. The minimum of 1 covers a
    // window lower than one row.
    return std::max(1, GetClientSize().GetHeight() / itemHeight_);
}

void CCherryTree::ItemsChanged() {
    // The cache is marked stale first, so that whatever reads the rows from here on gets the new
    // ones.
    visibleDirty_ = true;
    UpdateScrollbars();
    Refresh();
}

// Returns false only for an unknown item; one already in the wanted state succeeds without an
// event or a repaint.
bool CCherryTree::Expand(HTREEITEM item, enum Expand action) {
    Node* node = Find(item);
    if (!node) return false;
    const bool expanded = node->state & TVIS_EXPANDED;
    const bool expand = action == Expand::kExpand || (action == Expand::kToggle && !expanded);
    if (expand == expanded) return true;
    TreeNotifyEvent expanding(TVN_ITEMEXPANDING, GetId());
    expanding.item = item;
    expanding.collapsing = !expand;
    expanding.SetEventObject(this);
    // Sent before the state changes, so a handler still finds the old one. The outcome is not
    // looked at, so a handler cannot stop the change.
    GetParent()->GetEventHandler()->SafelyProcessEvent(expanding);
    if (!expand) CollapseSelection(item);
    node->state = expand ? node->state | TVIS_EXPANDED : node->state & ~TVIS_EXPANDED;
    ItemsChanged();
    return true;
}

// Takes the selection out of a branch about to be hidden. With single selection the caret moves up
// to the collapsing item if it lies anywhere below it; with multiple selection the shown
// descendants are deselected one by one.
void CCherryTree::CollapseSelection(HTREEITEM item) {
    if (!multiSelect) {
        for (HTREEITEM up = caret_; up; up = GetParentItem(up)) {
            if (GetParentItem(up) == item) {
                SelectItem(item);
                return;
            }
        }
        return;
    }
    const bool itemSelected = GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED;
    bool caretHidden = false;
    std::vector<HTREEITEM> stack = Find(item)->children;
    while (!stack.empty()) {
        const HTREEITEM child = stack.back();
        stack.pop_back();
        caretHidden = caretHidden || child == caret_;
        // Goes through the notifying path, so the parent hears of each deselection and may veto
        // it, which leaves that child selected.
        if (GetItemState(child, TVIS_SELECTED)) SetItemSelectState(child, 0, TVIS_SELECTED);
        const Node& node = *Find(child);
        if (node.state & TVIS_EXPANDED)
            stack.insert(stack.end(), node.children.begin(), node.children.end());
    }
    if (caretHidden && !itemSelected) caret_ = 0;
}

// In single selection the caret and the selected state move together, so the old item is cleared
// first; passing 0 leaves nothing selected. In multiple selection only the caret moves.
bool CCherryTree::SelectItem(HTREEITEM item) {
    if (item && !Find(item)) return false;
    if (!multiSelect) {
        if (caret_ && caret_ != item) {
            if (Node* old = Find(caret_)) old->state &= ~TVIS_SELECTED;
            InvalidateLabel(caret_);
        }
        if (item) Find(item)->state |= TVIS_SELECTED;
    }
    caret_ = item;
    if (item) EnsureVisible(item);
    Refresh();
    return true;
}

// Removes the item after its descendants. It leaves the row cache stale, so the caller must finish
// with ItemsChanged.
void CCherryTree::DeleteSubtree(HTREEITEM item) {
    Node* node = Find(item);
    if (!node) return;
    while (!node->children.empty()) {
        // Each call takes the child out of this list, which is what ends the loop.
        DeleteSubtree(node->children.front());
        node = Find(item);
    }
    std::vector<HTREEITEM>& siblings = node->parent ? Find(node->parent)->children : roots_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    // Handles kept outside the map are cleared too, or they would go on naming an item that is
    // gone.
    for (HTREEITEM* held : {&caret_, &anchor_, &hot_, &pressItem_}) {
        if (*held == item) *held = 0;
    }
    bandInitial_.erase(std::remove(bandInitial_.begin(), bandInitial_.end(), item),
                       bandInitial_.end());
    nodes_.erase(item);
}

bool CCherryTree::DeleteItem(HTREEITEM item) {
    bool deleted = true;
    if (item == TVI_ROOT) {
        while (!roots_.empty()) DeleteSubtree(roots_.front());
    } else {
        deleted = ItemExists(item);
        DeleteSubtree(item);
    }
    // The widest item may have been deleted, so the width is measured afresh from the next rows
    // drawn.
    widest_ = 0;
    // Keeps the top row below the item count: with 5 items left, a top row of 8 becomes 4, and an
    // empty tree gives 0.
    topRow_ = std::min(topRow_, std::max(0, static_cast<int>(nodes_.size()) - 1));
    ItemsChanged();
    return deleted;
}

// ---- states ----

unsigned CCherryTree::GetItemState(HTREEITEM item, unsigned mask) const {
    const Node* node = Find(item);
    if (!node) return 0;
    // The caret is not kept per item: its bit is masked out of the stored state and derived from
    // caret_ instead.
    unsigned state = node->state & mask & ~TVIS_CARET;
    if ((mask & TVIS_CARET) && item == caret_) state |= TVIS_CARET;
    return state;
}

bool CCherryTree::SetItemState(HTREEITEM item, unsigned state, unsigned mask) {
    Node* node = Find(item);
    if (!node) return false;
    const bool expandedBefore = node->state & TVIS_EXPANDED;
    // Only bits in the mask change: a state of 0x22 with state 0 and mask 0x2 becomes 0x20.
    node->state = (node->state & ~mask) | (state & mask);
    // Changing the expanded bit alters the list of rows; for other bits repainting the label is
    // enough.
    if (expandedBefore != bool(node->state & TVIS_EXPANDED)) ItemsChanged();
    InvalidateLabel(item);
    return true;
}

// Runs the parent's handlers before returning, so they may call back into the tree. The result is
// false only when a handler vetoed the event.
bool CCherryTree::Notify(wxEventType type, HTREEITEM item, bool selecting) {
    TreeNotifyEvent event(type, GetId());
    event.SetEventObject(this);
    event.item = item;
    event.itemData = GetItemData(item);
    event.selecting = selecting;
    event.dragPoint = pressPoint_;
    GetParent()->GetEventHandler()->SafelyProcessEvent(event);
    return event.IsAllowed();
}

// With single selection this sends no notice. With multiple selection the caret moves first and
// stays moved even if the selection is then vetoed.
bool CCherryTree::SetItemSelectState(HTREEITEM item, unsigned state, unsigned mask) {
    if (!Find(item)) return false;
    if (!multiSelect) {
        if (mask & TVIS_CARET) SelectItem(state & TVIS_CARET ? item : 0);
        return SetItemState(item, state & ~TVIS_CARET, mask & ~TVIS_CARET);
    }
    unsigned workState = state & ~TVIS_CARET;
    unsigned workMask = mask & ~TVIS_CARET;
    if ((mask & TVIS_CARET) && (state & TVIS_CARET)) {
        caret_ = item;
        Refresh();
    } else if ((mask & TVIS_CARET) && item == caret_) {
        caret_ = 0;
        Refresh();
    }
    if (workMask & TVIS_SELECTED) {
        const bool selecting = workState & TVIS_SELECTED;
        // A veto also drops the remaining bits of the request. The notices go out even if the item
        // already has the wanted state, so callers that want silence check first.
        if (!Notify(TVN_SELCHANGING, item, selecting)) return false;
        SetItemState(item, workState, TVIS_SELECTED);
        Notify(TVN_SELCHANGED, item, selecting);
        workMask &= ~TVIS_SELECTED;
        workState &= ~TVIS_SELECTED;
    }
    return workMask == 0 || SetItemState(item, workState, workMask);
}

std::vector<HTREEITEM> CCherryTree::GetSelectedItems() const {
    std::vector<HTREEITEM> selected;
    // Only visible rows are looked at, so the result is in display order and leaves out selected
    // items inside collapsed branches.
    for (HTREEITEM item : Visible()) {
        if (Find(item)->state & TVIS_SELECTED) selected.push_back(item);
    }
    return selected;
}

void CCherryTree::SelectAll(bool select, HTREEITEM except) {
    // A copy, because the notices sent below run parent code that may cause the row list to be
    // rebuilt.
    const std::vector<HTREEITEM> rows = Visible();
    for (HTREEITEM item : rows) {
        if (item == except || bool(Find(item)->state & TVIS_SELECTED) == select) continue;
        SetItemSelectState(item, select ? TVIS_SELECTED : 0, TVIS_SELECTED);
    }
}

// Selects the rows from one end to the other, in whichever order the ends lie. Both should be
// visible: if just one is, the range runs from it to the last row.
void CCherryTree::SelectRange(HTREEITEM anchor, HTREEITEM item, bool clearOthers) {
    const std::vector<HTREEITEM> rows = Visible();
    bool within = false;
    bool done = false;
    for (HTREEITEM row : rows) {
        const bool isEnd = row == anchor || row == item;
        // Taken before within changes, so the closing end still counts. For rows 1 to 4 with
        // anchor 3 and item 2, row 2 opens the range, row 3 closes it and both are selected; 1 and
        // 4 are deselected if clearOthers is set.
        bool inRange = within;
        if (!within && !done && isEnd) {
            inRange = true;
            within = anchor != item;
            done = anchor == item;
        } else if (within && isEnd) {
            within = false;
            done = true;
        }
        const bool selected = Find(row)->state & TVIS_SELECTED;
        if (inRange && !selected) SetItemSelectState(row, TVIS_SELECTED, TVIS_SELECTED);
        if (!inRange && selected && clearOthers) SetItemSelectState(row, 0, TVIS_SELECTED);
    }
}

}  // namespace MFC_Controls
