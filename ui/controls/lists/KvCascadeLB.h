#pragma once
// One level of the cascading drop-down: a pop-up list of path texts. A branch item (its text
// holds '>') shows its name and an arrow; a leaf shows its whole text.

#include <wx/popupwin.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Font.h"
#include "ui/controls/page/BackBuffer.h"

namespace MFC_Controls {

class KvCascadeLB : public wxPopupWindow {
public:
    // firstLeaf: the index among the combo's leaves of this level's first leaf.
    KvCascadeLB(wxWindow* combo, int itemHeight, int firstLeaf);

    // Appends the text, widening the list to fit it.
    void AddString(const std::string& text);
    int GetCount() const { return static_cast<int>(items_.size()); }
    const std::string& GetText(int index) const {
        return items_.at(static_cast<std::size_t>(index));
    }
    int GetCurSel() const { return selected_; }
    void SetCurSel(int index);
    bool HasBranches() const { return hasBranches_; }
    // The item under a point of the list's client area, clamped to the items.
    int ItemFromPoint(const wxPoint& point) const;
    int GetItemHeight() const { return itemHeight_; }
    int GetNeededWidth() const { return neededWidth_; }
    // The leaf index of the item: -1 for a branch.
    int LeafIndexOf(int index) const;
    // The leaf index of the item's first leaf.
    int LeafBaseOf(int index) const;
    int GetFirstLeaf() const { return firstLeaf_; }
    // What opened this level: its level and item, packed (level << 16 | item).
    int openedFor = -1;
    wxImage GetPicture() const { return buffer_.ToImage(); }

private:
    void OnPaint(wxPaintEvent& event);

    std::vector<std::string> items_;
    int selected_ = -1;
    int itemHeight_;
    int firstLeaf_;
    int neededWidth_ = 0;
    bool hasBranches_ = false;
    std::unique_ptr<gdi::Font> font_;
    BackBuffer buffer_;
};

}  // namespace MFC_Controls
