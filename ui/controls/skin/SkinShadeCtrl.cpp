/*
 * Runs the accordion: a header shows or hides its pane and shifts the headers of its group that
 * lie below. Two states are kept apart: open_, the header's check, and the visibility of the pane
 * window. SetCheck sets the flag and then calls Expand or Collapse, which touch only windows. The
 * other headers lose their flag later, through the posted uncheck message, after their panes have
 * already been hidden directly.
 */
#include "ui/controls/skin/SkinShadeCtrl.h"

#include <wx/settings.h>

#include <algorithm>

#include "ui/controls/skin/SkinDrawing.h"
#include "ui/controls/skin/SkinShadePage.h"

namespace MFC_Controls {

namespace {

constexpr int kCaptionIndent = 12;

}  // namespace

SkinShadeCtrl::SkinShadeCtrl(wxWindow* parent, wxWindowID id, const wxString& text,
                             const wxPoint& pos, const wxSize& size, Kind kind)
    : SkinButtonBase(parent, id, text, pos, size, kind) {
    // Bound after the base constructor, so this handler sees a key first; keys it skips go on to
    // the base class.
    Bind(wxEVT_KEY_DOWN, &SkinShadeCtrl::OnArrowKey, this);
}

void SkinShadeCtrl::SetBitmaps(int closed, int open, int closedHover, int openHover, int disabled,
                               int focus, int mask, int drawMode, bool border, int margin,
                               bool showText) {
    closed_ = openBitmap_ = disabled_ = focus_ = closedHover_ = openHover_ = mask_ = SkinBitmap();
    ClearShape();
    if (closed) {
        closed_ = LoadSkinBitmap(closed);
        bitmapWidth_ = closed_.GetWidth();
        bitmapHeight_ = closed_.GetHeight();
        sizeFromBitmap_ = true;
    }
    openBitmap_ = LoadSkinBitmap(open);
    closedHover_ = LoadSkinBitmap(closedHover);
    openHover_ = LoadSkinBitmap(openHover);
    focus_ = LoadSkinBitmap(focus);
    disabled_ = LoadSkinBitmap(disabled ? disabled : closed);
    StoreLook(drawMode, border, margin, showText);
    if (sizeFromBitmap_ && closed_.IsOk()) {
        SetSize(bitmapWidth_, bitmapHeight_);
        // The pane keeps the header's width and its own height.
        if (pane_ && pane_->HasWindow()) pane_->SetSize(bitmapWidth_, pane_->GetSize().y);
    }
    if (mask) {
        mask_ = LoadSkinBitmap(mask);
        if (mask_.IsOk()) ShapeFromMask();
    }
    Repaint();
}

// The pane is not owned and must outlive its use here. Its window gets the header's parent, so
// both share one coordinate system, which Expand and Collapse rely on when they compare positions.
void SkinShadeCtrl::AttachPage(SkinShadePage* pane) {
    pane_ = pane;
    if (!pane_) return;
    pane_->CreatePane(GetParent());
    pane_->header = this;
    if (pane_->HasWindow() && sizeFromBitmap_) pane_->SetSize(bitmapWidth_, pane_->GetSize().y);
}

void SkinShadeCtrl::SetAvailableHeight(int height) {
    if (!pane_) return;
    // A window too short for its headers leaves no room, never a negative height.
    availableHeight_ = std::max(0, std::min(height, pane_->maximumHeight));
    if (!open_) return;
    // Closing first takes back the old shift of the headers below; Expand alone would return at
    // once on a visible pane.
    Collapse();
    Expand();
}

wxRect SkinShadeCtrl::GetPageRect() const {
    if (!pane_ || !pane_->HasWindow()) return wxRect();
    return pane_->GetRect();
}

bool SkinShadeCtrl::PaneVisible() const { return pane_ && pane_->HasWindow() && pane_->IsShown(); }

// The visibility test keeps the headers from being shifted twice. The group's open panes are
// closed even when this header has no pane of its own.
void SkinShadeCtrl::Expand() {
    if (PaneVisible()) return;
    for (SkinButtonBase* other : OtherGroupMembers()) {
        auto* header = dynamic_cast<SkinShadeCtrl*>(other);
        if (header && header->GetCheck()) header->Collapse();
    }
    if (!pane_ || !pane_->HasWindow()) return;
    // Read only after the other panes have closed, since closing one above moves this header up.
    const wxRect self = GetRect();
    const int height = availableHeight_ == -1 ? pane_->GetSize().y : availableHeight_;
    // GetBottom is the last row inside: a header at y 40 and 20 high ends at 59, so the pane
    // starts at 60. If it takes 100, a header at 62 goes to 162, and Collapse brings it back to
    // 62.
    pane_->SetSize(self.x, self.GetBottom() + 1, pane_->GetSize().x, height);
    // The headers below move by the height the pane took, as closing moves them back by it.
    const int taken = pane_->GetSize().y;
    for (SkinButtonBase* other : OtherGroupMembers()) {
        auto* header = dynamic_cast<SkinShadeCtrl*>(other);
        if (!header || header->GetPosition().y <= pane_->GetPosition().y) continue;
        header->Move(header->GetPosition().x, header->GetPosition().y + taken);
    }
    pane_->Show();
    pane_->OnPaneShown();
    Repaint();
}

// Leaves open_ alone; callers that mean to uncheck the header clear the flag themselves. Hiding
// keeps the pane's rectangle, so its height still gives the distance to move back.
void SkinShadeCtrl::Collapse() {
    if (!PaneVisible()) return;
    pane_->Hide();
    const wxRect pane = pane_->GetRect();
    for (SkinButtonBase* other : OtherGroupMembers()) {
        if (other->GetPosition().y <= pane.y) continue;
        other->Move(other->GetPosition().x, other->GetPosition().y - pane.height);
    }
    pane_->OnPaneHidden();
    Repaint();
}

void SkinShadeCtrl::SetCheck(bool open) {
    open_ = open;
    if (GetKind() != kPush) {
        SetFocus();
        if (!open_) {
            Collapse();
            Repaint();
            return;
        }
        // The message is posted, so the others still have their flag set while Expand runs, and
        // that flag is how Expand finds the panes to close.
        PostUncheckToGroup();
    }
    if (open_) {
        Expand();
    } else {
        Collapse();
    }
    Repaint();
}

// A push header does not go through Expand, so it closes the group's panes itself, before
// OnHeaderClick runs.
void SkinShadeCtrl::OnClicked() {
    if (GetKind() == kPush) {
        for (SkinButtonBase* other : OtherGroupMembers()) {
            auto* header = dynamic_cast<SkinShadeCtrl*>(other);
            if (header && header->GetCheck()) header->Collapse();
        }
        PostUncheckToGroup();
    }
    OnHeaderClick();
}

void SkinShadeCtrl::HandleLeftDown() {
    // Only the push kind needs a press, because only its release tests pressed_; the other kinds
    // act on the release alone.
    if (GetKind() == kPush) BeginPress();
}

void SkinShadeCtrl::HandleLeftUp(bool overControl) {
    if (overControl) {
        if (GetKind() == kCheckBox) SetCheck(!open_);
        if (GetKind() == kRadio) SetCheck(true);
        if (GetKind() == kPush) SetCheck(false);
    }
    const bool click = GetKind() == kPush && overControl && pressed_;
    EndPress();
    if (click) OnClicked();
}

void SkinShadeCtrl::HandleSpace() {
    if (GetKind() == kCheckBox) SetCheck(!open_);
    if (GetKind() == kRadio) SetCheck(true);
    if (GetKind() == kPush) {
        SetCheck(false);
        OnClicked();
    }
}

// Down opens and Up closes a check box header; either key opens a radio header. For a push header
// the keys do not run OnClicked, as the space key does.
void SkinShadeCtrl::OnArrowKey(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key != WXK_DOWN && key != WXK_UP) {
        event.Skip();
        return;
    }
    if (GetKind() == kCheckBox) SetCheck(key == WXK_DOWN);
    if (GetKind() == kRadio) SetCheck(true);
    if (GetKind() == kPush) SetCheck(false);
}

// Clears the flag only, as the sender has already hidden the pane.
void SkinShadeCtrl::HandleUncheck() {
    if (!open_) return;
    open_ = false;
    Repaint();
}

void SkinShadeCtrl::DrawItem(gdi::DeviceContext& dc, const gdi::RectL& rect,
                             const ItemState& state) {
    const int inset = GetMargin() + 2;
    gdi::RectL caption{rect.left + inset, rect.top + inset, rect.right - inset,
                       rect.bottom - inset};
    if (state.disabled) {
        DrawDisabled(dc, disabled_, rect, caption, true);
        return;
    }
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    // HoverBitmap goes by open_, not by the pressed look, so a header pressed while closed still
    // takes the closed-hover bitmap.
    const bool hoverShown = (hover_ || HasFocusFlag()) && HoverBitmap().IsOk();
    const bool selected = state.selected || open_;
    if (selected) {
        if (!openBitmap_.IsOk()) {
            SkinDrawing::Fill(dc, rect, face);
        } else {
            DrawState(dc, hoverShown ? HoverBitmap() : openBitmap_, rect);
        }
        caption = SkinDrawing::Offset(caption, 1, 1);
    } else if (!closed_.IsOk()) {
        SkinDrawing::Fill(dc, rect, face);
    } else if (hoverShown) {
        DrawState(dc, HoverBitmap(), rect);
    } else if (state.focus && focus_.IsOk()) {
        DrawState(dc, focus_, rect);
    } else {
        DrawState(dc, closed_, rect);
    }
    // With margin 3 the caption's left edge is 5, or 6 when selected, and the indent makes it 17
    // or 18; the right edge is not indented.
    caption.left += kCaptionIndent;
    ItemState look = state;
    // An open header is passed on as selected even when the mouse is not pressing it.
    look.selected = selected;
    DrawFocusAndCaption(dc, rect, caption, look, true);
}

}  // namespace MFC_Controls
