/*
 * Drives a note window on a page: presses on the title bar or the grip become moves and resizes,
 * and the place is written back when the button is released. Text travels from the label to the
 * in-place editor and back through editedText_, from which the label, the collapsed title bar and
 * the stored note are filled. The editor's mouse-out message ends an edit, and so does collapsing.
 * Changes are made to the note object first and then saved through the page control.
 */
#include "ui/controls/page/StickyNoteCtrl.h"

#include <wx/dcclient.h>
#include <wx/utils.h>

#include <algorithm>

#include "book/StickyNote.h"
#include "book/StickyNoteList.h"
#include "pdf/content/page/Page.h"
#include "ui/controls/DeleteNoteDlg.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/controls/page/StickyEditCtrl.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/controls/skin/SkinButtonCtrl.h"

namespace MFC_Controls {

namespace {

constexpr int kMinimiseTip = 282;
constexpr int kDeleteTip = 283;
constexpr int kTitleColour = 284;
constexpr int kBodyColour = 285;
constexpr int kEmptyText = 287;
constexpr int kButtonSize = 14;
constexpr int kLabelInset = 7;
// How close to the view area's far edges a note may be dragged.
constexpr int kKeepVisible = 20;

// Turns "a\r\nb" into "a\nb". A carriage return on its own is dropped too, without leaving a line
// break: "a\rb" becomes "ab".
std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

}  // namespace

StickyNoteCtrl::StickyNoteCtrl(PageCtrl& page)
    : page_(page),
      titleColour_(UiResources::LoadColor(kTitleColour)),
      bodyColour_(UiResources::LoadColor(kBodyColour)) {}

bool StickyNoteCtrl::Create(wxWindowID id, const wxRect& rect) {
    if (!wxWindow::Create(&page_, id, rect.GetPosition(), rect.GetSize(),
                          wxBORDER_NONE | wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE))
        return false;
    // OnPaint covers the whole client area, so the background need not be erased first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const wxSize client = GetClientSize();
    titleBar_ = wxRect(0, 0, client.GetWidth(), kTitleHeight);
    body_ = wxRect(0, kTitleHeight, client.GetWidth(), client.GetHeight() - kTitleHeight);
    expandedSize_ = rect.GetSize();
    CreateChildren();
    editedText_ = note_ ? WithoutCarriageReturns(note_->GetText()) : std::string();
    ShowText();
    // Bound once the children exist, because handlers such as OnSize and OnButton reach the child
    // controls.
    Bind(wxEVT_PAINT, &StickyNoteCtrl::OnPaint, this);
    Bind(wxEVT_SIZE, &StickyNoteCtrl::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &StickyNoteCtrl::OnLeftDown, this);
    Bind(wxEVT_MOTION, &StickyNoteCtrl::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &StickyNoteCtrl::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &StickyNoteCtrl::OnCaptureLost, this);
    Bind(wxEVT_BUTTON, &StickyNoteCtrl::OnButton, this);
    Bind(NoteEditMouseout, [this](RegisteredMessageEvent&) { FinishEditing(); });
    grip_ = wxRect(body_.GetRight() + 1 - kGrip, body_.GetBottom() + 1 - kGrip, kGrip, kGrip);
    // Done when the full size is in place, since ApplyCollapsed remembers the current size as the
    // one to go back to.
    if (note_ && note_->IsCollapsed()) ApplyCollapsed(true);
    ComeToTop();
    return true;
}

// The offsets count back from the right edge r. With r = 200 the delete button starts at 181, the
// minimise button at 164 and the title label runs from 3 to 159, so it stays clear of both. OnSize
// repeats these offsets and must be changed together with them.
void StickyNoteCtrl::CreateChildren() {
    const int r = titleBar_.GetRight() + 1;
    const int t = titleBar_.GetTop();
    delete_ = new SkinButtonCtrl(this, kDeleteButton, wxString(), wxPoint(r - 19, t + 3),
                                 wxSize(kButtonSize, kButtonSize));
    delete_->SetBitmaps(510, 509, 0, 0, 0, 0, 0, false, 0, true);
    delete_->SetTooltipText(UiResources::LoadText(kDeleteTip));
    minimise_ = new SkinButtonCtrl(this, kMinimiseButton, wxString(), wxPoint(r - 36, t + 3),
                                   wxSize(kButtonSize, kButtonSize));
    minimise_->SetBitmaps(508, 511, 0, 0, 0, 0, 0, false, 0, true);
    minimise_->SetTooltipText(UiResources::LoadText(kMinimiseTip));
    titleLabel_ = new KvLabel(this, kTitleLabel, wxPoint(3, t + 3),
                              wxSize(std::max(r - 44, 1), kButtonSize));
    titleLabel_->SetTransparent(false);
    titleLabel_->SetEllipsis(true);
    titleLabel_->SetBkColor(titleColour_);
    // The title label lets the mouse through to the title bar, which drags the note.
    titleLabel_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        // The press comes in the label's coordinates, while OnLeftDown tests against rectangles of
        // the note window.
        event.SetPosition(event.GetPosition() + titleLabel_->GetPosition());
        OnLeftDown(event);
    });
    const wxRect inside = body_.Deflate(kLabelInset);
    textLabel_ = new KvLabel(this, kTextLabel, inside.GetPosition(), inside.GetSize());
    textLabel_->SetTransparent(false);
    textLabel_->SetBkColor(bodyColour_);
    textLabel_->SetWordWrap(true);
    textLabel_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        event.Skip();
        // The edit starts after the press has been handled, so that the label is not hidden in the
        // middle of its own mouse event. The second press of a double click does no harm, as
        // StartEditing returns when an edit is already running.
        CallAfter([this] { StartEditing(); });
    });
    textLabel_->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { StartEditing(); });
    // Parked hidden at 5 by 5 pixels; StartEditing gives it the label's rectangle.
    editor_ = new StickyEditCtrl(this, kEditor,
                                 wxRect(body_.GetLeft() + 5, body_.GetTop() + 5, 5, 5));
}

// Counts characters of the wide string, not UTF-8 bytes: 75 two-byte letters are 150 bytes and
// still come back whole. A text of 76 characters gives 78, its first 75 and three dots.
std::string StickyNoteCtrl::TitleOf(const std::string& text) {
    const wxString wide = wxString::FromUTF8(text);
    if (wide.length() <= kTitleLength) return text;
    return wide.Left(kTitleLength).utf8_string() + "...";
}

void StickyNoteCtrl::ShowText() {
    // The prompt for an empty note goes to the label alone. editedText_ stays empty, so the prompt
    // is neither offered for editing nor stored.
    textLabel_->SetText(editedText_.empty() ? UiResources::LoadString(kEmptyText) : editedText_);
}

// Raising the note would leave it above the page's scroll bars where they overlap, so these are
// brought up again afterwards.
void StickyNoteCtrl::ComeToTop() {
    Raise();
    Refresh();
    page_.BringScrollBarsToTop();
}

// Fills the window black and lays the coloured areas one pixel inside it, which leaves the frame
// and a dividing line. The title bar covers rows 1 to 19, row 20 stays black and the body starts
// at row 21. A collapsed window is 21 pixels high, so row 20 is then its bottom edge. The
// rectangles set here also serve the hit test in OnLeftDown.
void StickyNoteCtrl::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawRectangle(0, 0, size.GetWidth(), size.GetHeight());
    titleBar_ = wxRect(1, 1, size.GetWidth() - 2, kTitleHeight - 1);
    dc.SetBrush(wxBrush(titleColour_));
    dc.DrawRectangle(titleBar_);
    if (collapsed_) return;
    body_ = wxRect(1, kTitleHeight + 1, size.GetWidth() - 2, size.GetHeight() - kTitleHeight - 2);
    dc.SetBrush(wxBrush(bodyColour_));
    dc.DrawRectangle(body_);
}

void StickyNoteCtrl::OnSize(wxSizeEvent& event) {
    const int cx = event.GetSize().GetWidth();
    const int cy = event.GetSize().GetHeight();
    titleBar_.SetWidth(cx);
    body_ = wxRect(0, kTitleHeight, cx, cy - kTitleHeight);
    if (!delete_) return;
    delete_->Move(cx - 19, titleBar_.GetTop() + 3);
    minimise_->Move(cx - 36, titleBar_.GetTop() + 3);
    titleLabel_->SetSize(titleBar_.GetLeft() + 3, titleBar_.GetTop() + 3,
                         std::max(cx - titleBar_.GetLeft() - 44, 1), kButtonSize);
    const wxRect inside = body_.Deflate(kLabelInset);
    // In a collapsed window the body is 1 pixel high and nothing remains inside the inset, so the
    // label keeps its last size.
    if (inside.GetWidth() > 0 && inside.GetHeight() > 0) textLabel_->SetSize(inside);
    // A shown editor is left alone: FinishEditing takes the label's rectangle from it.
    if (!editor_->IsShown()) editor_->SetSize(body_.GetLeft() + 5, body_.GetTop() + 5, 5, 5);
    grip_ = wxRect(cx - kGrip, cy - kGrip, kGrip, kGrip);
    Refresh();
}

void StickyNoteCtrl::OnLeftDown(wxMouseEvent& event) {
    // Dragging is measured in screen coordinates, because the window moves under the pointer and
    // client positions would shift with it.
    lastCursor_ = wxGetMousePosition();
    dragRect_ = GetRect();
    SetFocus();
    ComeToTop();
    const wxPoint at = event.GetPosition();
    drag_ = Drag::kNone;
    if (titleBar_.Contains(at)) drag_ = Drag::kMove;
    else if (!collapsed_ && grip_.Contains(at)) drag_ = Drag::kResize;
    // With the mouse captured, motion and the release still arrive here when the pointer leaves
    // the note, or when the press began on the title label.
    if (drag_ != Drag::kNone && !HasCapture()) CaptureMouse();
}

void StickyNoteCtrl::OnMotion(wxMouseEvent& event) {
    const bool overGrip = !collapsed_ && grip_.Contains(event.GetPosition());
    SetCursor(overGrip ? wxCursor(wxCURSOR_SIZENWSE) : wxNullCursor);
    const wxPoint cursor = wxGetMousePosition();
    if (!event.LeftIsDown() || drag_ == Drag::kNone || cursor == lastCursor_) return;
    // The step is counted from the last motion and applied to the rectangle the window really got,
    // so travel beyond a limit is not saved up for the way back.
    const wxPoint step = cursor - lastCursor_;
    if (drag_ == Drag::kMove) MoveBy(step);
    if (drag_ == Drag::kResize) ResizeBy(step);
    dragRect_ = GetRect();
    lastCursor_ = cursor;
}

// Limits the top left corner: in a view from 0 to 800 the left edge stays between 0 and 780. The
// inner std::max keeps the upper bound from falling below the lower one in a view narrower than 20
// pixels, which std::clamp does not allow.
void StickyNoteCtrl::MoveBy(const wxPoint& step) {
    const PageBox& view = page_.GetViewArea();
    const int left = std::clamp(dragRect_.x + step.x, static_cast<int>(view.left),
                                std::max(static_cast<int>(view.left), view.right - kKeepVisible));
    const int top = std::clamp(dragRect_.y + step.y, static_cast<int>(view.top),
                               std::max(static_cast<int>(view.top), view.bottom - kKeepVisible));
    Move(left, top);
}

// The width stays within 90 to 500, so 480 plus a step of 40 gives 500. The height has a lower
// limit of 80 and no upper one.
void StickyNoteCtrl::ResizeBy(const wxPoint& step) {
    const int width = std::clamp(dragRect_.width + step.x, kMinWidth, kMaxWidth);
    const int height = std::max(dragRect_.height + step.y, kMinHeight);
    SetSize(width, height);
}

void StickyNoteCtrl::OnLeftUp(wxMouseEvent&) {
    if (drag_ != Drag::kNone) {
        Refresh();
        if (HasCapture()) ReleaseMouse();
    }
    StoreLocation();
    drag_ = Drag::kNone;
    page_.SetFocus();
}

// wxWidgets requires a window that captures the mouse to handle this event; the drag simply ends.
void StickyNoteCtrl::OnCaptureLost(wxMouseCaptureLostEvent&) { drag_ = Drag::kNone; }

void StickyNoteCtrl::StoreLocation() {
    Kv::Page* page = page_.GetPage();
    if (!note_ || !page) return;
    // The exact inverse of the page control's placing of the window, so that a click that
    // moves nothing stores the place it read.
    const PageBox& view = page_.GetViewArea();
    std::int32_t h = 0;
    std::int32_t v = 0;
    page_.GetScrollPos(h, v);
    const wxRect rect = GetRect();
    // Adding the scroll position and taking off the view's origin gives the point WindowToPage
    // expects. The corner is converted, whereas the size is stored in window pixels as it is.
    v5r::Point corner = page_.WindowToPage(
        {static_cast<double>(rect.x + h - view.left), static_cast<double>(rect.y + v - view.top)});
    Kv::PageLocation location = note_->GetLocation();
    const std::int32_t before = location.GetPageIndex();
    std::int32_t index = page->GetPageIndex();
    // On a double page the index so far is the left page's. A corner on the right half is stored
    // in that page's own coordinates under the next index: on a spread at index 4 it goes to page
    // 5.
    if (page->IsDoubleTruck() && page_.IsOnRightPage(corner.x, corner.y)) {
        corner = page_.SpreadToRightPagePoint(corner.x, corner.y);
        ++index;
    }
    wxSize size = rect.GetSize();
    // The collapsed window is only title bar high, so the stored full size is kept; otherwise the
    // note would reopen as a strip.
    if (collapsed_ && !location.GetRectangles().empty()) {
        const v5r::Rect& previous = location.GetRectangles().front();
        size = wxSize(static_cast<int>(previous.width), static_cast<int>(previous.height));
    }
    location.SetPageIndex(index);
    location.SetRectangles({v5r::Rect(corner.x, corner.y, size.GetWidth(), size.GetHeight())});
    note_->SetLocation(location);
    page_.SaveNotes();
    // A move within the same page is saved without this call; a new page index, a new text and a
    // deletion announce a change of the notes.
    if (index != before) page_.NotesChanged();
}

void StickyNoteCtrl::OnButton(wxCommandEvent& event) {
    if (event.GetId() == kMinimiseButton) return SetCollapsed(!collapsed_);
    if (event.GetId() == kDeleteButton) return AskToDelete();
    event.Skip();
}

void StickyNoteCtrl::ApplyCollapsed(bool collapsed) {
    collapsed_ = collapsed;
    if (collapsed) {
        // The size must be remembered before the window shrinks, as expanding restores exactly
        // this value.
        expandedSize_ = GetSize();
        textLabel_->Hide();
        titleLabel_->SetText(editedText_);
        SetSize(expandedSize_.GetWidth(), kTitleHeight + 1);
    } else {
        SetSize(expandedSize_);
        textLabel_->Show();
        titleLabel_->SetText(std::string());
        titleLabel_->Refresh();
    }
    Refresh();
}

void StickyNoteCtrl::SetCollapsed(bool collapsed) {
    // Comes before the collapse: ending an edit shows the text label again and may enlarge the
    // note, and both have to happen while it is still expanded.
    FinishEditing();
    ApplyCollapsed(collapsed);
    if (!note_) return;
    note_->SetCollapsed(collapsed);
    page_.SaveNotes();
}

bool StickyNoteCtrl::IsEditing() const { return editor_ && editor_->IsShown(); }

void StickyNoteCtrl::StartEditing() {
    if (IsEditing() || collapsed_) return;
    ComeToTop();
    editor_->SetSize(textLabel_->GetRect());
    editor_->ChangeValue(wxString::FromUTF8(editedText_));
    textLabel_->Hide();
    editor_->Show();
    editor_->SetFocus();
}

// Does nothing without an edit in progress, so a late mouse-out message or a second call is
// harmless. The text reaches the label before GrowForText, which measures the label.
void StickyNoteCtrl::FinishEditing() {
    if (!IsEditing()) return;
    textLabel_->SetSize(editor_->GetRect());
    editedText_ = WithoutCarriageReturns(editor_->GetValue().utf8_string());
    ShowText();
    editor_->Hide();
    textLabel_->Show();
    if (note_) {
        note_->SetText(editedText_);
        note_->SetTitle(TitleOf(editedText_));
        page_.SaveNotes();
        page_.NotesChanged();
    }
    GrowForText();
    page_.SetFocus();
}

void StickyNoteCtrl::GrowForText() {
    const wxSize needed = textLabel_->GetTextRect().GetSize();
    const wxSize has = textLabel_->GetClientSize();
    const int wider = std::max(needed.GetWidth() - has.GetWidth(), 0);
    const int taller = std::max(needed.GetHeight() - has.GetHeight(), 0);
    if ((wider == 0 && taller == 0) || !note_) return;
    // Growth stops at 500 pixels, but a note already wider keeps its width: 480 needing 40 more
    // becomes 500, while 520 stays 520. The height grows by all that is missing.
    const wxSize size(std::min(GetSize().GetWidth() + wider, std::max(kMaxWidth, GetSize().GetWidth())),
                      GetSize().GetHeight() + taller);
    SetSize(size);
    Refresh();
    Kv::PageLocation location = note_->GetLocation();
    if (location.GetRectangles().empty()) return;
    const v5r::Rect corner = location.GetRectangles().front();
    location.SetRectangles({v5r::Rect(corner.x, corner.y, size.GetWidth(), size.GetHeight())});
    note_->SetLocation(location);
    page_.SaveNotes();
}

void StickyNoteCtrl::AskToDelete() {
    DeleteNoteDlg dialog(nullptr);
    dialog.m_pNote = this;
    if (dialog.ShowModal() != DeleteNoteDlg::IDOK) return;
    // The button's own handler is still running: the window goes once it has returned.
    CallAfter([this] { Delete(); });
}

// The page control lets go of the window first, then the note leaves the list, and note_ keeps the
// note alive through that. Destroy comes last, since no member may be touched after it.
void StickyNoteCtrl::Delete() {
    page_.RemoveNoteWindow(this);
    if (note_ && page_.GetNoteTarget().notes) {
        page_.GetNoteTarget().notes->Remove(note_);
        page_.SaveNotes();
        page_.NotesChanged();
    }
    Destroy();
}

}  // namespace MFC_Controls
