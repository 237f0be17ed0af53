#include "ui/tabs/TabCtrl.h"

#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/SkinDrawing.h"
#include "ui/tabs/TabPage.h"

namespace MFC_Controls {

wxDEFINE_EVENT(TCN_SELCHANGING, wxNotifyEvent);
wxDEFINE_EVENT(TCN_SELCHANGE, wxNotifyEvent);

namespace {

enum Slot { kNormal, kSelected, kThird, kFourth, kFifth };

gdi::RectL ToRectL(const wxRect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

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
    return wxRect(index * itemSize_.GetWidth(), 0, itemSize_.GetWidth(), itemSize_.GetHeight());
}

void TabCtrl::SetCurSel(int index) {
    selected_ = index >= 0 && index < GetItemCount() ? index : -1;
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
    page.height -= 1;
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
    if (current_ && current_->HasWindow()) current_->Hide();
    const Tab& tab = tabs_[static_cast<std::size_t>(selected_)];
    framePen_ = tab.frame;
    current_ = pages_[static_cast<std::size_t>(selected_)];
    if (!current_->HasWindow()) current_->CreatePage(GetParent());
    if (current_->HasWindow()) {
        PlacePage();
        current_->SetBkColor(tab.page);
        current_->Show();
    }
}

void TabCtrl::OnSelChange() {
    ShowCurrentPage();
    RegisteredMessageEvent selection(TABCTRL_MESSAGE_SELECTION_JX, this);
    RegisteredMessages::SendToParent(this, selection);
    if (selected_ >= 0 && current_) current_->OnTabSelected();
}

bool TabCtrl::SendNotify(wxEventType type) {
    wxNotifyEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetInt(selected_);
    event.StopPropagation();
    GetParent()->GetEventHandler()->SafelyProcessEvent(event);
    return event.IsAllowed();
}

void TabCtrl::OnLeftDown(wxMouseEvent& event) {
    for (int i = 0; i < GetItemCount(); ++i) {
        if (!GetItemRect(i).Contains(event.GetPosition())) continue;
        if (i == selected_ || !SendNotify(TCN_SELCHANGING)) return;
        SetCurSel(i);
        OnSelChange();
        SendNotify(TCN_SELCHANGE);
        return;
    }
}

void TabCtrl::OnSize(wxSizeEvent& event) {
    PlacePage();
    event.Skip();
}

void TabCtrl::Redraw() {
    Refresh();
    Update();
}

void TabCtrl::OnPaint(wxPaintEvent&) {
    if (!current_) ShowSelectedPage();
    {
        std::unique_ptr<gdi::DeviceContext> dc = buffer_.Begin(GetClientSize());
        const wxSize client = GetClientSize();
        SkinDrawing::Fill(*dc, {0, 0, client.GetWidth(), client.GetHeight()}, background_);
        for (int i = 0; i < GetItemCount(); ++i) {
            if (i == selected_) continue;
            tabs_[static_cast<std::size_t>(i)].bitmaps[kNormal].Draw(*dc, ToRectL(GetItemRect(i)),
                                                                     DrawMode::kPlain);
        }
        const wxRect frame = FrameRect();
        SkinDrawing::Fill(*dc, {frame.x, frame.y, frame.GetRight() + 1, frame.y + 1}, framePen_);
        SkinDrawing::Fill(*dc, {frame.x, frame.y, frame.x + 1, frame.GetBottom() + 1}, framePen_);
        if (selected_ >= 0) {
            wxRect item = GetItemRect(selected_);
            item.width += 1;
            item.height += 1;
            tabs_[static_cast<std::size_t>(selected_)].bitmaps[kSelected].Draw(*dc, ToRectL(item),
                                                                               DrawMode::kPlain);
        }
    }
    buffer_.Present(*this);
    if (selected_ >= 0 && current_) current_->OnTabStripPainted();
}

}  // namespace MFC_Controls
