/*
 * Gives the skinned buttons their shared mouse, keyboard, focus and group behaviour and their
 * painting frame. The event handlers keep pressed_ (a press is going on), pushed_ (the button
 * looks down), hover_ and hasFocus_ up to date and pass the action on to HandleLeftDown,
 * HandleLeftUp, HandleSpace or HandleUncheck. Painting goes from Render to DrawPicture, which
 * fills the back buffer, hands the state to DrawItem and leaves the result to be presented. A
 * shape made from the mask limits where the mouse counts as being over the button.
 */
#include "ui/controls/skin/SkinButtonBase.h"

#include <wx/settings.h>

#include <algorithm>

#include "ui/controls/UiResources.h"
#include "ui/controls/skin/SkinDrawing.h"

namespace MFC_Controls {

// Queued by PostUncheckToGroup to the other buttons of a group; the constructor binds it, so each
// receiver ends up in its HandleUncheck.
wxDEFINE_EVENT(SKIN_MESSAGE_UNCHECK, wxCommandEvent);

namespace {

gdi::RectL ToRectL(const wxSize& size) { return {0, 0, size.GetWidth(), size.GetHeight()}; }

}  // namespace

SkinButtonBase::SkinButtonBase(wxWindow* parent, wxWindowID id, const wxString& text,
                               const wxPoint& pos, const wxSize& size, Kind kind)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      kind_(kind),
      textColor_(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)) {
    SetLabel(text);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &SkinButtonBase::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &SkinButtonBase::OnLeftDown, this);
    // The second press of a quick pair arrives as a double click instead of a button-down, so
    // without this binding every other fast click would be lost.
    Bind(wxEVT_LEFT_DCLICK, &SkinButtonBase::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &SkinButtonBase::OnLeftUp, this);
    Bind(wxEVT_MOTION, &SkinButtonBase::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &SkinButtonBase::OnLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &SkinButtonBase::OnCaptureLost, this);
    Bind(wxEVT_SET_FOCUS, &SkinButtonBase::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &SkinButtonBase::OnFocus, this);
    Bind(wxEVT_KEY_DOWN, &SkinButtonBase::OnKeyDown, this);
    Bind(SKIN_MESSAGE_UNCHECK, &SkinButtonBase::OnUncheck, this);
}

// A group runs from a button that starts one up to the next such button, in the parent's child
// order; children of other kinds are ignored and do not break it. The result begins after this
// button and wraps round: with A, B, C, D, where A and D start groups, B gets C and then A.
std::vector<SkinButtonBase*> SkinButtonBase::OtherGroupMembers() const {
    std::vector<SkinButtonBase*> siblings;
    for (wxWindow* child : GetParent()->GetChildren()) {
        if (auto* skinned = dynamic_cast<SkinButtonBase*>(child)) siblings.push_back(skinned);
    }
    const auto self = std::find(siblings.begin(), siblings.end(), this);
    auto first = self;
    while (first != siblings.begin() && !(*first)->StartsGroup()) --first;
    auto last = self + 1;
    while (last != siblings.end() && !(*last)->StartsGroup()) ++last;
    std::vector<SkinButtonBase*> others(self + 1, last);
    others.insert(others.end(), first, self);
    return others;
}

void SkinButtonBase::SetCursorId(int id) {
    SetCursor(id ? UiResources::LoadCursor(id) : wxNullCursor);
}

void SkinButtonBase::SetTooltipText(const wxString& text) { SetToolTip(text); }

wxColour SkinButtonBase::SetTextColor(const wxColour& colour) {
    const wxColour previous = textColor_;
    textColor_ = colour;
    Repaint();
    return previous;
}

bool SkinButtonBase::InShape(const wxPoint& point) const {
    if (!wxRect(GetClientSize()).Contains(point)) return false;
    // An empty region means that no mask was set, so the whole client area counts.
    return shape_.IsEmpty() || shape_.Contains(point) == wxInRegion;
}

// Values out of range are pulled in instead of refused: a draw mode of 7 becomes 2 (tiled) and a
// margin of -3 becomes 0, which also turns the focus rectangle off.
void SkinButtonBase::StoreLook(int drawMode, bool border, int margin, bool showText) {
    drawMode_ = static_cast<DrawMode>(std::clamp(drawMode, 0, 2));
    border_ = border;
    margin_ = std::max(margin, 0);
    showText_ = showText;
}

void SkinButtonBase::ShapeFromMask() {
    shape_ = RegionFromMask(mask_);
    // Plain drawing does not scale, so the control takes the mask's size to fit it exactly. In the
    // other modes the picture adapts to the control.
    if (drawMode_ == DrawMode::kPlain) SetSize(mask_.GetWidth(), mask_.GetHeight());
    Repaint();
}

void SkinButtonBase::ClearShape() { shape_.Clear(); }

void SkinButtonBase::DrawState(gdi::DeviceContext& dc, const SkinBitmap& bitmap,
                               const gdi::RectL& rect) const {
    // The mask is applied before drawing, so in stretched mode picture and mask scale together.
    // Masked-out pixels take the parent's background colour and blend in with it. Tiling ignores
    // the mask.
    if (drawMode_ != DrawMode::kTiled && mask_.IsOk()) {
        bitmap.MaskedOver(mask_, GetParent()->GetBackgroundColour()).Draw(dc, rect, drawMode_);
        return;
    }
    bitmap.Draw(dc, rect, drawMode_);
}

void SkinButtonBase::DrawDisabled(gdi::DeviceContext& dc, const SkinBitmap& disabled,
                                  const gdi::RectL& rect, const gdi::RectL& caption,
                                  bool leftAligned) {
    if (disabled.IsOk()) {
        DrawState(dc, disabled, rect);
    } else {
        SkinDrawing::Fill(dc, rect, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    }
    if (border_) SkinDrawing::DrawEdge(dc, rect, true);
    if (!showText_) return;
    const auto align = leftAligned ? SkinDrawing::Align::kLeft : SkinDrawing::Align::kCentre;
    SkinDrawing::DrawCaption(dc, GetLabel(), caption,
                             wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT), align);
    // The grey text goes over the highlight one pixel up and to the left, which leaves a light rim
    // at the lower right and makes the caption look engraved.
    SkinDrawing::DrawCaption(dc, GetLabel(), SkinDrawing::Offset(caption, -1, -1),
                             wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT), align);
}

void SkinButtonBase::DrawFocusAndCaption(gdi::DeviceContext& dc, const gdi::RectL& rect,
                                         const gdi::RectL& caption, const ItemState& state,
                                         bool leftAligned) {
    if (border_) SkinDrawing::DrawEdge(dc, rect, !state.selected);
    if (state.focus && margin_ > 0) {
        SkinDrawing::DrawFocusRect(dc, SkinDrawing::Inflated(rect, -margin_));
    }
    if (!showText_) return;
    SkinDrawing::DrawCaption(dc, GetLabel(), caption, textColor_,
                             leftAligned ? SkinDrawing::Align::kLeft : SkinDrawing::Align::kCentre);
}

// The messages are queued, so the others change only when the event loop gets to them, after the
// current handler returns. wxQueueEvent takes ownership of its event, hence a new one for each
// receiver and no delete here.
void SkinButtonBase::PostUncheckToGroup() {
    for (SkinButtonBase* other : OtherGroupMembers()) {
        auto* message = new wxCommandEvent(SKIN_MESSAGE_UNCHECK, GetId());
        message->SetEventObject(this);
        wxQueueEvent(other, message);
    }
}

// Runs the handlers before it returns: first those of the button itself, then, as a command event
// travels upwards, those of the parent.
void SkinButtonBase::SendClickToParent() {
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    ProcessWindowEvent(click);
}

// Capturing the mouse brings the release here even if it happens outside the window. The check
// avoids capturing twice, which the toolkit does not allow.
void SkinButtonBase::BeginPress() {
    if (!HasCapture()) CaptureMouse();
    pressed_ = true;
    pushed_ = true;
    Repaint();
}

void SkinButtonBase::EndPress() {
    if (HasCapture()) ReleaseMouse();
    pressed_ = false;
    pushed_ = false;
    Repaint();
}

void SkinButtonBase::Repaint() {
    Refresh();
    Update();
}

void SkinButtonBase::HandleLeftDown() { BeginPress(); }

void SkinButtonBase::DrawPicture() {
    std::unique_ptr<gdi::DeviceContext> dc = buffer_.Begin(GetClientSize());
    if (!font_) font_ = SkinDrawing::FontOf(GetFont());
    dc->SelectFont(font_.get());
    const gdi::RectL rect = ToRectL(GetClientSize());
    // Painted first so that pixels which DrawItem leaves alone, such as those beside a plain
    // picture, show the parent's colour and not an older frame.
    SkinDrawing::Fill(*dc, rect, GetParent()->GetBackgroundColour());
    ItemState state;
    state.disabled = !IsEnabled();
    // Follows pushed_ and not pressed_, so a press dragged off the button is drawn up although it
    // is still going on.
    state.selected = pushed_;
    state.focus = hasFocus_;
    DrawItem(*dc, rect, state);
}

void SkinButtonBase::OnPaint(wxPaintEvent&) { Render(); }

void SkinButtonBase::Render() {
    DrawPicture();
    buffer_.Present(*this);
}

void SkinButtonBase::OnLeftDown(wxMouseEvent& event) {
    if (!InShape(event.GetPosition())) return;
    if (hover_) hover_ = false;
    SetFocus();
    HandleLeftDown();
}

// A release off the shape still counts if the press began here, since the press has to be ended;
// the flag tells HandleLeftUp whether the mouse was over the button. A release that is neither is
// ignored.
void SkinButtonBase::OnLeftUp(wxMouseEvent& event) {
    const bool over = InShape(event.GetPosition());
    if (!over && !pressed_) return;
    HandleLeftUp(over);
}

void SkinButtonBase::OnMotion(wxMouseEvent& event) {
    const bool over = InShape(event.GetPosition());
    // While the button is held, moving off and back on only toggles the pushed look, with a
    // repaint just when it changes; hover stays as it is until the press ends.
    if (pressed_ && HasCapture()) {
        if (pushed_ != over) {
            pushed_ = over;
            Repaint();
        }
        return;
    }
    if (hover_ == over) return;
    hover_ = over;
    Repaint();
}

void SkinButtonBase::OnLeave(wxMouseEvent&) {
    if (!hover_) return;
    hover_ = false;
    Repaint();
}

// The toolkit requires a window that captures the mouse to handle this event. The capture is
// already gone, so only the state is reset, and no click follows.
void SkinButtonBase::OnCaptureLost(wxMouseCaptureLostEvent&) {
    pressed_ = false;
    pushed_ = false;
    Repaint();
}

// A press the mouse still holds outlives the focus: the program may move the focus while the
// user presses (a page drawn late takes it for the page), and the release still clicks.
void SkinButtonBase::OnFocus(wxFocusEvent& event) {
    hasFocus_ = event.GetEventType() == wxEVT_SET_FOCUS;
    if (!hasFocus_ && pressed_ && !HasCapture()) EndPress();
    Repaint();
    event.Skip();
}

void SkinButtonBase::OnKeyDown(wxKeyEvent& event) {
    // Other keys go on to the default handling; the space bar is used up here.
    if (event.GetKeyCode() != WXK_SPACE) {
        event.Skip();
        return;
    }
    HandleSpace();
}

void SkinButtonBase::OnUncheck(wxCommandEvent&) { HandleUncheck(); }

}  // namespace MFC_Controls
