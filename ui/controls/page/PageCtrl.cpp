/*
 * Shows one page in a window with two scroll bars of its own: lays it out for the client size and
 * zoom, paints paper, frame and page, scrolls and prints. LayOut fills layout_, which painting,
 * scroll limits and the device origin then read, so it runs again after a change of size or zoom.
 * Bar and wheel events become actions in Scroll, which clamps the target and hands it to
 * SetPosition; there notes, thumb and device origin move together. Painting goes from OnPaint
 * through DrawItem to the derived class's DrawPage.
 */
#include "ui/controls/page/PageCtrl.h"

#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/print.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "pdf/content/page/Page.h"
#include "pdf/document/PdfMatrix.h"
#include "ui/controls/page/SheetPrintout.h"
#include "ui/controls/RegisteredMessages.h"

namespace MFC_Controls {

namespace {

// Takes the colour as 0xRRGGBB and ignores the top byte: 0xFF8000 gives 1.0, about 0.5 and 0.
void SetColor(cairo_t* cr, std::uint32_t rgb) {
    cairo_set_source_rgb(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}

void BoxPath(cairo_t* cr, const PageBox& box) {
    cairo_rectangle(cr, box.left, box.top, box.Width(), box.Height());
}

// The largest thumb position of a bar.
std::int32_t Limit(const PageBar& bar) { return bar.shown ? std::max(0, bar.range - bar.page) : 0; }

}  // namespace

bool PageCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS)) return false;
    // With this style the toolkit leaves the background alone, so DrawItem has to fill the whole
    // client area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &PageCtrl::OnPaint, this);
    Bind(wxEVT_SIZE, &PageCtrl::OnSize, this);
    Bind(wxEVT_MOUSEWHEEL, &PageCtrl::OnWheel, this);
    return true;
}

PageCtrl::~PageCtrl() = default;

// Fails on a null parent as well as on an unknown id. The rectangle is copied first because the
// placeholder cannot be asked once it is destroyed.
bool PageCtrl::CreateFromStatic(int id, wxWindow* parent) {
    wxWindow* placeholder = parent ? parent->FindWindow(id) : nullptr;
    if (!placeholder) return false;
    const wxRect rect = placeholder->GetRect();
    placeholder->Destroy();
    return Create(parent, id, rect.GetPosition(), rect.GetSize());
}

void PageCtrl::CreateBars() {
    vertical_ = new wxScrollBar(this, kVerticalBarId, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    horizontal_ = new wxScrollBar(this, kHorizontalBarId, wxDefaultPosition, wxDefaultSize,
                                  wxSB_HORIZONTAL);
    vertical_->Hide();
    horizontal_->Hide();
    // One thickness serves both bars and the corner square between them; it is at least 8 pixels
    // even if the toolkit reports less.
    barWidth_ = std::max(vertical_->GetBestSize().GetWidth(), 8);
    for (wxScrollBar* bar : {vertical_, horizontal_}) {
        for (const wxEventType type :
             {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
              wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE}) {
            // The loop variable is a plain event type, so the tag tells Bind which event class the
            // handler takes.
            bar->Bind(wxEventTypeTag<wxScrollEvent>(type), &PageCtrl::OnBarScroll, this);
        }
    }
}

// Measures the page after its rotation: a 600 by 800 page turned a quarter gives 800 by 600. The
// absolute values keep the size positive whichever way the matrix turns the rectangle.
void PageCtrl::GetPageBoxSize(double& width, double& height) {
    width = 0;
    height = 0;
    Kv::Page* page = GetPage();
    if (!page) return;
    const v5r::Rect box = page->GetRotationMatrix().TransformRect(page->GetPageRect());
    width = std::abs(box.width);
    height = std::abs(box.height);
}

void PageCtrl::LayOut() {
    // The bars are made at the first layout, so vertical_ and horizontal_ are null before it; code
    // that can run earlier tests them.
    if (!vertical_) CreateBars();
    const wxSize client = GetClientSize();
    double width = 0;
    double height = 0;
    GetPageBoxSize(width, height);
    // The bars of the old layout go in as arguments, read before layout_ is overwritten. A
    // position that SetZoom has just reset reaches the new layout this way.
    layout_ = PageLayout::Compute(client.GetWidth(), client.GetHeight(), frameWidth_, barWidth_,
                                  zoom_, width, height, layout_.vertical, layout_.horizontal);
    const PageBox& view = layout_.viewArea;
    // The vertical bar fills the strip right of the view area and the horizontal bar the strip
    // below it, each barWidth_ thick.
    ApplyBar(vertical_, layout_.vertical, {view.right, view.top, view.right + barWidth_, view.bottom});
    ApplyBar(horizontal_, layout_.horizontal,
             {view.left, view.bottom, view.right, view.bottom + barWidth_});
    // Device origin and scale follow the new layout before the notes are placed, since their
    // places come from PageToWindow.
    UpdateDevicePlacement();
    PlaceNoteWindows();
}

void PageCtrl::ApplyBar(wxScrollBar* bar, const PageBar& state, const PageBox& place) {
    if (!state.shown) {
        bar->SetScrollbar(0, 0, 0, 0);
        bar->Hide();
        return;
    }
    bar->SetSize(place.left, place.top, place.Width(), place.Height());
    // The visible extent serves both as thumb size and as page step, so the thumb stops at range
    // minus page, the same end that Limit gives.
    bar->SetScrollbar(state.position, state.page, state.range, state.page);
    bar->Show();
}

// Scrolling right moves the page left, hence the subtraction: view left 1, offset 0 and position
// 40 put the origin at -39.
double PageCtrl::OriginX() const {
    return layout_.viewArea.left + offsetX_ - layout_.horizontal.position;
}

double PageCtrl::OriginY() const {
    return layout_.viewArea.top + offsetY_ - layout_.vertical.position;
}

void PageCtrl::UpdateDevicePlacement() {
    SetDeviceOrigin(OriginX(), OriginY());
    SetDeviceZoom(layout_.scale);
}

// Only stores the offset. It takes effect at the next UpdateDevicePlacement, which a layout or a
// scroll step runs.
void PageCtrl::SetOffset(double x, double y) {
    if (x == offsetX_ && y == offsetY_) return;
    NeedsFullRepaint();
    offsetX_ = x;
    offsetY_ = y;
}

void PageCtrl::SetZoom(double zoom) {
    if (zoom != zoom_) {
        NeedsFullRepaint();
        zoom_ = zoom;
        // Fit page (below 0) starts again at the top left; fit width (0) resets only the
        // horizontal position and keeps the vertical one. Both resets must precede LayOut, which
        // passes the positions on.
        if (zoom < 0) layout_.vertical.position = 0;
        if (zoom <= 0) layout_.horizontal.position = 0;
        LayOut();
        Refresh(false);
    }
    // Runs for an unchanged zoom too, so calling SetZoom with the current value still puts the
    // notes back in place.
    RepositionStickyNotes();
    BringScrollBarsToTop();
}

// Expects a position already clamped to 0..Limit; ScrollTo and Scroll see to that.
void PageCtrl::SetPosition(wxOrientation orientation, std::int32_t position) {
    PageBar& state = orientation == wxVERTICAL ? layout_.vertical : layout_.horizontal;
    wxScrollBar* bar = orientation == wxVERTICAL ? vertical_ : horizontal_;
    // Taken before the position is overwritten, and opposite in sign to the scroll: going from 100
    // to 130 gives -30, so the notes move up or left by 30.
    const std::int32_t moved = state.position - position;
    MoveNoteWindows(orientation == wxVERTICAL ? 0 : moved, orientation == wxVERTICAL ? moved : 0);
    state.position = position;
    if (bar && state.shown) bar->SetThumbPosition(position);
    UpdateDevicePlacement();
    const PageBox& view = layout_.viewArea;
    RefreshRect(wxRect(view.left, view.top, view.Width(), view.Height()), false);
}

void PageCtrl::ScrollTo(std::int32_t h, std::int32_t v) {
    // Limit is never negative, so the clamp bounds stay in order; a hidden bar has limit 0 and
    // forces its position to 0. With range 1000 and page 400 the largest position is 600.
    h = std::clamp(h, 0, Limit(layout_.horizontal));
    v = std::clamp(v, 0, Limit(layout_.vertical));
    if (h == HorizontalPosition() && v == VerticalPosition()) {
        InvalidateNoteWindows();
        BringScrollBarsToTop();
        return;
    }
    if (NeedsFullRepaint()) Refresh(false);
    if (h != HorizontalPosition()) SetPosition(wxHORIZONTAL, h);
    if (v != VerticalPosition()) SetPosition(wxVERTICAL, v);
    BringScrollBarsToTop();
}

// Carries out one action on one axis. A thumb drag only moves the page and leaves the immediate
// repaint and AfterRepaint to kEndScroll; the other moves do both at once. The scroll message to
// the parent goes out only with kEndScroll.
void PageCtrl::Scroll(wxOrientation orientation, ScrollCode code, std::int32_t thumb) {
    const PageBar& state = orientation == wxVERTICAL ? layout_.vertical : layout_.horizontal;
    const std::int32_t a = state.position;
    std::int32_t target = a;
    switch (code) {
        case ScrollCode::kLineUp: target = a - kLineStep; break;
        case ScrollCode::kLineDown: target = a + kLineStep; break;
        case ScrollCode::kPageUp: target = a - state.page; break;
        case ScrollCode::kPageDown: target = a + state.page; break;
        case ScrollCode::kWheelUp: target = a - kWheelStep; break;
        case ScrollCode::kWheelDown: target = a + kWheelStep; break;
        case ScrollCode::kTop: target = 0; break;
        case ScrollCode::kBottom: target = Limit(state); break;
        case ScrollCode::kThumbTrack:
            target = thumb;
            tracking_ = true;
            break;
        case ScrollCode::kEndScroll:
            if (tracking_) {
                tracking_ = false;
                Refresh(false);
                Update();
                AfterRepaint();
            }
            SendScrollMessage();
            return;
    }
    // Any other movement ends a drag, so the test below does not hold back its repaint.
    if (code != ScrollCode::kThumbTrack) tracking_ = false;
    target = std::clamp(target, 0, Limit(state));
    if (target != a) SetPosition(orientation, target);
    if (tracking_) return;
    Update();
    AfterRepaint();
}

void PageCtrl::SendScrollMessage() {
    RegisteredMessageEvent event(PAGECTRL_MESSAGE_SCROLL_V5R, this);
    RegisteredMessages::SendToParent(this, event);
}

void PageCtrl::OnBarScroll(wxScrollEvent& event) {
    const wxOrientation orientation = event.GetEventObject() == vertical_ ? wxVERTICAL : wxHORIZONTAL;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLL_THUMBTRACK) {
        Scroll(orientation, ScrollCode::kThumbTrack, event.GetPosition());
        return;
    }
    if (type == wxEVT_SCROLL_THUMBRELEASE) {
        // The release position is applied as a last drag step first, so the page stands where the
        // thumb was let go when kEndScroll repaints and tells the parent.
        Scroll(orientation, ScrollCode::kThumbTrack, event.GetPosition());
        Scroll(orientation, ScrollCode::kEndScroll);
        return;
    }
    // The toolkit also reports the end of every change; the actions below end themselves, so
    // the parent hears of each action once.
    ScrollCode code;
    if (type == wxEVT_SCROLL_LINEUP) code = ScrollCode::kLineUp;
    else if (type == wxEVT_SCROLL_LINEDOWN) code = ScrollCode::kLineDown;
    else if (type == wxEVT_SCROLL_PAGEUP) code = ScrollCode::kPageUp;
    else if (type == wxEVT_SCROLL_PAGEDOWN) code = ScrollCode::kPageDown;
    else if (type == wxEVT_SCROLL_TOP) code = ScrollCode::kTop;
    else if (type == wxEVT_SCROLL_BOTTOM) code = ScrollCode::kBottom;
    else return;
    Scroll(orientation, code);
    Scroll(orientation, ScrollCode::kEndScroll);
}

void PageCtrl::OnWheel(wxMouseEvent& event) {
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
    // The fallback keeps delta above zero, without which the loops below would never end.
    const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    // Rotation adds up across events: with a delta of 120, three events of 40 make one step at the
    // third. What remains after whole notches waits in wheelRest_, and turning back cancels it.
    wheelRest_ += event.GetWheelRotation();
    while (wheelRest_ >= delta) {
        wheelRest_ -= delta;
        Scroll(wxVERTICAL, ScrollCode::kWheelUp);
    }
    while (wheelRest_ <= -delta) {
        wheelRest_ += delta;
        Scroll(wxVERTICAL, ScrollCode::kWheelDown);
    }
}

void PageCtrl::GetScrollPos(std::int32_t& h, std::int32_t& v) const {
    h = HorizontalPosition();
    v = VerticalPosition();
}

void PageCtrl::GetScrollPosition(double& h, double& v) const {
    h = HorizontalPosition();
    v = VerticalPosition();
}

void PageCtrl::GetPageSizePixels(std::int32_t& width, std::int32_t& height) {
    double w = 0;
    double h = 0;
    GetPageBoxSize(w, h);
    width = static_cast<std::int32_t>(w * layout_.scale);
    height = static_cast<std::int32_t>(h * layout_.scale);
}

// Repaints the visible bars; the stacking order of the windows is not changed.
void PageCtrl::BringScrollBarsToTop() {
    for (wxScrollBar* bar : {horizontal_, vertical_}) {
        if (bar && bar->IsShown()) bar->Refresh();
    }
}

// Counts bytes, not the closing zero: a buffer of 4 takes "Pag" from "Page" and returns 3. A size
// of 0 writes nothing, not even the zero.
std::size_t PageCtrl::CopyLabel(char* buffer, std::size_t size) const {
    if (size == 0) return 0;
    const std::size_t count = std::min(label_.size(), size - 1);
    std::memcpy(buffer, label_.data(), count);
    buffer[count] = '\0';
    return count;
}

void PageCtrl::OnSize(wxSizeEvent& event) {
    LayOut();
    Refresh(false);
    event.Skip();
}

void PageCtrl::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::Create(dc));
    auto* cr = static_cast<cairo_t*>(context ? context->GetNativeContext() : nullptr);
    bool drawn = false;
    if (cr) {
        // Save and restore keep the clip and colours set by DrawItem from staying on the context.
        cairo_save(cr);
        drawn = DrawItem(cr);
        cairo_restore(cr);
    }
    if (focusRequest_) {
        // Cleared whether or not the focus is taken, so a request counts for one paint only.
        focusRequest_ = false;
        if (FocusStayedSinceRequest()) SetFocus();
    }
    pageShown_ = drawn;
    // The exchange empties pagePainted_ before the callback is queued, so it runs once and may
    // itself install a new one.
    if (drawn && pagePainted_) CallAfter(std::exchange(pagePainted_, nullptr));
}

void PageCtrl::RequestFocus() {
    focusRequest_ = true;
    wxWindow* focus = wxWindow::FindFocus();
    focusAtRequest_ = focus;
    // The weak reference turns null when its window is destroyed; this flag tells that case from a
    // request made while nothing had the focus.
    focusedAtRequest_ = focus != nullptr;
}

// A window that had the focus and is gone since took it along; the user moved nothing.
bool PageCtrl::FocusStayedSinceRequest() const {
    if (focusedAtRequest_ && !focusAtRequest_) return true;
    return wxWindow::FindFocus() == focusAtRequest_.get();
}

bool PageCtrl::DrawItem(cairo_t* cr) {
    const wxSize client = GetClientSize();
    SetColor(cr, paper_);
    cairo_rectangle(cr, 0, 0, client.GetWidth(), client.GetHeight());
    cairo_fill(cr);
    const PageBox& page = layout_.pageRect;
    if (!layout_.hasPage) {
        SetColor(cr, frame_);
        cairo_set_line_width(cr, frameWidth_);
        // The half-pixel shift centres a one-pixel line on whole pixels, and the size less 1 keeps
        // it inside the rectangle.
        cairo_rectangle(cr, page.left + 0.5, page.top + 0.5, page.Width() - 1, page.Height() - 1);
        cairo_stroke(cr);
        return false;
    }
    SetColor(cr, frame_);
    // The whole page rectangle is filled in the frame colour and the white view area laid over it;
    // what stays uncovered is the frame.
    BoxPath(cr, page);
    cairo_fill(cr);
    const PageBox& view = layout_.viewArea;
    SetColor(cr, 0xFFFFFF);
    BoxPath(cr, view);
    cairo_fill(cr);
    if (layout_.sizeBox) {
        SetColor(cr, 0xD6D3CE);
        cairo_rectangle(cr, view.right, view.bottom, barWidth_, barWidth_);
        cairo_fill(cr);
    }
    BoxPath(cr, view);
    cairo_clip(cr);
    return DrawPage(cr);
}

bool PageCtrl::RunPrinter(SheetPrintout& printout) {
    if (printJob_) return printJob_(printout);
    wxPrinter printer(&printSetup_);
    // The pointer leads into the local printer, so it is cleared after printing; the printout
    // outlives this function.
    printout.SetJobData(&printer.GetPrintDialogData().GetPrintData());
    const bool done = printer.Print(nullptr, &printout, true);
    printout.SetJobData(nullptr);
    // Only a completed job updates the stored choices, so a cancelled dialog leaves the earlier
    // ones.
    if (done) printSetup_ = printer.GetPrintDialogData();
    return done;
}

}  // namespace MFC_Controls
