#pragma once
// What the skinned buttons and the pane headers share: an owner-drawn button window painted
// through a back buffer, its kind (push button, check box, radio button), hover and pressed
// tracking with the mouse captured, the shape of a mask bitmap (the mouse is answered only
// inside it), focus, cursor, tooltip and its dialog group.
//
// A dialog group is a run of sibling skinned controls: it starts at one whose group flag is
// set and goes on to the next one that has the flag. Other windows between them do not count.

#include <wx/control.h>
#include <wx/region.h>

#include <memory>
#include <vector>

#include "platform/gdi/Font.h"
#include "ui/controls/page/BackBuffer.h"
#include "ui/controls/skin/SkinBitmap.h"

namespace MFC_Controls {

class SkinButtonBase;

// The private message by which a radio button or pane header that became checked tells the
// others of its group to clear their check. Posted; the event object is the sender.
wxDECLARE_EVENT(SKIN_MESSAGE_UNCHECK, wxCommandEvent);

class SkinButtonBase : public wxControl {
public:
    enum Kind { kPush = 0, kCheckBox = 2, kRadio = 4 };

    SkinButtonBase(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                   const wxSize& size, Kind kind);

    Kind GetKind() const { return kind_; }
    void SetGroupStart(bool on) { groupStart_ = on; }
    bool StartsGroup() const { return groupStart_; }
    // The other members of this control's group, in sibling order after it, then before it.
    std::vector<SkinButtonBase*> OtherGroupMembers() const;

    virtual bool GetCheck() const = 0;
    virtual void SetCheck(bool checked) = 0;

    // The cursor resource shown over the control; 0 the default one.
    void SetCursorId(int id);
    void SetTooltipText(const wxString& text);
    wxColour SetTextColor(const wxColour& colour);
    wxColour GetTextColor() const { return textColor_; }

    bool IsHovering() const { return hover_; }
    bool IsPressed() const { return pressed_; }
    // The pushed look: the mouse went down on the control and is over it now.
    bool IsPushed() const { return pushed_; }
    bool HasFocusFlag() const { return hasFocus_; }
    DrawMode GetDrawMode() const { return drawMode_; }
    int GetMargin() const { return margin_; }
    bool HasBorder() const { return border_; }
    bool ShowsText() const { return showText_; }
    // The mask's shape; empty when the control has no mask.
    const wxRegion& GetShape() const { return shape_; }
    bool InShape(const wxPoint& point) const;
    // The picture last painted.
    wxImage GetPicture() const { return buffer_.ToImage(); }
    // Paints the control's picture now, as its paint handler does.
    void DrawPicture();

    bool AcceptsFocus() const override { return true; }

protected:
    // The item's state as the drawing sees it.
    struct ItemState {
        bool disabled = false;
        bool selected = false;
        bool focus = false;
    };
    virtual void DrawItem(gdi::DeviceContext& dc, const gdi::RectL& rect,
                          const ItemState& state) = 0;
    virtual void HandleLeftDown();
    virtual void HandleLeftUp(bool overControl) = 0;
    virtual void HandleSpace() = 0;
    // The private uncheck message arrived.
    virtual void HandleUncheck() = 0;

    // Stores the drawing settings: the mode clamped to 0..2, a negative margin taken as 0.
    void StoreLook(int drawMode, bool border, int margin, bool showText);
    // Shapes the control after the mask; in plain mode it also takes the mask's size.
    void ShapeFromMask();
    void ClearShape();
    void DrawState(gdi::DeviceContext& dc, const SkinBitmap& bitmap, const gdi::RectL& rect) const;
    // Edge, embossed disabled caption and focus rectangle as both controls draw them.
    void DrawDisabled(gdi::DeviceContext& dc, const SkinBitmap& disabled, const gdi::RectL& rect,
                      const gdi::RectL& caption, bool leftAligned);
    void DrawFocusAndCaption(gdi::DeviceContext& dc, const gdi::RectL& rect,
                             const gdi::RectL& caption, const ItemState& state, bool leftAligned);
    void PostUncheckToGroup();
    // BN_CLICKED: the parent's button handler.
    void SendClickToParent();
    void BeginPress();
    void EndPress();
    void Repaint();

    SkinBitmap mask_;
    bool hover_ = false;
    bool pressed_ = false;
    bool pushed_ = false;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnUncheck(wxCommandEvent& event);
    void Render();

    Kind kind_;
    bool groupStart_ = false;
    bool hasFocus_ = false;
    bool showText_ = false;
    bool border_ = false;
    int margin_ = 0;
    DrawMode drawMode_ = DrawMode::kStretched;
    wxColour textColor_;
    wxRegion shape_;
    BackBuffer buffer_;
    std::unique_ptr<gdi::Font> font_;
};

}  // namespace MFC_Controls
