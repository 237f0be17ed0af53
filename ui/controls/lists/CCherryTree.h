#pragma once
// The owner-drawn tree: items with their own colours, bold and italic text, indentation and
// expander pictures, pictures before and after the text, hot tracking, a horizontal range that
// follows the widest item drawn and, when switched on, multiple selection with Ctrl and Shift,
// a rubber band and drag-start notifications. Only the rows in view are drawn, each through
// the control's back buffer.
//
// Items are handles (0 is none). The tree tells its parent through TreeNotifyEvent, sent:
// TVN_SELCHANGING (vetoable), TVN_SELCHANGED, TVN_BEGINDRAG, TVN_BEGINRDRAG, NM_CLICK and
// NM_RCLICK (with no item after a rubber band) and TVN_ITEMEXPANDING.

#include <wx/control.h>
#include <wx/timer.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/Font.h"
#include "ui/controls/lists/TreeItemData.h"
#include "ui/controls/page/BackBuffer.h"

namespace MFC_Controls {

using HTREEITEM = std::uint32_t;
constexpr HTREEITEM TVI_ROOT = 0xFFFF0000u;
constexpr HTREEITEM TVI_LAST = 0xFFFF0002u;

class TreeNotifyEvent : public wxNotifyEvent {
public:
    TreeNotifyEvent(wxEventType type, int id) : wxNotifyEvent(type, id) {}
    wxEvent* Clone() const override { return new TreeNotifyEvent(*this); }

    HTREEITEM item = 0;
    std::intptr_t itemData = 0;
    // TVN_SELCHANGING and TVN_SELCHANGED: the item is being selected (else deselected).
    bool selecting = false;
    // The drags: the press point.
    wxPoint dragPoint;
    // TVN_ITEMEXPANDING: collapsing (else expanding).
    bool collapsing = false;
};

wxDECLARE_EVENT(TVN_SELCHANGING, TreeNotifyEvent);
wxDECLARE_EVENT(TVN_SELCHANGED, TreeNotifyEvent);
wxDECLARE_EVENT(TVN_BEGINDRAG, TreeNotifyEvent);
wxDECLARE_EVENT(TVN_BEGINRDRAG, TreeNotifyEvent);
wxDECLARE_EVENT(TVN_ITEMEXPANDING, TreeNotifyEvent);
wxDECLARE_EVENT(NM_CLICK, TreeNotifyEvent);
wxDECLARE_EVENT(NM_RCLICK, TreeNotifyEvent);

class CCherryTree : public wxControl {
public:
    // Item states.
    static constexpr unsigned TVIS_CARET = 0x1;
    static constexpr unsigned TVIS_SELECTED = 0x2;
    static constexpr unsigned TVIS_BOLD = 0x10;
    static constexpr unsigned TVIS_EXPANDED = 0x20;
    // Hit-test flags.
    static constexpr unsigned TVHT_NOWHERE = 0x1;
    static constexpr unsigned TVHT_ONITEMICON = 0x2;
    static constexpr unsigned TVHT_ONITEMLABEL = 0x4;
    static constexpr unsigned TVHT_ONITEMINDENT = 0x8;
    static constexpr unsigned TVHT_ONITEMBUTTON = 0x10;
    // The state icon: a flag callers may ask for, which HitTest never reports.
    static constexpr unsigned TVHT_ONITEMSTATEICON = 0x40;
    static constexpr unsigned TVHT_ABOVE = 0x100;
    static constexpr unsigned TVHT_BELOW = 0x200;
    static constexpr unsigned TVHT_TORIGHT = 0x400;
    static constexpr unsigned TVHT_TOLEFT = 0x800;
    // AddItemBitmap places.
    static constexpr int kLeftFirst = -1;
    static constexpr int kLeftLast = -2;
    static constexpr int kRightFirst = -3;
    static constexpr int kRightLast = -4;
    // Expand actions.
    enum class Expand { kCollapse = 1, kExpand = 2, kToggle = 3 };

    CCherryTree(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);
    ~CCherryTree() override;

    // The owner's switches: multiple selection, the rubber band taking items by their labels,
    // hot tracking, a click on a label toggling its item, no drag notifications.
    bool multiSelect = false;
    bool bandOnLabels = false;
    bool trackSelect = false;
    bool toggleOnClick = false;
    bool disableDragDrop = false;

    // The tree's items.
    HTREEITEM InsertItem(const std::string& text, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    bool ItemExists(HTREEITEM item) const;
    std::string GetItemText(HTREEITEM item) const;
    bool SetItemData(HTREEITEM item, std::intptr_t value);
    std::intptr_t GetItemData(HTREEITEM item) const;
    // The item's image numbers, normal and selected (0 for a new item). The tree keeps them
    // for its owner; it has no image list and draws no image.
    bool SetItemImage(HTREEITEM item, int image, int selectedImage);
    bool GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    HTREEITEM GetRootItem() const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const;
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const;
    // The first item in view.
    HTREEITEM GetFirstVisibleItem() const;
    bool ItemHasChildren(HTREEITEM item) const;
    bool Expand(HTREEITEM item, Expand action);
    // The caret; without multiple selection also the selected item.
    HTREEITEM GetSelectedItem() const { return caret_; }
    // Makes the item the caret (0: none); without multiple selection it is also selected.
    bool SelectItem(HTREEITEM item);
    bool DeleteItem(HTREEITEM item);
    void DeleteAllItems() { DeleteItem(TVI_ROOT); }
    int GetCount() const { return static_cast<int>(nodes_.size()); }

    // Appearance.
    bool SetTreeFont(const wxFont& font);
    int GetItemHeight() const { return itemHeight_; }
    void SetIndent(int pixels) { defaultIndent_ = pixels; }
    bool SetExpanderBitmaps(const wxBitmap& collapsed, const wxBitmap& expanded,
                            const wxBitmap& leaf);
    void SetSelectionColors(const wxColour& focused, const wxColour& unfocused);
    void SetSelectionTextColors(const wxColour& focused, const wxColour& unfocused);
    void SetBkColor(const wxColour& colour);
    void SetHotTextColor(const wxColour& colour) { hotText_ = colour; }
    bool SetItemHotTrack(HTREEITEM item, bool on);
    bool SetItemTextColor(HTREEITEM item, const wxColour& colour);
    bool SetItemBkColor(HTREEITEM item, const wxColour& colour);
    bool SetItemFontStyle(HTREEITEM item, bool bold, bool italic);
    bool SetItemIndent(HTREEITEM item, int pixels, bool applyToChildren);
    // A place of 0 .. 0x0FFFFFFF replaces the picture of that id; the picture's id, 0 when
    // the item or the picture to replace is missing.
    int AddItemBitmap(HTREEITEM item, const wxBitmap& bitmap, int place);
    const TreeItemData* GetItemAppearance(HTREEITEM item) const;

    // States: TVIS_SELECTED, TVIS_EXPANDED, TVIS_BOLD, and with multiple selection bit 1 for
    // the caret where the mask asks for it.
    unsigned GetItemState(HTREEITEM item, unsigned mask) const;
    bool SetItemState(HTREEITEM item, unsigned state, unsigned mask);
    bool SetItemSelectState(HTREEITEM item, unsigned state, unsigned mask);
    HTREEITEM HitTest(const wxPoint& point, unsigned* flags = nullptr) const;
    // The label (or the whole row) where the last paint put it; false when not in view.
    bool GetItemPartRect(HTREEITEM item, wxRect& rect, bool labelOnly) const;
    // The item's row in client coordinates; false when it is not visible.
    bool GetItemRect(HTREEITEM item, wxRect& rect) const;
    std::vector<HTREEITEM> GetSelectedItems() const;
    void SelectAll(bool select, HTREEITEM except = 0);
    void SelectRange(HTREEITEM anchor, HTREEITEM item, bool clearOthers);
    void EnsureVisible(HTREEITEM item);

    // Scrolling: the first row in view, and the horizontal position in pixels.
    int GetTopRow() const { return topRow_; }
    void ScrollToRow(int row);
    int GetHorizontalPos() const { return scrollX_; }
    void ScrollHorizontally(int delta);
    int GetWidestItem() const { return widest_; }
    HTREEITEM GetHotItem() const { return hot_; }
    HTREEITEM GetAnchorItem() const { return anchor_; }
    // Rows drawn by the last paint.
    int GetRowsDrawnLastPaint() const { return rowsDrawn_; }
    bool IsBandShown() const { return bandShown_; }
    wxImage GetPicture() const { return buffer_.ToImage(); }
    // An item's text as its row shows it, the way labels take their texts: "&&" shows one
    // ampersand and a single '&' marks the next character without showing.
    static std::string LabelText(const std::string& text);

protected:
    // Drawn over the rows by each paint, into the back buffer; nothing here.
    virtual void DrawOverlay(gdi::DeviceContext&) {}
    gdi::Font* GetPlainFont() const;

private:
    struct Node {
        std::string text;
        HTREEITEM parent = 0;
        std::vector<HTREEITEM> children;
        unsigned state = 0;
        std::intptr_t data = 0;
        int image = 0;
        int selectedImage = 0;
        std::unique_ptr<TreeItemData> look;
        bool hasPosition = false;
        TreeItemPositionInfo position;
    };
    enum Font {
        kPlain,
        kUnderline,
        kBold,
        kItalic,
        kBoldItalic,
        kBoldUnderline,
        kItalicUnderline,
        kBoldItalicUnderline,
        kFontCount
    };
    enum class Drag { kNone, kTracking, kBand };

    Node* Find(HTREEITEM item);
    const Node* Find(HTREEITEM item) const;
    TreeItemData* LookOf(HTREEITEM item);
    const std::vector<HTREEITEM>& Visible() const;
    int RowOf(HTREEITEM item) const;
    int RowsInView() const;
    void ItemsChanged();
    void InvalidateLabel(HTREEITEM item);
    bool Notify(wxEventType type, HTREEITEM item, bool selecting = false);
    void DeleteSubtree(HTREEITEM item);
    void UpdateScrollbars();
    void UpdateHorizontalExtent();

    void OnPaint(wxPaintEvent& event);
    void DrawRow(gdi::DeviceContext& dc, HTREEITEM item, const wxRect& row);
    void DrawBand(gdi::DeviceContext& dc) const;
    wxColour Background() const;

    void OnButtonDown(wxMouseEvent& event);
    void OnButtonUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnBandTimer(wxTimerEvent& event);
    void OnSize(wxSizeEvent& event);
    void DefaultButtonDown(HTREEITEM item, unsigned flags);
    void ClickSelection(HTREEITEM item, bool right, bool shift, bool ctrl);
    void EndTracking(bool dragged);
    void BandTo(const wxPoint& point);
    void EndBand(bool escaped);
    void UpdateBandSelection();
    void UpdateHot(const wxPoint& point);
    void DefaultKey(int key);
    void CollapseSelection(HTREEITEM item);

    std::unordered_map<HTREEITEM, Node> nodes_;
    std::vector<HTREEITEM> roots_;
    HTREEITEM nextHandle_ = 1;
    mutable std::vector<HTREEITEM> visible_;
    mutable bool visibleDirty_ = true;
    HTREEITEM caret_ = 0;
    HTREEITEM anchor_ = 0;
    HTREEITEM hot_ = 0;
    std::array<std::unique_ptr<gdi::Font>, kFontCount> fonts_;
    int itemHeight_ = 18;
    SkinBitmap collapsedPicture_;
    SkinBitmap expandedPicture_;
    SkinBitmap leafPicture_;
    int defaultIndent_ = 8;
    wxColour selectedFocused_;
    wxColour selectedUnfocused_;
    wxColour background_;
    wxColour hotText_;
    wxColour selectedTextFocused_;
    wxColour selectedTextUnfocused_;
    int pictureGap_ = 2;
    bool horizontalShown_ = false;
    int widest_ = 0;
    int topRow_ = 0;
    int scrollX_ = 0;
    int rowsDrawn_ = 0;
    BackBuffer buffer_;

    // The press being tracked: its item, button, keys and point; the band in content
    // coordinates once it started, and the items selected when it began.
    Drag drag_ = Drag::kNone;
    HTREEITEM pressItem_ = 0;
    bool pressRight_ = false;
    bool pressShift_ = false;
    bool pressCtrl_ = false;
    wxPoint pressPoint_;
    wxPoint bandAnchor_;
    wxPoint bandPoint_;
    bool bandShown_ = false;
    std::vector<HTREEITEM> bandInitial_;
    wxTimer bandTimer_;
};

}  // namespace MFC_Controls
