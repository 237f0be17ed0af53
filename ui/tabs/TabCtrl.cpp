/*
 * Draws a row of bitmap tabs with a frame under it and keeps the selected tab's page over the
 * frame. pages_ and tabs_ run in parallel, index for index; selected_ is the chosen tab and
 * current_ the page last shown, and the two can differ between SetCurSel and ShowCurrentPage. A
 * click on a tab runs through OnLeftDown, SetCurSel and OnSelChange, with the notifications around
 * them in a fixed order. Layout starts from GetItemRect, which depends on firstShown_, and
 * painting goes through a back buffer.
 */
#include "ui/tabs/TabCtrl.h"

#include <algorithm>

#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/skin/SkinDrawing.h"
#include "ui/tabs/TabPage.h"

namespace MFC_Controls {

wxDEFINE_EVENT(TCN_SELCHANGING, wxNotifyEvent);
wxDEFINE_EVENT(TCN_SELCHANGE, wxNotifyEvent);

namespace {

enum Slot { kNormal, kSelected, kThird, kFourth, kFifth };

gdi::RectL ToRectL(const wxRect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

// One scroll arrow button of the row; the pair stands at its right end.
constexpr int kArrowWidth = 17;
const wxColour kArrowFace(212, 208, 200);
const wxColour kArrowInk(0, 0, 0);
const wxColour kArrowGrayed(128, 128, 128);

// A solid triangle pointing left or right, five pixels from tip to base, centred in the box.
void DrawArrowHead(gdi::DeviceContext& dc, const wxRect& box, bool right, const wxColour& ink) {
    const int cx = box.x + box.width / 2;
    const int cy = box.y + box.height / 2;
    for (int step = 0; step < 5; ++step) {
        // Step 0 is the tip, one pixel high; step 4 is the base, nine pixels high. For a right
        // arrow they stand at cx + 2 and cx - 2.
        const int x = right ? cx + 2 - step : cx - 2 + step;
        SkinDrawing::Fill(dc, {x, cy - step, x + 1, cy + step + 1}, ink);
    }
}

}  // namespace

TabCtrl::TabCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &TabCtrl::OnPaint, this);
    Bind(wxEVT_SIZE, &TabCtrl::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &TabCtrl::OnLeftDown, this);
}

int TabCtrl::AddPage(TabPage* page) {
    pages_.push_back(page);
    tabs_.emplace_back();
    Redraw();
    return GetItemCount() - 1;
}

void TabCtrl::RemovePage(int index) {
    if (index < 0 || index >= GetItemCount()) return;
    const auto at = static_cast<std::size_t>(index);
    if (pages_[at] == current_) current_ = nullptr;
    pages_.erase(pages_.begin() + index);
    tabs_.erase(tabs_.begin() + index);
    if (selected_ == index) {
        selected_ = -1;
    } else if (selected_ > index) {
        // The selected tab moved down by one place: with tab 3 selected, removing tab 1 makes it
        // tab 2.
        --selected_;
    }
    Redraw();
}

void TabCtrl::SetTabBitmaps(int index, int normal, int selected, int third, int fourth, int fifth,
                            int /*sixth*/) {
    if (index < 0 || index >= GetItemCount()) return;
    Tab& tab = tabs_[static_cast<std::size_t>(index)];
    tab.bitmaps[kNormal] = LoadSkinBitmap(normal);
    tab.bitmaps[kSelected] = LoadSkinBitmap(selected);
    tab.bitmaps[kThird] = LoadSkinBitmap(third);
    tab.bitmaps[kFourth] = LoadSkinBitmap(fourth ? fourth : normal);
    tab.bitmaps[kFifth] = LoadSkinBitmap(fifth);
    Redraw();
}

void TabCtrl::SetTabColors(int index, const wxColour& page, const wxColour& frame) {
    if (index < 0 || index >= GetItemCount()) return;
    // No redraw: the colours take effect when ShowSelectedPage next reads them for this tab.
    tabs_[static_cast<std::size_t>(index)].page = page;
    tabs_[static_cast<std::size_t>(index)].frame = frame;
}

void TabCtrl::GetTabColors(int index, wxColour& page, wxColour& frame) const {
    if (index < 0 || index >= GetItemCount()) return;
    page = tabs_[static_cast<std::size_t>(index)].page;
    frame = tabs_[static_cast<std::size_t>(index)].frame;
}

void TabCtrl::SetBkColor(const wxColour& colour) {
    background_ = colour;
    Redraw();
}

void TabCtrl::SetItemSize(const wxSize& size) {
    itemSize_ = size;
    PlacePage();
    Redraw();
}

wxRect TabCtrl::GetItemRect(int index) const {
    // Tabs scrolled off to the left get a negative x: with width 80 and firstShown_ 2, tab 0
    // starts at -160.
    return wxRect((index - firstShown_) * itemSize_.GetWidth(), 0, itemSize_.GetWidth(),
                  itemSize_.GetHeight());
}

bool TabCtrl::Overflows() const {
    return GetItemCount() * itemSize_.GetWidth() > GetClientSize().GetWidth();
}

int TabCtrl::TabRowWidth() const {
    const int width = GetClientSize().GetWidth();
    return Overflows() ? width - 2 * kArrowWidth : width;
}

wxRect TabCtrl::GetScrollArrowRect(bool right) const {
    if (!Overflows()) return wxRect();
    const int left = GetClientSize().GetWidth() - 2 * kArrowWidth;
    return wxRect(left + (right ? kArrowWidth : 0), 0, kArrowWidth, itemSize_.GetHeight());
}

void TabCtrl::ScrollRow(int by) {
    // Whole tabs that fit beside the arrows, at least one. Client width 300 and five tabs of 80:
    // the row has 300 - 34 = 266, three fit, and firstShown_ can go up to 5 - 3 = 2. When all tabs
    // fit, it goes back to 0.
    const int fitting = std::max(TabRowWidth() / std::max(itemSize_.GetWidth(), 1), 1);
    const int last = Overflows() ? std::max(GetItemCount() - fitting, 0) : 0;
    firstShown_ = std::clamp(firstShown_ + by, 0, last);
}

void TabCtrl::ScrollIntoView(int index) {
    if (index < 0) return;
    // A tab left of the row becomes the first one; a tab past the right end moves the row on until
    // its right edge fits. The index bound ends the loop when the row is narrower than one tab.
    if (index < firstShown_) firstShown_ = index;
    while (firstShown_ < index && GetItemRect(index).GetRight() >= TabRowWidth()) ++firstShown_;
    // A step of 0 only clamps, which pulls the row back after the strip has grown wider.
    ScrollRow(0);
}

void TabCtrl::SetCurSel(int index) {
    // An index out of range selects nothing. The page shown stays until ShowCurrentPage or
    // OnSelChange; only with no current page does the repaint show one.
    selected_ = index >= 0 && index < GetItemCount() ? index : -1;
    ScrollIntoView(selected_);
    Redraw();
}

wxRect TabCtrl::FrameRect() const {
    const wxSize client = GetClientSize();
    const int top = GetItemRect(0).GetBottom() + 1;
    return wxRect(0, top, client.GetWidth(), client.GetHeight() - top);
}

void TabCtrl::PlacePage() {
    if (!current_ || !current_->HasWindow()) return;
    wxRect page = FrameRect();
    page.y += 1;
    // Before the strip is laid out its frame has no room: the page gets none either.
    page.height = std::max(page.height - 1, 0);
    // The page is a sibling of the strip, so its rectangle is moved into the parent's coordinates.
    page.Offset(GetPosition());
    current_->SetSize(page);
    current_->Refresh();
}

void TabCtrl::ShowCurrentPage() {
    ShowSelectedPage();
    Redraw();
}

void TabCtrl::ShowSelectedPage() {
    if (selected_ < 0) return;
    // Must come before current_ is replaced, or the old page would stay on the screen.
    if (current_ && current_->HasWindow()) current_->Hide();
    const Tab& tab = tabs_[static_cast<std::size_t>(selected_)];
    framePen_ = tab.frame;
    current_ = pages_[static_cast<std::size_t>(selected_)];
    if (!current_->HasWindow()) current_->CreatePage(GetParent());
    if (current_->HasWindow()) {
        PlacePage();
        current_->SetBkColor(tab.page);
        current_->Show(IsShown());
    }
}

bool TabCtrl::Show(bool show) {
    const bool changed = wxControl::Show(show);
    if (current_ && current_->HasWindow()) current_->Show(show);
    return changed;
}

void TabCtrl::OnSelChange() {
    ShowCurrentPage();
    RegisteredMessageEvent selection(TABCTRL_MESSAGE_SELECTION_JX, this);
    RegisteredMessages::SendToParent(this, selection);
    // Tested again because the parent's handler may have removed the tab in the meantime.
    if (selected_ >= 0 && current_) current_->OnTabSelected();
}

bool TabCtrl::SendNotify(wxEventType type) {
    wxNotifyEvent event(type, GetId());
    event.SetEventObject(this);
    // Still the old tab during TCN_SELCHANGING, the new one during TCN_SELCHANGE.
    event.SetInt(selected_);
    // A wxNotifyEvent would otherwise climb to further ancestors; this one ends at the direct
    // parent.
    event.StopPropagation();
    GetParent()->GetEventHandler()->SafelyProcessEvent(event);
    return event.IsAllowed();
}

void TabCtrl::OnLeftDown(wxMouseEvent& event) {
    for (bool right : {false, true}) {
        if (!GetScrollArrowRect(right).Contains(event.GetPosition())) continue;
        ScrollRow(right ? 1 : -1);
        Redraw();
        return;
    }
    // A tab partly under the arrows takes clicks only on its free part.
    if (event.GetX() >= TabRowWidth()) return;
    for (int i = firstShown_; i < GetItemCount(); ++i) {
        if (!GetItemRect(i).Contains(event.GetPosition())) continue;
        if (i == selected_ || !SendNotify(TCN_SELCHANGING)) return;
        SetCurSel(i);
        OnSelChange();
        SendNotify(TCN_SELCHANGE);
        return;
    }
}

void TabCtrl::OnSize(wxSizeEvent& event) {
    ScrollIntoView(selected_);
    PlacePage();
    event.Skip();
}

void TabCtrl::Redraw() {
    Refresh();
    // Update paints at once, so OnPaint can run before the caller goes on; callers must leave the
    // fields consistent first.
    Update();
}

// The page stands over the strip, and a repaint of the page repaints the strip beneath it too:
// only a repaint that reaches beyond the page is the strip's own.
bool TabCtrl::PaintReachesBeyondPage() const {
    if (!current_ || !current_->HasWindow() || !current_->IsShown()) return true;
    wxRect page = current_->GetRect();
    page.Offset(-GetPosition());
    wxRegion beyond(GetUpdateRegion());
    beyond.Subtract(page);
    return !beyond.IsEmpty();
}

void TabCtrl::OnPaint(wxPaintEvent&) {
    // The first paint shows the selected tab's page when nobody has called ShowCurrentPage.
    if (!current_) ShowSelectedPage();
    const bool own = PaintReachesBeyondPage();
    {
        std::unique_ptr<gdi::DeviceContext> dc = buffer_.Begin(GetClientSize());
        const wxSize client = GetClientSize();
        SkinDrawing::Fill(*dc, {0, 0, client.GetWidth(), client.GetHeight()}, background_);
        for (int i = firstShown_; i < GetItemCount(); ++i) {
            if (i == selected_) continue;
            tabs_[static_cast<std::size_t>(i)].bitmaps[kNormal].Draw(*dc, ToRectL(GetItemRect(i)),
                                                                     DrawMode::kPlain);
        }
        const wxRect frame = FrameRect();
        SkinDrawing::Fill(*dc, {frame.x, frame.y, frame.GetRight() + 1, frame.y + 1}, framePen_);
        SkinDrawing::Fill(*dc, {frame.x, frame.y, frame.x + 1, frame.GetBottom() + 1}, framePen_);
        if (selected_ >= 0) {
            // Drawn last and one pixel wider and higher: with 24-pixel tabs the frame's top line
            // is at y 24, and the extra row covers it, so the tab opens into the page.
            wxRect item = GetItemRect(selected_);
            item.width += 1;
            item.height += 1;
            tabs_[static_cast<std::size_t>(selected_)].bitmaps[kSelected].Draw(*dc, ToRectL(item),
                                                                               DrawMode::kPlain);
        }
        DrawScrollArrows(*dc);
    }
    buffer_.Present(*this);
    // A page may refresh itself here, which repaints the strip beneath it; without the test the
    // two would keep each other painting.
    if (own && selected_ >= 0 && current_) current_->OnTabStripPainted();
}

void TabCtrl::DrawScrollArrows(gdi::DeviceContext& dc) const {
    if (!Overflows()) return;
    const int fitting = std::max(TabRowWidth() / std::max(itemSize_.GetWidth(), 1), 1);
    // Left arrow, then right: an arrow with nothing more to show on its side is drawn grey.
    const bool canScroll[] = {firstShown_ > 0, firstShown_ + fitting < GetItemCount()};
    for (bool right : {false, true}) {
        const wxRect box = GetScrollArrowRect(right);
        SkinDrawing::Fill(dc, ToRectL(box), kArrowFace);
        SkinDrawing::DrawEdge(dc, ToRectL(box), true);
        DrawArrowHead(dc, box, right, canScroll[right ? 1 : 0] ? kArrowInk : kArrowGrayed);
    }
}

}  // namespace MFC_Controls
