// CCherryTree: its looks (fonts, expander pictures, colours, the items' own looks and
// pictures) and the painting of its rows and of the selection band.
#include <wx/settings.h>

#include <algorithm>

#include "ui/controls/lists/CCherryTree.h"
#include "ui/controls/skin/SkinDrawing.h"

namespace MFC_Controls {

namespace {

// The highest place read as a picture id; it serves as an upper bound and is not applied as a bit
// mask.
constexpr int kPlacePictureIdMask = 0x0FFFFFFF;

// An unset colour means the default, which is looked up at each use rather than stored.
wxColour Or(const wxColour& colour, const wxColour& fallback) {
    return colour.IsOk() ? colour : fallback;
}

// Right and bottom lie one past the last pixel: x 2 with width 10 gives right 12.
gdi::RectL ToRectL(const wxRect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

}  // namespace

// ---- appearance ----

bool CCherryTree::SetTreeFont(const wxFont& font) {
    if (!font.IsOk()) return false;
    const int height = font.GetPixelSize().GetHeight();
    const std::string face = font.GetFaceName().utf8_string();
    const bool ownItalic = font.GetStyle() == wxFONTSTYLE_ITALIC;
    // The font's weight is reduced to normal or bold; the bold variants below use kHeavy, so they
    // stand out even from a font that is already bold.
    const int ownWeight = font.GetWeight() >= wxFONTWEIGHT_BOLD ? gdi::kFwBold : gdi::kFwNormal;
    constexpr int kHeavy = 900;
    struct Variant {
        int weight;
        bool italic;
    };
    // The order must match the Font enum, which indexes the result. The underlined entries carry
    // no underline of their own, because DrawRow paints that line itself.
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
            // A failure leaves the tree with no fonts at all, the earlier ones included, and
            // GetPlainFont returns null until a later call succeeds.
            for (auto& font : fonts_) font.reset();
            return false;
        }
    }
    fonts_ = std::move(made);
    // A one-pixel buffer is enough to get a device context for measuring text outside a paint.
    BackBuffer scratch;
    std::unique_ptr<gdi::DeviceContext> dc = scratch.Begin(wxSize(1, 1));
    dc->SelectFont(fonts_[kPlain].get());
    gdi::SizeL size;
    dc->GetTextExtentPoint32("ABCDEFGabcdefg", &size);
    // Text 16 pixels high gives rows of 18. The height must stay at least 1 because painting and
    // RowsInView divide by it.
    itemHeight_ = std::max(1, static_cast<int>(size.cy) + 2);
    UpdateScrollbars();
    Refresh();
    return true;
}

// Without a valid picture for its state, an item shows no expander and its text starts further
// left. No repaint is asked for here, so the change shows at the next one.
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

// Resolved at each call, so a tree without a colour of its own follows the system's window colour.
wxColour CCherryTree::Background() const {
    return Or(background_, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
}

// Creates the look on first use; null only for an unknown item. From then on DrawRow takes
// indentation, background and text colour from the look instead of the tree's defaults, so setting
// one property can affect the others.
TreeItemData* CCherryTree::LookOf(HTREEITEM item) {
    Node* node = Find(item);
    if (!node) return nullptr;
    if (!node->look) node->look = std::make_unique<TreeItemData>();
    return node->look.get();
}

// Unlike LookOf it creates nothing: null also means that the item still uses the tree's defaults.
const TreeItemData* CCherryTree::GetItemAppearance(HTREEITEM item) const {
    const Node* node = Find(item);
    return node ? node->look.get() : nullptr;
}

void CCherryTree::InvalidateLabel(HTREEITEM item) {
    wxRect label;
    // Relies on the position recorded by the last paint; an item out of view needs no repaint.
    if (GetItemPartRect(item, label, true)) RefreshRect(label);
}

// The flag also decides whether a selected item with a look is drawn in the selection colours; see
// selectedLook in DrawRow.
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

// Bold here adds to TVIS_BOLD: passing false does not make an item plain while that state is set.
bool CCherryTree::SetItemFontStyle(HTREEITEM item, bool bold, bool italic) {
    TreeItemData* look = LookOf(item);
    if (!look) return false;
    look->bold = bold;
    look->italic = italic;
    InvalidateLabel(item);
    return true;
}

// DrawRow adds up the indents of an item and its ancestors, so a change also shifts everything
// below the item. TVI_ROOT has no look of its own and only passes the value on.
bool CCherryTree::SetItemIndent(HTREEITEM item, int pixels, bool applyToChildren) {
    if (item != TVI_ROOT) {
        TreeItemData* look = LookOf(item);
        if (!look) return false;
        look->indent = pixels;
        InvalidateLabel(item);
    }
    if (!applyToChildren) return true;
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) {
        // Recursion carries the value to every level below, collapsed branches included.
        SetItemIndent(child, pixels, true);
    }
    Refresh();
    return true;
}

// Returns the new picture's id, also when it replaces another: putting a picture in place of 2
// when the next id is 5 returns 5, and from then on 5 is the place to name.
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
        // No picture has that id, so the new one is discarded, though its id stays used up.
        return 0;
    }
    auto& pictures = right ? look->rightPictures : look->leftPictures;
    if (place == kLeftLast || place == kRightLast) {
        pictures.push_back(std::move(picture));
    } else {
        // Reached by the two "first" places and by any other value outside the known ones, which
        // ends up at the front of the left side.
        pictures.push_front(std::move(picture));
    }
    return id;
}

// ---- painting ----

void CCherryTree::OnPaint(wxPaintEvent&) {
    const wxSize client = GetClientSize();
    {
        // The device context lives only in this block, so drawing is finished before Present shows
        // the buffer.
        std::unique_ptr<gdi::DeviceContext> dc = buffer_.Begin(client);
        SkinDrawing::Fill(*dc, {0, 0, client.GetWidth(), client.GetHeight()}, Background());
        const std::vector<HTREEITEM>& rows = Visible();
        // One extra row covers a partly visible one at the bottom: a height of 100 with rows of 18
        // draws up to 6 rows.
        const int last =
            std::min(static_cast<int>(rows.size()), topRow_ + client.GetHeight() / itemHeight_ + 1);
        rowsDrawn_ = 0;
        for (int row = topRow_; row < last; ++row) {
            const wxRect rect(0, (row - topRow_) * itemHeight_, client.GetWidth(), itemHeight_);
            DrawRow(*dc, rows[static_cast<std::size_t>(row)], rect);
            ++rowsDrawn_;
        }
        // The band goes over the rows, and a derived class's overlay over both.
        if (bandShown_) DrawBand(*dc);
        DrawOverlay(*dc);
    }
    buffer_.Present(*this);
    // Must follow the rows, since drawing them records how far right each one reaches.
    UpdateHorizontalExtent();
}

gdi::Font* CCherryTree::GetPlainFont() const { return fonts_[kPlain].get(); }

// Draws one row from left to right, with x as the running pen position, and records where each
// part landed for later hit tests and label repaints. The parts therefore have to be drawn in the
// order they appear.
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
    // Each level adds its own indent: an item on the third level with the default of 8 starts at
    // 24, or at 14 when scrolled right by 10.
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
        // Space is taken only when a picture exists; without one the label moves up to the indent.
        x += expander.GetWidth();
    }
    // An item without a look always shows its selection; one with a look does so only while its
    // hotTrack is on.
    const bool selectedLook = (node.state & TVIS_SELECTED) && (!look || look->hotTrack);
    wxColour background = look ? look->backgroundColor : Background();
    if (selectedLook) {
        background = focus
                         ? Or(selectedFocused_, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT))
                         : Or(selectedUnfocused_,
                              wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTIONTEXT));
    }
    // Draws a run of pictures, each centred in the row, and moves x past them. The area becomes
    // the rectangle around them all, or empty if there are none. A picture 10 high in a row of 18
    // starts 4 pixels down.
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
    // Selection wins over hot tracking: a selected item under the mouse keeps the selection
    // colours and gets no underline.
    if (selectedLook) {
        text = focus ? Or(selectedTextFocused_, *wxWHITE) : Or(selectedTextUnfocused_, *wxBLACK);
    } else if (look && look->hotTrack && item == hot_) {
        font = hotFont;
        text = Or(hotText_, wxSystemSettings::GetColour(wxSYS_COLOUR_HOTLIGHT));
        underline = true;
    }
    // Has to be selected before measuring, since the bold and italic variants differ in width.
    dc.SelectFont(fonts_[font].get());
    gdi::SizeL size;
    const std::string label = LabelText(node.text);
    dc.GetTextExtentPoint32(label, &size);
    // The label leaves 2 pixels before the text and 4 after it. Text 50 wide at x 20 is written at
    // 22 and its background ends at 76, which is also where x stands for the right pictures with a
    // gap of 2.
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
    // Adding the scroll position back gives a content coordinate, so the measured width does not
    // depend on how far the tree is scrolled.
    at.rightEnd = x + scrollX_;
}

std::string CCherryTree::LabelText(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "&File" gives "File" and "A && B" gives "A & B"; a lone '&' at the end disappears.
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
    // The anchor is kept in content coordinates so that it moves with the rows when the tree
    // scrolls: y 90 with top row 2 and rows of 18 is drawn at 54. The other corner is used as it
    // stands.
    const wxPoint from(bandAnchor_.x - scrollX_, bandAnchor_.y - topRow_ * itemHeight_);
    // This constructor puts the corners in order, so the band may be dragged in any direction.
    const wxRect band = wxRect(from, bandPoint_);
    const wxColour frame = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const gdi::RectL r = ToRectL(band);
    // Four one-pixel strips inside the rectangle form the frame, leaving the rows within visible.
    SkinDrawing::Fill(dc, {r.left, r.top, r.right, r.top + 1}, frame);
    SkinDrawing::Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, frame);
    SkinDrawing::Fill(dc, {r.left, r.top, r.left + 1, r.bottom}, frame);
    SkinDrawing::Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, frame);
}

}  // namespace MFC_Controls
