/*
 * Keeps one level's path texts and paints them as rows of equal height, row i starting at i times
 * the item height. Adding a text measures it, so the needed width grows as items arrive. Leaf
 * indexes are worked out on request by adding the leaf counts of the items above to the level's
 * first leaf. Each paint draws the whole list into the back buffer and then presents it.
 */
#include "ui/controls/lists/KvCascadeLB.h"

#include <wx/settings.h>

#include <algorithm>

#include "ui/controls/lists/CascadePath.h"
#include "ui/controls/skin/SkinDrawing.h"

namespace MFC_Controls {

KvCascadeLB::KvCascadeLB(wxWindow* combo, int itemHeight, int firstLeaf)
    : wxPopupWindow(combo, wxBORDER_SIMPLE), itemHeight_(itemHeight), firstLeaf_(firstLeaf) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(combo->GetFont());
    font_ = SkinDrawing::FontOf(GetFont());
    Bind(wxEVT_PAINT, &KvCascadeLB::OnPaint, this);
}

void KvCascadeLB::AddString(const std::string& text) {
    BackBuffer scratch;
    std::unique_ptr<gdi::DeviceContext> dc = scratch.Begin(wxSize(1, 1));
    dc->SelectFont(font_.get());
    gdi::SizeL size;
    dc->GetTextExtentPoint32(CascadePath::Name(text), &size);
    const bool branch = CascadePath::IsBranch(text);
    hasBranches_ = hasBranches_ || branch;
    // A branch needs one item height more, which leaves room for its arrow: a name 50 wide in rows
    // 16 high needs 64 as a leaf and 80 as a branch.
    neededWidth_ =
        std::max(neededWidth_, static_cast<int>(size.cx) + 14 + (branch ? itemHeight_ : 0));
    items_.push_back(text);
    Refresh();
}

void KvCascadeLB::SetCurSel(int index) {
    // An index outside the items clears the selection.
    selected_ = index >= 0 && index < GetCount() ? index : -1;
    Refresh();
}

int KvCascadeLB::ItemFromPoint(const wxPoint& point) const {
    if (items_.empty()) return -1;
    return std::clamp(point.y / itemHeight_, 0, GetCount() - 1);
}

int KvCascadeLB::LeafIndexOf(int index) const {
    if (index < 0 || index >= GetCount() || CascadePath::IsBranch(GetText(index))) return -1;
    return LeafBaseOf(index);
}

// With a first leaf of 4 and items holding 1, 3 and 1 leaves, item 2 starts at 4 + 1 + 3 = 8.
int KvCascadeLB::LeafBaseOf(int index) const {
    int leaf = firstLeaf_;
    for (int i = 0; i < index && i < GetCount(); ++i) leaf += CascadePath::LeafCount(GetText(i));
    return leaf;
}

void KvCascadeLB::OnPaint(wxPaintEvent&) {
    {
        // The block ends the device context's life before Present reads the surface it draws on.
        const wxSize client = GetClientSize();
        std::unique_ptr<gdi::DeviceContext> dc = buffer_.Begin(client);
        const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
        SkinDrawing::Fill(*dc, {0, 0, client.GetWidth(), client.GetHeight()}, window);
        dc->SelectFont(font_.get());
        for (int i = 0; i < GetCount(); ++i) {
            const bool selected = i == selected_;
            const gdi::RectL row{0, i * itemHeight_, client.GetWidth(), (i + 1) * itemHeight_};
            const wxColour text = wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT
                                                                       : wxSYS_COLOUR_WINDOWTEXT);
            SkinDrawing::Fill(
                *dc, row, selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT) : window);
            const std::string& item = GetText(i);
            const bool branch = CascadePath::IsBranch(item);
            SkinDrawing::DrawCaption(
                *dc, wxString::FromUTF8(branch ? CascadePath::Name(item) : item),
                {row.left + 2, row.top, row.right, row.bottom}, text, SkinDrawing::Align::kLeft);
            if (!branch) continue;
            // The arrow is built from one-pixel columns that shrink towards the right: with rows
            // of 16, c is 4 and the columns are 9, 7, 5, 3 and 1 pixels high.
            const int c = itemHeight_ / 4;
            const int middle = (row.top + row.bottom) / 2;
            for (int x = row.right - 2 * c; x <= row.right - c; ++x) {
                const int half = (row.right - c - x);
                SkinDrawing::Fill(*dc, {x, middle - half, x + 1, middle + half + 1}, text);
            }
        }
    }
    buffer_.Present(*this);
}

}  // namespace MFC_Controls
