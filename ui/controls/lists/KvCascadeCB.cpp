/*
 * Shows a drop-down box whose list opens as a chain of lists, one for each level of a nested path
 * text. Whole paths fill the lists, while a flat list of leaves gives the indices callers use.
 * ShowDropDown opens the first level, OpenLevel adds deeper ones and CloseAbove removes them from
 * the deepest up. While open, the box takes the focus and mouse capture, so its own handlers work
 * out which list the pointer is in. Choose commits a leaf and Cancel closes without changing the
 * selection.
 */
#include "ui/controls/lists/KvCascadeCB.h"

#include <wx/settings.h>

#include <algorithm>

#include "ui/controls/lists/CascadePath.h"
#include "ui/controls/lists/KvCascadeLB.h"
#include "ui/controls/skin/SkinDrawing.h"

namespace MFC_Controls {

// CBN_SELCHANGE follows the pointer's highlight, CBN_SELENDOK announces a chosen leaf, and
// CBN_SELENDCANCEL tells that the list closed without a choice.
wxDEFINE_EVENT(CBN_SELCHANGE, wxCommandEvent);
wxDEFINE_EVENT(CBN_SELENDOK, wxCommandEvent);
wxDEFINE_EVENT(CBN_SELENDCANCEL, wxCommandEvent);

namespace {

constexpr int kHoverTimerId = 11112;
constexpr int kDelayTimerId = 11113;

// Puts a level and an item into one int, so a timer target can be stored and compared as one
// value. Level 2, item 5 gives 131077. The mask keeps a negative item from overwriting the level.
int Pack(int level, int item) { return level << 16 | (item & 0xFFFF); }
int LevelOf(int target) { return target >> 16; }
int ItemOf(int target) { return target & 0xFFFF; }

}  // namespace

// wxWANTS_CHARS brings Tab, Enter and the arrows to OnKeyDown instead of the dialog's navigation.
KvCascadeCB::KvCascadeCB(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      hoverTimer_(this, kHoverTimerId),
      delayTimer_(this, kDelayTimerId) {
    // OnPaint covers the whole client area, so the background is not erased separately, which
    // would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    font_ = SkinDrawing::FontOf(GetFont());
    Bind(wxEVT_PAINT, &KvCascadeCB::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &KvCascadeCB::OnButtonDown, this);
    // The second press of a quick pair arrives as a double click, so it is handled as an ordinary
    // press.
    Bind(wxEVT_LEFT_DCLICK, &KvCascadeCB::OnButtonDown, this);
    Bind(wxEVT_LEFT_UP, &KvCascadeCB::OnButtonUp, this);
    Bind(wxEVT_MOTION, &KvCascadeCB::OnMotion, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &KvCascadeCB::OnCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &KvCascadeCB::OnKeyDown, this);
    Bind(wxEVT_TIMER, &KvCascadeCB::OnHoverTimer, this, kHoverTimerId);
    Bind(wxEVT_TIMER, &KvCascadeCB::OnDelayTimer, this, kDelayTimerId);
}

// The timers must stop and the capture must go before the window does; wxWidgets does not allow a
// window to be destroyed while it holds the mouse.
KvCascadeCB::~KvCascadeCB() {
    hoverTimer_.Stop();
    delayTimer_.Stop();
    CloseAbove(-1);
    if (HasCapture()) ReleaseMouse();
}

// Lists are sized, and deeper ones placed, by this one value, so the rows have to be drawn and
// hit-tested with it as well.
int KvCascadeCB::ItemHeight() const { return std::max(GetCharHeight() + 4, 16); }

KvCascadeCB* KvCascadeCB::ReplacePlaceholder(wxWindow& placeholder) {
    // Position, parent and id are read before Destroy, after which the placeholder may no longer
    // be used. The new control takes over its id, so handlers bound by id keep working, and the
    // parent owns it.
    const wxRect rect = placeholder.GetRect();
    wxWindow* parent = placeholder.GetParent();
    const wxWindowID id = placeholder.GetId();
    placeholder.Destroy();
    return new KvCascadeCB(parent, id, rect.GetPosition(), rect.GetSize());
}

// Returns the index of the path, not of a leaf: "a>b;c<" adds one path but two leaves, and the
// selection counts leaves.
int KvCascadeCB::AddString(const std::string& path) {
    for (const std::string& leaf : CascadePath::Leaves(path)) leaves_.push_back(leaf);
    paths_.push_back(path);
    Refresh();
    return static_cast<int>(paths_.size()) - 1;
}

void KvCascadeCB::ResetContent() {
    paths_.clear();
    leaves_.clear();
    selected_ = -1;
    Refresh();
}

std::string KvCascadeCB::GetLBText(int index) const {
    // An index of -1, meaning no selection, gives an empty text, so OnPaint needs no special case.
    return index >= 0 && index < GetCount() ? leaves_[static_cast<std::size_t>(index)]
                                            : std::string();
}

// Closed, this is the committed leaf; open, it follows the highlight in the deepest list, before
// anything is committed.
int KvCascadeCB::GetCurSel() const {
    if (top_ < 0) return selected_;
    const KvCascadeLB* level = levels_[static_cast<std::size_t>(top_)];
    return level->LeafIndexOf(level->GetCurSel());
}

void KvCascadeCB::SetCurSel(int index) {
    // Open lists are moved to the leaf as well. An index out of range leaves nothing selected.
    if (top_ >= 0) SelectPath(0, index);
    selected_ = index >= 0 && index < GetCount() ? index : -1;
    Refresh();
}

KvCascadeLB* KvCascadeCB::GetLevel(int level) const {
    // A null result means the level is not open, and callers use it as that test.
    return level >= 0 && level <= top_ ? levels_[static_cast<std::size_t>(level)] : nullptr;
}

void KvCascadeCB::ShowDropDown(bool show) {
    if (show && top_ < 0) {
        auto* first = new KvCascadeLB(this, ItemHeight(), 0);
        for (const std::string& path : paths_) first->AddString(path);
        const wxRect combo = GetScreenRect();
        first->SetSize(combo.x, combo.GetBottom() + 1,
                       std::max(combo.width, first->GetNeededWidth()),
                       ItemHeight() * first->GetCount() + 2);
        // The list is registered before SelectPath runs, because GetLevel finds just the levels up
        // to top_.
        levels_.push_back(first);
        top_ = 0;
        first->Show();
        SetFocus();
        SelectPath(0, selected_);
        if (!HasCapture()) CaptureMouse();
        // Until the pointer has been over a list, releasing the button outside does not cancel;
        // otherwise the click that opens the box would close it again.
        entered_ = false;
        return;
    }
    if (!show && top_ >= 0) {
        CloseAbove(-1);
        hoverTimer_.Stop();
        delayTimer_.Stop();
        if (HasCapture()) ReleaseMouse();
        entered_ = false;
    }
}

// Keeps top_ in step with levels_ by removing both from the end. A level of -1 closes the whole
// chain.
void KvCascadeCB::CloseAbove(int level) {
    while (top_ > level) {
        levels_.back()->Destroy();
        levels_.pop_back();
        --top_;
    }
}

// Opens the list for one branch, replacing whatever was open below that level. Leaves, empty
// texts, items out of range and levels beyond kMaxLevels are refused with false, leaving the open
// lists as they are.
bool KvCascadeCB::OpenLevel(int level, int item) {
    KvCascadeLB* list = GetLevel(level);
    if (!list || item < 0 || item >= list->GetCount() || level + 1 >= kMaxLevels) return false;
    const std::string& text = list->GetText(item);
    if (text.empty() || !CascadePath::IsBranch(text)) return false;
    CloseAbove(level);
    // The new list gets the leaf number its branch starts at, so its items can be turned into
    // indices for the whole box. After "x", the branch "a>b;c<" starts at 1 and "c" is leaf 2.
    auto* next = new KvCascadeLB(this, ItemHeight(), list->LeafBaseOf(item));
    for (const std::string& child : CascadePath::Children(text)) next->AddString(child);
    // OnHoverTimer compares this to see whether the list for an item is already open.
    next->openedFor = Pack(level, item);
    const wxRect at = list->GetScreenRect();
    const int width = next->GetNeededWidth() + (next->HasBranches() ? ItemHeight() : 0);
    // The list stands to the right of its parent, level with the row it belongs to.
    next->SetSize(at.GetRight() + 1, at.y + item * ItemHeight(), width,
                  ItemHeight() * next->GetCount() + 2);
    levels_.push_back(next);
    top_ = level + 1;
    next->Show();
    next->SetCurSel(0);
    return true;
}

// Highlights leaf n, counted from the start of this list, opening the branches on the way. With
// "x", "a>b;c<", "d" and n 2, "x" takes 0 and the branch covers 1 and 2, so the call goes down
// with 2 - 1 = 1 and finds "c". The result is relative to the last list reached, and -1 means no
// match, as for n -1.
int KvCascadeCB::SelectPath(int level, int n) {
    KvCascadeLB* list = GetLevel(level);
    if (!list) return -1;
    int count = 0;
    for (int i = 0; i < list->GetCount(); ++i) {
        const std::string& text = list->GetText(i);
        if (!CascadePath::IsBranch(text)) {
            if (count == n) {
                list->SetCurSel(i);
                // A leaf has no list of its own, so lists left open from another branch are
                // closed.
                CloseAbove(level);
                return count;
            }
            ++count;
            continue;
        }
        const int leaves = CascadePath::LeafCount(text);
        if (n >= count && n < count + leaves) {
            list->SetCurSel(i);
            OpenLevel(level, i);
            return SelectPath(level + 1, n - count);
        }
        count += leaves;
    }
    return -1;
}

int KvCascadeCB::LevelAt(const wxPoint& screen) const {
    // The deepest list is tried first, so where lists overlap the one opened last gets the point.
    for (int level = top_; level >= 0; --level) {
        if (levels_[static_cast<std::size_t>(level)]->GetScreenRect().Contains(screen))
            return level;
    }
    return -1;
}

void KvCascadeCB::Notify(wxEventType type) {
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    // During CBN_SELCHANGE this is still the committed leaf; a handler that wants the highlighted
    // one has to call GetCurSel.
    event.SetInt(selected_);
    ProcessWindowEvent(event);
}

void KvCascadeCB::Choose(int level) {
    KvCascadeLB* list = GetLevel(level);
    if (!list) return;
    const int item = list->GetCurSel();
    if (item < 0) return;
    // A branch cannot be the selection, so choosing it opens its list and the drop-down stays up.
    if (CascadePath::IsBranch(list->GetText(item))) {
        if (OpenLevel(level, item)) GetLevel(level + 1)->SetCurSel(0);
        return;
    }
    // The selection is stored before CBN_SELENDOK goes out, so the handler sees the new value. The
    // lists close last, and list must not be used after that.
    selected_ = list->LeafIndexOf(item);
    Refresh();
    Notify(CBN_SELENDOK);
    ShowDropDown(false);
}

void KvCascadeCB::Cancel() {
    // Once the lists are closed, GetCurSel is back to the committed leaf, so the handler does not
    // see the abandoned highlight.
    ShowDropDown(false);
    Notify(CBN_SELENDCANCEL);
}

void KvCascadeCB::OnButtonDown(wxMouseEvent& event) {
    mouseDown_ = true;
    if (top_ < 0) {
        SetFocus();
        ShowDropDown(true);
        return;
    }
    const wxPoint screen = ClientToScreen(event.GetPosition());
    const int level = LevelAt(screen);
    // The capture brings presses outside the lists here too, and they close the drop-down.
    if (level < 0) {
        Cancel();
        return;
    }
    KvCascadeLB* list = levels_[static_cast<std::size_t>(level)];
    // Pressing another item closes the lists that belong to the old one; the highlight itself
    // moves on release.
    if (list->ItemFromPoint(list->ScreenToClient(screen)) != list->GetCurSel()) CloseAbove(level);
}

void KvCascadeCB::OnMotion(wxMouseEvent& event) {
    const wxPoint screen = ClientToScreen(event.GetPosition());
    // A repeated event at the same point is ignored, so it cannot restart the timers or undo a
    // highlight moved by the keys.
    if (screen == lastMove_ || top_ < 0) return;
    lastMove_ = screen;
    const int level = LevelAt(screen);
    if (level < 0) {
        hoverTimer_.Stop();
        delayTimer_.Stop();
        return;
    }
    entered_ = true;
    KvCascadeLB* list = levels_[static_cast<std::size_t>(level)];
    const int item = list->ItemFromPoint(list->ScreenToClient(screen));
    // Resting on the highlighted item opens its branch after kHoverMs. A running timer is left
    // alone, or small movements would keep putting that off.
    if (item == list->GetCurSel()) {
        if (!hoverTimer_.IsRunning()) {
            hoverTarget_ = Pack(level, item);
            hoverTimer_.StartOnce(kHoverMs);
        }
        return;
    }
    // With a deeper list open, a change in a list above it waits, so the pointer can cross other
    // rows on its way to the deeper list. Further moves update the target without restarting the
    // timer.
    if (level < top_) {
        delayedTarget_ = Pack(level, item);
        if (!delayTimer_.IsRunning()) delayTimer_.StartOnce(kDelayMs);
        return;
    }
    delayTimer_.Stop();
    list->SetCurSel(item);
    Notify(CBN_SELCHANGE);
    hoverTarget_ = Pack(level, item);
    hoverTimer_.StartOnce(kHoverMs);
}

void KvCascadeCB::OnHoverTimer(wxTimerEvent&) {
    const int level = LevelOf(hoverTarget_);
    // The list may have closed while the timer ran, in which case the target is out of date.
    if (hoverTarget_ < 0 || level > top_) return;
    const KvCascadeLB* above = GetLevel(level + 1);
    // Opening the same branch again would throw away its list along with the highlight and any
    // deeper lists.
    if (above && above->openedFor == hoverTarget_) return;
    OpenLevel(level, ItemOf(hoverTarget_));
}

void KvCascadeCB::OnDelayTimer(wxTimerEvent&) {
    const int level = LevelOf(delayedTarget_);
    KvCascadeLB* list = GetLevel(level);
    if (delayedTarget_ < 0 || !list) return;
    // The pointer stayed in the upper list, so the deeper ones go, the highlight moves, and a
    // further hover wait decides whether the new item opens.
    CloseAbove(level);
    list->SetCurSel(ItemOf(delayedTarget_));
    hoverTarget_ = delayedTarget_;
    hoverTimer_.StartOnce(kHoverMs);
}

void KvCascadeCB::OnButtonUp(wxMouseEvent& event) {
    const bool wasDown = mouseDown_;
    mouseDown_ = false;
    // A release counts just when its press came to this box.
    if (top_ < 0 || !wasDown) return;
    const wxPoint screen = ClientToScreen(event.GetPosition());
    const int level = LevelAt(screen);
    if (level >= 0) {
        KvCascadeLB* list = levels_[static_cast<std::size_t>(level)];
        // The highlight is moved to the released item first because Choose works on the
        // highlighted one.
        list->SetCurSel(list->ItemFromPoint(list->ScreenToClient(screen)));
        Choose(level);
        return;
    }
    // Reached with the pointer outside the lists: the release after the opening click keeps them
    // open, while one after a visit to a list cancels.
    if (entered_) Cancel();
}

void KvCascadeCB::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // Without the capture, presses outside would no longer arrive, so the open lists are closed.
    if (top_ >= 0) Cancel();
}

void KvCascadeCB::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    KvCascadeLB* list = GetLevel(top_);
    switch (key) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            // Closed, the box leaves Enter to the dialog's default button.
            if (!list) {
                event.Skip();
                return;
            }
            Choose(top_);
            return;
        case WXK_ESCAPE:
            if (list) Cancel();
            return;
        case WXK_LEFT:
            // Left goes back one level but keeps the first list open; Escape closes that one.
            if (top_ > 0) CloseAbove(top_ - 1);
            return;
        case WXK_UP:
            if (list) list->SetCurSel(std::max(0, list->GetCurSel() - 1));
            return;
        case WXK_RIGHT:
            // OpenLevel has raised top_ by the time GetLevel is called, so the highlight goes into
            // the new list.
            if (list && OpenLevel(top_, list->GetCurSel())) GetLevel(top_)->SetCurSel(0);
            return;
        case WXK_DOWN:
            if (!list) {
                ShowDropDown(true);
                return;
            }
            list->SetCurSel(std::min(list->GetCount() - 1, list->GetCurSel() + 1));
            return;
        case WXK_TAB:
            // Tab is swallowed while the lists are open, which keeps the focus on the box that
            // serves them.
            if (list) return;
            event.Skip();
            return;
        default:
            break;
    }
    const int unicode = event.GetUnicodeKey();
    if (!list || unicode == WXK_NONE || unicode < ' ') {
        event.Skip();
        return;
    }
    const wxString typed = wxString(static_cast<wxUniChar>(unicode)).Lower();
    // The search starts after the highlighted leaf and wraps, so pressing the same letter again
    // walks through the matches. With 5 leaves and the highlight on 3 the order is 4, 0, 1, 2, 3.
    // The match is highlighted, and Enter commits it.
    const int current = GetCurSel();
    for (int step = 1; step <= GetCount(); ++step) {
        const int candidate = (current + step) % GetCount();
        if (!wxString::FromUTF8(GetLBText(candidate)).Lower().StartsWith(typed)) continue;
        SelectPath(0, candidate);
        return;
    }
}

void KvCascadeCB::OnPaint(wxPaintEvent&) {
    {
        const wxSize client = GetClientSize();
        std::unique_ptr<gdi::DeviceContext> dc = buffer_.Begin(client);
        const gdi::RectL all{0, 0, client.GetWidth(), client.GetHeight()};
        // Filling the whole area and then a copy one pixel smaller leaves a one-pixel frame.
        SkinDrawing::Fill(*dc, all, wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW));
        SkinDrawing::Fill(*dc, SkinDrawing::Inflated(all, -1),
                          wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
        dc->SelectFont(font_.get());
        // The arrow button is a square as wide as the box is high.
        const int button = client.GetHeight();
        // The caption is the committed leaf, even while the lists highlight another.
        SkinDrawing::DrawCaption(*dc, wxString::FromUTF8(GetLBText(selected_)),
                                 {4, 0, client.GetWidth() - button, client.GetHeight()},
                                 wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT),
                                 SkinDrawing::Align::kLeft);
        const gdi::RectL arrow{client.GetWidth() - button, 0, client.GetWidth(),
                               client.GetHeight()};
        SkinDrawing::Fill(*dc, SkinDrawing::Inflated(arrow, -1),
                          wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
        SkinDrawing::DrawEdge(*dc, arrow, top_ < 0);
        const int d = arrow.left + button / 2;
        const int e = client.GetHeight() / 2 + button / 8;
        const wxColour ink = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
        // The arrow is built from its tip upwards, each row two pixels wider than the one below. A
        // height of 20 gives six rows, from 1 pixel wide at y 12 to 11 pixels at y 7.
        for (int row = 0; row <= button / 4; ++row) {
            SkinDrawing::Fill(*dc, {d - row, e - row, d + row + 1, e - row + 1}, ink);
        }
    }
    // The inner block has ended by now, so the device context is released before the buffer is
    // copied to the window.
    buffer_.Present(*this);
}

}  // namespace MFC_Controls
