/*
 * Chooses which state bitmap a button paints and keeps the check flag for check boxes and radio
 * buttons. SetBitmaps and SetPicture empty the whole set, fill it again and repaint; DrawItem then
 * picks from whatever loaded. A mouse release and HandleSpace both change the check first and send
 * the click to the parent afterwards, so the parent's handler reads the new state.
 */
#include "ui/controls/skin/SkinButtonCtrl.h"

#include <wx/bitmap.h>
#include <wx/settings.h>

#include "ui/controls/skin/SkinDrawing.h"

namespace MFC_Controls {

SkinButtonCtrl::SkinButtonCtrl(wxWindow* parent, wxWindowID id, const wxString& text,
                               const wxPoint& pos, const wxSize& size, Kind kind)
    : SkinButtonBase(parent, id, text, pos, size, kind) {}

void SkinButtonCtrl::ClearBitmaps() {
    normal_ = pressedBitmap_ = disabled_ = hoverBitmap_ = focus_ = mask_ = SkinBitmap();
    ClearShape();
}

void SkinButtonCtrl::SetBitmaps(int normal, int pressed, int hover, int disabled, int focus,
                                int mask, int drawMode, bool border, int margin, bool showText) {
    ClearBitmaps();
    if (normal) {
        normal_ = LoadSkinBitmap(normal);
        bitmapWidth_ = normal_.GetWidth();
        bitmapHeight_ = normal_.GetHeight();
        sizeFromBitmap_ = true;
    }
    pressedBitmap_ = LoadSkinBitmap(pressed ? pressed : normal);
    hoverBitmap_ = LoadSkinBitmap(hover);
    focus_ = LoadSkinBitmap(focus);
    disabled_ = LoadSkinBitmap(disabled ? disabled : normal);
    StoreLook(drawMode, border, margin, showText);
    // The size and its flag outlive ClearBitmaps, so IsOk keeps a call without a normal bitmap
    // from restoring an earlier one's size.
    if (sizeFromBitmap_ && normal_.IsOk()) SetSize(bitmapWidth_, bitmapHeight_);
    // Shaping in plain mode takes the mask's size, so it needs the mode from StoreLook and must
    // follow the resize above.
    if (mask) {
        mask_ = LoadSkinBitmap(mask);
        if (mask_.IsOk()) ShapeFromMask();
    }
    Repaint();
}

void SkinButtonCtrl::SetPicture(const wxImage& picture) {
    ClearBitmaps();
    // The pressed bitmap stays empty, so a pressed button is filled with the face colour.
    normal_ = SkinBitmap(wxBitmap(picture));
    hoverBitmap_ = normal_;
    disabled_ = normal_;
    Repaint();
}

void SkinButtonCtrl::SetCheck(bool checked) {
    checked_ = GetKind() != kPush && checked;
    if (GetKind() == kRadio && checked_) PostUncheckToGroup();
    Repaint();
}

void SkinButtonCtrl::Click() {
    if (GetKind() != kPush) ToggleFromUser();
    SendClickToParent();
}

void SkinButtonCtrl::ToggleFromUser() { SetCheck(GetKind() == kRadio ? true : !checked_); }

void SkinButtonCtrl::HandleLeftUp(bool overControl) {
    if (overControl && GetKind() != kPush) ToggleFromUser();
    // Read before EndPress, which ends the press.
    const bool click = overControl && pressed_;
    EndPress();
    if (click) SendClickToParent();
}

void SkinButtonCtrl::HandleSpace() { Click(); }

void SkinButtonCtrl::HandleUncheck() {
    if (!checked_) return;
    checked_ = false;
    Repaint();
}

void SkinButtonCtrl::DrawItem(gdi::DeviceContext& dc, const gdi::RectL& rect,
                              const ItemState& state) {
    // With margin 3 a 100 by 30 button gives inset 5 and caption 5,5 to 95,25; selected, it moves
    // to 6,6.
    const int inset = GetMargin() + 2;
    gdi::RectL caption{rect.left + inset, rect.top + inset, rect.right - inset,
                       rect.bottom - inset};
    if (state.disabled) {
        DrawDisabled(dc, disabled_, rect, caption, false);
        return;
    }
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const bool selected = state.selected || checked_;
    if (selected) {
        if (pressedBitmap_.IsOk()) {
            DrawState(dc, pressedBitmap_, rect);
        } else {
            SkinDrawing::Fill(dc, rect, face);
        }
        caption = SkinDrawing::Offset(caption, 1, 1);
    } else if (!normal_.IsOk()) {
        SkinDrawing::Fill(dc, rect, face);
    } else if ((hover_ || HasFocusFlag()) && hoverBitmap_.IsOk()) {
        // The focus flag counts as hovering, so a focused button gets the focus bitmap only when
        // no hover bitmap loaded.
        DrawState(dc, hoverBitmap_, rect);
    } else if (state.focus && focus_.IsOk()) {
        DrawState(dc, focus_, rect);
    } else {
        DrawState(dc, normal_, rect);
    }
    ItemState look = state;
    look.selected = selected;
    DrawFocusAndCaption(dc, rect, caption, look, false);
}

}  // namespace MFC_Controls
