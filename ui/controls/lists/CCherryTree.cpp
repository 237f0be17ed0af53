#include "ui/controls/lists/CCherryTree.h"

#include <wx/settings.h>

#include <algorithm>

#include "ui/controls/skin/SkinDrawing.h"

namespace MFC_Controls {

wxDEFINE_EVENT(TVN_SELCHANGING, TreeNotifyEvent);
wxDEFINE_EVENT(TVN_SELCHANGED, TreeNotifyEvent);
wxDEFINE_EVENT(TVN_BEGINDRAG, TreeNotifyEvent);
wxDEFINE_EVENT(TVN_BEGINRDRAG, TreeNotifyEvent);
wxDEFINE_EVENT(TVN_ITEMEXPANDING, TreeNotifyEvent);
wxDEFINE_EVENT(NM_CLICK, TreeNotifyEvent);
wxDEFINE_EVENT(NM_RCLICK, TreeNotifyEvent);

namespace {

constexpr int kLineStep = 5;
constexpr int kPageStep = 225;
constexpr int kBandTimerMs = 75;
constexpr int kPlacePictureIdMask = 0x0FFFFFFF;

wxColour Or(const wxColour& colour, const wxColour& fallback) {
    return colour.IsOk() ? colour : fallback;
}

gdi::RectL ToRectL(const wxRect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

// Strictly between the rectangle's left and right edges.
bool InsideX(const wxRect& r, int x) { return r.width > 0 && x > r.x && x < r.x + r.width; }

}  // namespace

CCherryTree::CCherryTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size,
                wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS | wxVSCROLL | wxHSCROLL),
      bandTimer_(this) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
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

CCherryTree::~CCherryTree() { bandTimer_.Stop(); }

// ---- items ----

CCherryTree::Node* CCherryTree::Find(HTREEITEM item) {
    const auto found = nodes_.find(item);
    return found == nodes_.end() ? nullptr : &found->second;
}

const CCherryTree::Node* CCherryTree::Find(HTREEITEM item) const {
    const auto found = nodes_.find(item);
    return found == nodes_.end() ? nullptr : &found->second;
}

bool CCherryTree::ItemExists(HTREEITEM item) const { return Find(item) != nullptr; }

HTREEITEM CCherryTree::InsertItem(const std::string& text, HTREEITEM parent, HTREEITEM after) {
    std::vector<HTREEITEM>* siblings = &roots_;
    if (parent != TVI_ROOT) {
        Node* owner = Find(parent);
        if (!owner) return 0;
        siblings = &owner->children;
    }
    const HTREEITEM handle = nextHandle_++;
    Node& node = nodes_[handle];
    node.text = text.substr(0, 255);
    node.parent = parent == TVI_ROOT ? 0 : parent;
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
    const auto at = std::find(siblings.begin(), siblings.end(), item);
    return at + 1 == siblings.end() ? 0 : *(at + 1);
}

bool CCherryTree::ItemHasChildren(HTREEITEM item) const {
    const Node* node = Find(item);
    return node && !node->children.empty();
}

const std::vector<HTREEITEM>& CCherryTree::Visible() const {
    if (!visibleDirty_) return visible_;
    visible_.clear();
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
    return std::max(1, GetClientSize().GetHeight() / itemHeight_);
}

void CCherryTree::ItemsChanged() {
    visibleDirty_ = true;
    UpdateScrollbars();
    Refresh();
}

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
    GetParent()->GetEventHandler()->SafelyProcessEvent(expanding);
    if (!expand) CollapseSelection(item);
    node->state = expand ? node->state | TVIS_EXPANDED : node->state & ~TVIS_EXPANDED;
    ItemsChanged();
    return true;
}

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
        if (GetItemState(child, TVIS_SELECTED)) SetItemSelectState(child, 0, TVIS_SELECTED);
        const Node& node = *Find(child);
        if (node.state & TVIS_EXPANDED)
            stack.insert(stack.end(), node.children.begin(), node.children.end());
    }
    if (caretHidden && !itemSelected) caret_ = 0;
}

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

void CCherryTree::DeleteSubtree(HTREEITEM item) {
    Node* node = Find(item);
    if (!node) return;
    while (!node->children.empty()) {
        DeleteSubtree(node->children.front());
        node = Find(item);
    }
    std::vector<HTREEITEM>& siblings = node->parent ? Find(node->parent)->children : roots_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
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
    widest_ = 0;
    topRow_ = std::min(topRow_, std::max(0, static_cast<int>(nodes_.size()) - 1));
    ItemsChanged();
    return deleted;
}

// ---- appearance ----

bool CCherryTree::SetTreeFont(const wxFont& font) {
    if (!font.IsOk()) return false;
    const int height = font.GetPixelSize().GetHeight();
    const std::string face = font.GetFaceName().utf8_string();
    const bool ownItalic = font.GetStyle() == wxFONTSTYLE_ITALIC;
    const int ownWeight = font.GetWeight() >= wxFONTWEIGHT_BOLD ? gdi::kFwBold : gdi::kFwNormal;
    constexpr int kHeavy = 900;
    struct Variant {
        int weight;
        bool italic;
    };
    const std::array<Variant, kFontCount> variants = {{{ownWeight, ownItalic},
                                                       {ownWeight, false},
                                                       {kHeavy, false},
                                                       {ownWeight, true},
                                                       {kHeavy, true},
                                                       {kHeavy, false},
                                                       {ownWeight, true},
                                                       {kHeavy, true}}};
    std::array<std::unique_ptr<gdi::Font>, kFontCount> made;
    for (std::size_t i = 0; i < made.size(); ++i) {
        made[i] =
            gdi::Font::Create(height > 0 ? -height : 0, variants[i].weight, variants[i].italic,
                              gdi::kOutDefaultPrecis, gdi::kDefaultQuality, face);
        if (!made[i]) {
            for (auto& font : fonts_) font.reset();
            return false;
        }
    }
    fonts_ = std::move(made);
    BackBuffer scratch;
    std::unique_ptr<gdi::DeviceContext> dc = scratch.Begin(wxSize(1, 1));
    dc->SelectFont(fonts_[kPlain].get());
    gdi::SizeL size;
    dc->GetTextExtentPoint32("ABCDEFGabcdefg", &size);
    itemHeight_ = std::max(1, static_cast<int>(size.cy) + 2);
    UpdateScrollbars();
    Refresh();
    return true;
}

bool CCherryTree::SetExpanderBitmaps(const wxBitmap& collapsed, const wxBitmap& expanded,
                                     const wxBitmap& leaf) {
    collapsedPicture_ = SkinBitmap(collapsed);
    expandedPicture_ = SkinBitmap(expanded);
    leafPicture_ = SkinBitmap(leaf);
    return true;
}

void CCherryTree::SetSelectionColors(const wxColour& focused, const wxColour& unfocused) {
    selectedFocused_ = focused;
    selectedUnfocused_ = unfocused;
    Refresh();
}

void CCherryTree::SetSelectionTextColors(const wxColour& focused, const wxColour& unfocused) {
    selectedTextFocused_ = focused;
    selectedTextUnfocused_ = unfocused;
    Refresh();
}

void CCherryTree::SetBkColor(const wxColour& colour) {
    background_ = colour;
    Refresh();
}

wxColour CCherryTree::Background() const {
    return Or(background_, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
}

TreeItemData* CCherryTree::LookOf(HTREEITEM item) {
    Node* node = Find(item);
    if (!node) return nullptr;
    if (!node->look) node->look = std::make_unique<TreeItemData>();
    return node->look.get();
}

const TreeItemData* CCherryTree::GetItemAppearance(HTREEITEM item) const {
    const Node* node = Find(item);
    return node ? node->look.get() : nullptr;
}

void CCherryTree::InvalidateLabel(HTREEITEM item) {
    wxRect label;
    if (GetItemPartRect(item, label, true)) RefreshRect(label);
}

bool CCherryTree::SetItemHotTrack(HTREEITEM item, bool on) {
    TreeItemData* look = LookOf(item);
    if (!look) return false;
    look->hotTrack = on;
    InvalidateLabel(item);
    return true;
}

bool CCherryTree::SetItemTextColor(HTREEITEM item, const wxColour& colour) {
    TreeItemData* look = LookOf(item);
    if (!look) return false;
    look->textColor = colour;
    InvalidateLabel(item);
    return true;
}

bool CCherryTree::SetItemBkColor(HTREEITEM item, const wxColour& colour) {
    TreeItemData* look = LookOf(item);
    if (!look) return false;
    look->backgroundColor = colour;
    InvalidateLabel(item);
    return true;
}

bool CCherryTree::SetItemFontStyle(HTREEITEM item, bool bold, bool italic) {
    TreeItemData* look = LookOf(item);
    if (!look) return false;
    look->bold = bold;
    look->italic = italic;
    InvalidateLabel(item);
    return true;
}

bool CCherryTree::SetItemIndent(HTREEITEM item, int pixels, bool applyToChildren) {
    if (item != TVI_ROOT) {
        TreeItemData* look = LookOf(item);
        if (!look) return false;
        look->indent = pixels;
        InvalidateLabel(item);
    }
    if (!applyToChildren) return true;
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) {
        SetItemIndent(child, pixels, true);
    }
    Refresh();
    return true;
}

int CCherryTree::AddItemBitmap(HTREEITEM item, const wxBitmap& bitmap, int place) {
    TreeItemData* look = LookOf(item);
    if (!look) return 0;
    const bool right = place == kRightFirst || place == kRightLast;
    auto picture = std::make_unique<TreeItemBitmap>(look->nextPictureId++, bitmap);
    const int id = picture->GetId();
    InvalidateLabel(item);
    if (place >= 0 && place <= kPlacePictureIdMask) {
        for (auto* pictures : {&look->leftPictures, &look->rightPictures}) {
            for (auto& held : *pictures) {
                if (held->GetId() != place) continue;
                held = std::move(picture);
                return id;
            }
        }
        return 0;
    }
    auto& pictures = right ? look->rightPictures : look->leftPictures;
    if (place == kLeftLast || place == kRightLast) {
        pictures.push_back(std::move(picture));
    } else {
        pictures.push_front(std::move(picture));
    }
    return id;
}

// ---- states ----

unsigned CCherryTree::GetItemState(HTREEITEM item, unsigned mask) const {
    const Node* node = Find(item);
    if (!node) return 0;
    unsigned state = node->state & mask & ~TVIS_CARET;
    if ((mask & TVIS_CARET) && item == caret_) state |= TVIS_CARET;
    return state;
}

bool CCherryTree::SetItemState(HTREEITEM item, unsigned state, unsigned mask) {
    Node* node = Find(item);
    if (!node) return false;
    const bool expandedBefore = node->state & TVIS_EXPANDED;
    node->state = (node->state & ~mask) | (state & mask);
    if (expandedBefore != bool(node->state & TVIS_EXPANDED)) ItemsChanged();
    InvalidateLabel(item);
    return true;
}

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
    for (HTREEITEM item : Visible()) {
        if (Find(item)->state & TVIS_SELECTED) selected.push_back(item);
    }
    return selected;
}

void CCherryTree::SelectAll(bool select, HTREEITEM except) {
    const std::vector<HTREEITEM> rows = Visible();
    for (HTREEITEM item : rows) {
        if (item == except || bool(Find(item)->state & TVIS_SELECTED) == select) continue;
        SetItemSelectState(item, select ? TVIS_SELECTED : 0, TVIS_SELECTED);
    }
}

void CCherryTree::SelectRange(HTREEITEM anchor, HTREEITEM item, bool clearOthers) {
    const std::vector<HTREEITEM> rows = Visible();
    bool within = false;
    bool done = false;
    for (HTREEITEM row : rows) {
        const bool isEnd = row == anchor || row == item;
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

// ---- geometry ----

bool CCherryTree::GetItemRect(HTREEITEM item, wxRect& rect) const {
    const int row = RowOf(item);
    if (row < 0) return false;
    rect = wxRect(0, (row - topRow_) * itemHeight_, GetClientSize().GetWidth(), itemHeight_);
    return true;
}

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

HTREEITEM CCherryTree::HitTest(const wxPoint& point, unsigned* flags) const {
    unsigned result = TVHT_NOWHERE;
    const wxSize client = GetClientSize();
    if (point.x < 0) result |= TVHT_TOLEFT;
    if (point.y < 0) result |= TVHT_ABOVE;
    if (point.x >= client.GetWidth()) result |= TVHT_TORIGHT;
    if (point.y >= client.GetHeight()) result |= TVHT_BELOW;
    if (flags) *flags = result;
    if (result != TVHT_NOWHERE) return 0;
    const int row = topRow_ + point.y / itemHeight_;
    const std::vector<HTREEITEM>& rows = Visible();
    if (row >= static_cast<int>(rows.size())) return 0;
    const HTREEITEM item = rows[static_cast<std::size_t>(row)];
    const Node& node = *Find(item);
    if (!node.hasPosition || !flags) return item;
    const TreeItemPositionInfo& at = node.position;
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
            node->state |= TVIS_EXPANDED;
            expanded = true;
        }
    }
    // Rows opened under the expanded parents move the rows below them.
    if (expanded) ItemsChanged();
    const int row = RowOf(item);
    if (row < topRow_) ScrollToRow(row);
    if (row >= topRow_ + RowsInView()) ScrollToRow(row - RowsInView() + 1);
    UpdateScrollbars();
}

void CCherryTree::ScrollToRow(int row) {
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
    const int moved = wanted - scrollX_;
    scrollX_ = wanted;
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
    SetScrollbar(wxHORIZONTAL, scrollX_, width, horizontalShown_ ? widest_ : 0);
}

void CCherryTree::UpdateHorizontalExtent() {
    int widest = 0;
    for (HTREEITEM item : Visible()) {
        wxRect row;
        if (GetItemPartRect(item, row, false))
            widest = std::max(widest, Find(item)->position.rightEnd);
    }
    if (widest <= widest_) return;
    widest_ = widest;
    UpdateScrollbars();
}

// ---- painting ----

void CCherryTree::OnPaint(wxPaintEvent&) {
    const wxSize client = GetClientSize();
    {
        std::unique_ptr<gdi::DeviceContext> dc = buffer_.Begin(client);
        SkinDrawing::Fill(*dc, {0, 0, client.GetWidth(), client.GetHeight()}, Background());
        const std::vector<HTREEITEM>& rows = Visible();
        const int last =
            std::min(static_cast<int>(rows.size()), topRow_ + client.GetHeight() / itemHeight_ + 1);
        rowsDrawn_ = 0;
        for (int row = topRow_; row < last; ++row) {
            const wxRect rect(0, (row - topRow_) * itemHeight_, client.GetWidth(), itemHeight_);
            DrawRow(*dc, rows[static_cast<std::size_t>(row)], rect);
            ++rowsDrawn_;
        }
        if (bandShown_) DrawBand(*dc);
        DrawOverlay(*dc);
    }
    buffer_.Present(*this);
    UpdateHorizontalExtent();
}

gdi::Font* CCherryTree::GetPlainFont() const { return fonts_[kPlain].get(); }

void CCherryTree::DrawRow(gdi::DeviceContext& dc, HTREEITEM item, const wxRect& row) {
    Node& node = *Find(item);
    const TreeItemData* look = node.look.get();
    TreeItemPositionInfo& at = node.position;
    node.hasPosition = true;
    const bool bold = (look && look->bold) || (node.state & TVIS_BOLD);
    const bool italic = look && look->italic;
    const Font itemFont = italic ? (bold ? kBoldItalic : kItalic) : (bold ? kBold : kPlain);
    const Font hotFont = italic ? (bold ? kBoldItalicUnderline : kItalicUnderline)
                                : (bold ? kBoldUnderline : kUnderline);
    const bool focus = HasFocus();
    int x = -scrollX_;
    for (HTREEITEM up = item; up; up = Find(up)->parent) {
        const TreeItemData* upLook = Find(up)->look.get();
        x += upLook ? upLook->indent : defaultIndent_;
    }
    const int top = row.y;
    const int bottom = row.GetBottom() + 1;
    const SkinBitmap& expander = node.children.empty()          ? leafPicture_
                                 : (node.state & TVIS_EXPANDED) ? expandedPicture_
                                                                : collapsedPicture_;
    if (expander.IsOk()) {
        const int ex = x - pictureGap_;
        const int ey = top + (bottom - expander.GetHeight() - top) / 2;
        expander.Draw(dc, {ex, ey, ex + expander.GetWidth(), ey + expander.GetHeight()},
                      DrawMode::kPlain);
        const int right = row.GetRight() + 1 - pictureGap_ - expander.GetWidth();
        at.button = wxRect(ex, top, std::max(0, right - ex), itemHeight_);
        x += expander.GetWidth();
    }
    const bool selectedLook = (node.state & TVIS_SELECTED) && (!look || look->hotTrack);
    wxColour background = look ? look->backgroundColor : Background();
    if (selectedLook) {
        background = focus
                         ? Or(selectedFocused_, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT))
                         : Or(selectedUnfocused_,
                              wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTIONTEXT));
    }
    const auto drawPictures = [&](const auto& pictures, wxRect& area) {
        area = wxRect();
        for (const auto& picture : pictures) {
            const wxSize size = picture->GetSize();
            const int py = top + (bottom - size.GetHeight() - top) / 2;
            picture->Draw(dc, x, py, Background());
            const wxRect placed(x, top, size.GetWidth(), size.GetHeight());
            area = area.IsEmpty() ? placed : area.Union(placed);
            x += size.GetWidth() + pictureGap_;
        }
    };
    if (look) {
        drawPictures(look->leftPictures, at.leftPictures);
    } else {
        at.leftPictures = wxRect();
    }
    Font font = itemFont;
    wxColour text = look ? Or(look->textColor, *wxBLACK) : *wxBLACK;
    bool underline = false;
    if (selectedLook) {
        text = focus ? Or(selectedTextFocused_, *wxWHITE) : Or(selectedTextUnfocused_, *wxBLACK);
    } else if (look && look->hotTrack && item == hot_) {
        font = hotFont;
        text = Or(hotText_, wxSystemSettings::GetColour(wxSYS_COLOUR_HOTLIGHT));
        underline = true;
    }
    dc.SelectFont(fonts_[font].get());
    gdi::SizeL size;
    const std::string label = LabelText(node.text);
    dc.GetTextExtentPoint32(label, &size);
    at.label = wxRect(x, top, size.cx + 6, size.cy);
    SkinDrawing::Fill(dc, {x, top, x + size.cx + 6, bottom}, background);
    dc.SetTextColor(ToColorRef(text));
    dc.SetBkMode(gdi::kTransparent);
    dc.TextOut(x + 2, top, label);
    if (underline)
        SkinDrawing::Fill(dc, {x + 2, top + size.cy - 2, x + 2 + size.cx, top + size.cy - 1}, text);
    x += size.cx + 4 + pictureGap_;
    if (look) {
        drawPictures(look->rightPictures, at.rightPictures);
    } else {
        at.rightPictures = wxRect();
    }
    at.rightEnd = x + scrollX_;
}

std::string CCherryTree::LabelText(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            shown += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            shown += '&';
            ++i;
        }
    }
    return shown;
}

void CCherryTree::DrawBand(gdi::DeviceContext& dc) const {
    const wxPoint from(bandAnchor_.x - scrollX_, bandAnchor_.y - topRow_ * itemHeight_);
    const wxRect band = wxRect(from, bandPoint_);
    const wxColour frame = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const gdi::RectL r = ToRectL(band);
    SkinDrawing::Fill(dc, {r.left, r.top, r.right, r.top + 1}, frame);
    SkinDrawing::Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, frame);
    SkinDrawing::Fill(dc, {r.left, r.top, r.left + 1, r.bottom}, frame);
    SkinDrawing::Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, frame);
}

// ---- mouse ----

void CCherryTree::OnButtonDown(wxMouseEvent& event) {
    SetFocus();
    const bool right = event.RightDown();
    unsigned flags = 0;
    const HTREEITEM item = HitTest(event.GetPosition(), &flags);
    if (!multiSelect) {
        DefaultButtonDown(item, flags);
        if (item && flags != TVHT_ONITEMBUTTON) Notify(right ? NM_RCLICK : NM_CLICK, item);
        return;
    }
    pressRight_ = right;
    pressShift_ = event.ShiftDown();
    pressCtrl_ = event.ControlDown();
    pressPoint_ = event.GetPosition();
    if (item && flags == TVHT_ONITEMBUTTON) {
        DefaultButtonDown(item, flags);
        return;
    }
    if (!item || (flags & (TVHT_NOWHERE | TVHT_ONITEMINDENT))) {
        drag_ = Drag::kBand;
        bandShown_ = false;
        bandInitial_.clear();
        if (pressShift_ || pressCtrl_) bandInitial_ = GetSelectedItems();
        bandAnchor_ = wxPoint(pressPoint_.x + scrollX_, pressPoint_.y + topRow_ * itemHeight_);
        bandTimer_.Start(kBandTimerMs);
        if (!HasCapture()) CaptureMouse();
        return;
    }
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
    if (item == caret_ || Notify(TVN_SELCHANGING, item, true)) {
        SelectItem(item);
        Notify(TVN_SELCHANGED, item, true);
    }
}

void CCherryTree::ClickSelection(HTREEITEM item, bool right, bool shift, bool ctrl) {
    if (right) {
        if (shift) return;
        if (ctrl) {
            anchor_ = item;
            return;
        }
    } else if (shift) {
        if (!anchor_) anchor_ = caret_;
        SelectRange(anchor_ ? anchor_ : item, item, !ctrl);
        SetItemSelectState(item, TVIS_CARET, TVIS_CARET);
        return;
    }
    if (!right) anchor_ = 0;
    if (ctrl) return;
    if (!(GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED)) SelectAll(false, item);
    SetItemSelectState(item, TVIS_CARET | TVIS_SELECTED, TVIS_CARET | TVIS_SELECTED);
}

void CCherryTree::OnMotion(wxMouseEvent& event) {
    if (drag_ == Drag::kNone) {
        UpdateHot(event.GetPosition());
        return;
    }
    const wxPoint moved = event.GetPosition() - pressPoint_;
    const bool far = std::abs(moved.x) > wxSystemSettings::GetMetric(wxSYS_DRAG_X) ||
                     std::abs(moved.y) > wxSystemSettings::GetMetric(wxSYS_DRAG_Y);
    if (drag_ == Drag::kTracking && far) {
        EndTracking(true);
        return;
    }
    if (drag_ == Drag::kBand) BandTo(event.GetPosition());
}

void CCherryTree::OnButtonUp(wxMouseEvent&) {
    if (drag_ == Drag::kTracking) EndTracking(false);
    if (drag_ == Drag::kBand) EndBand(false);
}

void CCherryTree::OnCaptureLost(wxMouseCaptureLostEvent&) {
    if (drag_ == Drag::kBand) EndBand(false);
    drag_ = Drag::kNone;
}

void CCherryTree::EndTracking(bool dragged) {
    drag_ = Drag::kNone;
    if (HasCapture()) ReleaseMouse();
    const HTREEITEM item = pressItem_;
    if (!item) return;
    if (dragged) {
        SetItemSelectState(item, TVIS_CARET | TVIS_SELECTED, TVIS_CARET | TVIS_SELECTED);
        if (!disableDragDrop) Notify(pressRight_ ? TVN_BEGINRDRAG : TVN_BEGINDRAG, item);
        return;
    }
    if (!pressRight_ && !pressShift_) {
        if (pressCtrl_) {
            const bool selected = GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED;
            SetItemSelectState(item, TVIS_CARET | (selected ? 0 : TVIS_SELECTED),
                               TVIS_CARET | TVIS_SELECTED);
        } else {
            SelectAll(false, item);
            SetItemSelectState(item, TVIS_CARET | TVIS_SELECTED, TVIS_CARET | TVIS_SELECTED);
            unsigned flags = 0;
            HitTest(pressPoint_, &flags);
            if (toggleOnClick && (flags & 0x46)) Expand(item, Expand::kToggle);
        }
    }
    Notify(pressRight_ ? NM_RCLICK : NM_CLICK, item);
}

void CCherryTree::BandTo(const wxPoint& point) {
    const wxPoint moved = point - pressPoint_;
    if (!bandShown_) {
        if (std::abs(moved.x) <= wxSystemSettings::GetMetric(wxSYS_DRAG_X) &&
            std::abs(moved.y) <= wxSystemSettings::GetMetric(wxSYS_DRAG_Y)) {
            return;
        }
        if (!pressShift_ && !pressCtrl_) SelectAll(false);
        bandShown_ = true;
    }
    const wxSize client = GetClientSize();
    if (point.y < 0) ScrollToRow(topRow_ - 1);
    if (point.y >= client.GetHeight()) ScrollToRow(topRow_ + 1);
    if (point.x < 0) ScrollHorizontally(-kLineStep);
    if (point.x >= client.GetWidth()) ScrollHorizontally(kLineStep);
    bandPoint_ = point;
    UpdateBandSelection();
    Refresh();
    Update();
}

void CCherryTree::UpdateBandSelection() {
    const wxPoint from(bandAnchor_.x - scrollX_, bandAnchor_.y - topRow_ * itemHeight_);
    const wxRect band(from, bandPoint_);
    const auto initial = [this](HTREEITEM item) {
        return std::find(bandInitial_.begin(), bandInitial_.end(), item) != bandInitial_.end();
    };
    const std::vector<HTREEITEM> rows = Visible();
    for (HTREEITEM item : rows) {
        wxRect part;
        if (!GetItemPartRect(item, part, bandOnLabels)) part = wxRect();
        const bool inside = !part.IsEmpty() && part.Intersects(band);
        const bool selected = GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED;
        const bool inSet = initial(item);
        if (inside) {
            if ((selected || inSet) && inSet && pressCtrl_) {
                if (selected) SetItemSelectState(item, 0, TVIS_SELECTED);
            } else if (inSet && pressShift_) {
                bandInitial_.erase(std::find(bandInitial_.begin(), bandInitial_.end(), item));
            } else if (!selected && !inSet) {
                SetItemSelectState(item, TVIS_SELECTED, TVIS_SELECTED);
            }
            continue;
        }
        if (inSet && !selected) SetItemSelectState(item, TVIS_SELECTED, TVIS_SELECTED);
        if (!inSet && selected) SetItemSelectState(item, 0, TVIS_SELECTED);
    }
}

void CCherryTree::EndBand(bool escaped) {
    drag_ = Drag::kNone;
    bandTimer_.Stop();
    if (HasCapture()) ReleaseMouse();
    if (escaped) SelectAll(false);
    if (!bandShown_ && !pressShift_ && !pressCtrl_) SelectAll(false);
    bandShown_ = false;
    bandInitial_.clear();
    Refresh();
    Notify(pressRight_ ? NM_RCLICK : NM_CLICK, 0);
}

void CCherryTree::OnBandTimer(wxTimerEvent&) {
    if (drag_ != Drag::kBand) return;
    const wxPoint cursor = ScreenToClient(wxGetMousePosition());
    if (!wxRect(GetClientSize()).Contains(cursor)) BandTo(cursor);
}

void CCherryTree::UpdateHot(const wxPoint& point) {
    if (!trackSelect) return;
    const HTREEITEM item = HitTest(point);
    const Node* node = Find(item);
    const bool hot =
        node && (!node->children.empty() || node->parent || !node->look || node->look->hotTrack);
    const HTREEITEM wanted = hot ? item : 0;
    SetCursor(hot ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
    if (wanted == hot_) return;
    const HTREEITEM old = hot_;
    hot_ = wanted;
    InvalidateLabel(old);
    InvalidateLabel(hot_);
}

// ---- keys and scrolling ----

void CCherryTree::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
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
    if (!shift && !ctrl) {
        anchor_ = 0;
        SelectAll(false);
    }
    if (shift || ctrl) {
        HTREEITEM target = key == WXK_UP ? GetPrevVisibleItem(noted) : GetNextVisibleItem(noted);
        if (!target) target = noted;
        if (!target) return;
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
    if (multiSelect) {
        SetItemSelectState(item, TVIS_CARET | TVIS_SELECTED, TVIS_CARET | TVIS_SELECTED);
        EnsureVisible(item);
        return;
    }
    if (item != caret_ && Notify(TVN_SELCHANGING, item, true)) {
        SelectItem(item);
        Notify(TVN_SELCHANGED, item, true);
    }
}

void CCherryTree::OnFocus(wxFocusEvent& event) {
    Refresh();
    event.Skip();
}

void CCherryTree::OnScroll(wxScrollWinEvent& event) {
    const bool horizontal = event.GetOrientation() == wxHORIZONTAL;
    const wxEventType type = event.GetEventType();
    int delta = 0;
    if (type == wxEVT_SCROLLWIN_LINEUP) delta = horizontal ? -kLineStep : -1;
    if (type == wxEVT_SCROLLWIN_LINEDOWN) delta = horizontal ? kLineStep : 1;
    if (type == wxEVT_SCROLLWIN_PAGEUP) delta = horizontal ? -kPageStep : -RowsInView();
    if (type == wxEVT_SCROLLWIN_PAGEDOWN) delta = horizontal ? kPageStep : RowsInView();
    if (type == wxEVT_SCROLLWIN_THUMBTRACK) {
        delta = event.GetPosition() - (horizontal ? scrollX_ : topRow_);
    }
    if (horizontal) {
        ScrollHorizontally(delta);
    } else {
        ScrollToRow(topRow_ + delta);
    }
}

void CCherryTree::OnWheel(wxMouseEvent& event) {
    ScrollToRow(topRow_ - event.GetWheelRotation() / std::max(1, event.GetWheelDelta()) * 3);
}

void CCherryTree::OnSize(wxSizeEvent& event) {
    UpdateScrollbars();
    event.Skip();
}

}  // namespace MFC_Controls
