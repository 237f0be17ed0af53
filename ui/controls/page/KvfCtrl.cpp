/*
 * Shows one page and keeps at most one of its items selected. Mouse, keys, SetCaretAt and zoom
 * changes all choose the item through Select, which scrolls to it, repaints the old and new places
 * and tells the page. The page object holds the zoom, drawing offset and selection it draws with,
 * so the control hands these over whenever they change. SetPage and SetDeviceZoom drop selected_
 * before they prepare the page again. The parent hears of selections and links through registered
 * messages.
 */
#include "ui/controls/page/KvfCtrl.h"

#include <strings.h>
#include <wx/print.h>

#include <algorithm>
#include <cmath>

#include "book/sections/kvf/KvPage.h"
#include "platform/gdi/DeviceContext.h"
#include "support/online/V5R_HttpProtocol.h"
#include "support/streams/Log.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/KvfPrintout.h"

namespace MFC_Controls {

namespace {

constexpr int kHandCursor = 331;

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t length = std::char_traits<char>::length(prefix);
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

// Case does not matter, so "HTTP:" counts too; a link with another beginning goes to the teller or
// the log.
bool IsWebOrMail(const std::string& link) {
    return StartsWithNoCase(link, "http:") || StartsWithNoCase(link, "https:") ||
           StartsWithNoCase(link, "mailto:");
}

// A context that only measures: the page's item rectangles depend on its fonts, not on a
// surface of any size.
struct MeasuringContext {
    MeasuringContext()
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1)),
          dc(gdi::DeviceContext::CreateForSurface(surface)) {}
    ~MeasuringContext() { cairo_surface_destroy(surface); }
    MeasuringContext(const MeasuringContext&) = delete;
    MeasuringContext& operator=(const MeasuringContext&) = delete;
    // The surface is declared before dc because members are built in that order and dc is made
    // from it.
    cairo_surface_t* surface;
    std::unique_ptr<gdi::DeviceContext> dc;
};

}  // namespace

KvfCtrl::KvfCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    Create(parent, id, pos, size);
}

KvfCtrl::~KvfCtrl() = default;

bool KvfCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    // The handlers and the layout need the window, so they follow only when the base class has
    // made it.
    if (!PageCtrl::Create(parent, id, pos, size)) return false;
    Bind(wxEVT_LEFT_DOWN, &KvfCtrl::OnLeftDown, this);
    // The second press of a quick pair is a press like any other: a link clicked twice is
    // followed twice.
    Bind(wxEVT_LEFT_DCLICK, &KvfCtrl::OnLeftDown, this);
    Bind(wxEVT_MOTION, &KvfCtrl::OnMotion, this);
    Bind(wxEVT_KEY_DOWN, &KvfCtrl::OnKeyDown, this);
    LayOut();
    return true;
}

std::int32_t KvfCtrl::Percentage(double scale) {
    // The fraction is cut off, not rounded: 0.759 gives 75. A scale below 0.01 gives 0, which is
    // why the calls that prepare the page raise it to 1.
    return static_cast<std::int32_t>(std::trunc(scale * 100));
}

Kv::Page* KvfCtrl::GetPage() { return page_; }

void KvfCtrl::SetPage(Kv::Page* page) {
    auto* kvf = dynamic_cast<KVF::KvPage*>(page);
    if (!kvf && !page_) return;
    // The same object with the same number is already on show and keeps its selection. An object
    // that held page 12 and now holds 13 passes this test and is set up again.
    if (kvf && kvf == page_ && kvf->GetPageNumber() == shownNumber_) return;
    page_ = kvf;
    shownNumber_ = kvf ? kvf->GetPageNumber() : 0;
    selected_ = nullptr;
    if (page_) {
        // The page object keeps its own selection, zoom and offset, so all three are set to the
        // control's state before it is drawn.
        page_->SetSelectedItem(nullptr);
        page_->Prepare(std::max(Percentage(GetScale()), 1));
        page_->SetDrawOffset(originX_, originY_);
    }
    LayOut();
    Refresh(false);
}

// Without a selection the result is 0 and out stays as it was; key and start are asked for only
// because the call fills them.
std::int32_t KvfCtrl::GetCaretWordText(std::string& out) {
    if (!page_ || !selected_) return 0;
    std::string key;
    std::string start;
    std::string line;
    page_->GetListingText(*selected_, line, key, start);
    out = line;
    return 1;
}

v5r::Point KvfCtrl::GetSelectionPoint() {
    if (!page_ || !selected_) return {0, 0};
    // Item positions are already in pixels at the page's zoom, so only the origin is added.
    return {static_cast<double>(selected_->x + originX_),
            static_cast<double>(selected_->y + originY_)};
}

v5r::Point KvfCtrl::PageToWindow(v5r::Point point) {
    // The factor comes from the whole percentage the page is prepared with, not from the raw
    // scale: 1.259 gives 125 and so 1.25. With an origin of 10, page x 200 then lands at 260.
    const double z = static_cast<float>(Percentage(GetScale()) * 0.01);
    return {z * point.x + originX_, z * point.y + originY_};
}

v5r::Point KvfCtrl::WindowToPage(v5r::Point point) {
    const double z = static_cast<float>(Percentage(GetScale()) * 0.01);
    return {(point.x - originX_) / z, (point.y - originY_) / z};
}

// The origin is kept even while there is no page; SetPage passes it on later.
void KvfCtrl::SetDeviceOrigin(double x, double y) {
    originX_ = static_cast<std::int32_t>(std::trunc(x));
    originY_ = static_cast<std::int32_t>(std::trunc(y));
    if (page_) page_->SetDrawOffset(originX_, originY_);
}

void KvfCtrl::SetDeviceZoom(double scale) {
    if (!page_) return;
    const std::int32_t p = std::max(Percentage(scale), 1);
    const std::int32_t q = page_->GetZoom();
    if (p == q) return;
    std::int32_t ix = 0;
    std::int32_t iy = 0;
    const bool carry = selected_ != nullptr;
    if (carry) {
        // The selection is carried over by position: the item's corner is scaled from the old zoom
        // to the new, and the item found there is selected. From 100 to 150 percent, x 41 and y 60
        // become 62 and 89, one pixel right of and one above the scaled point. This must be worked
        // out before Prepare, and if no item lies there, nothing stays selected.
        ix = static_cast<std::int32_t>(std::trunc(static_cast<double>(p) * selected_->x / q)) + 1;
        iy = static_cast<std::int32_t>(std::trunc(static_cast<double>(p) * selected_->y / q)) - 1;
    }
    selected_ = nullptr;
    page_->SetSelectedItem(nullptr);
    page_->Prepare(p);
    if (carry) Select(page_->ItemAt(ix, iy));
}

void KvfCtrl::SetCaretAt(double x, double y, bool pageSpace) {
    if (!page_) return;
    v5r::Point point{x, y};
    if (pageSpace) point = PageToWindow(point);
    // ItemAt takes pixels without the origin. For a page point, the origin that PageToWindow added
    // is taken off again; at 150 percent, page x 100 is looked up at 150 whatever the origin. A
    // point that hits no item clears the selection.
    Select(page_->ItemAt(static_cast<std::int32_t>(std::trunc(point.x - originX_)),
                         static_cast<std::int32_t>(std::trunc(point.y - originY_))));
}

std::int32_t KvfCtrl::Print(std::int32_t) {
    if (!page_) return 0;
    KvfPrintout printout(*page_);
    const bool done = RunPrinter(printout);
    // The sheet drew the page at another zoom and offset: the screen draws it anew.
    Refresh(false);
    // A job counts only when the printer run succeeded and the printout reports itself printed.
    return done && printout.IsPrinted() ? 1 : 0;
}

bool KvfCtrl::DrawPage(cairo_t* cr) {
    // False means that nothing was painted: there is no page, the scroll thumb is being dragged,
    // or the window has no area.
    if (!page_ || IsThumbTracking()) return false;
    const wxSize client = GetClientSize();
    if (client.GetWidth() <= 0 || client.GetHeight() <= 0) return false;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, client.GetWidth(), client.GetHeight());
    {
        // The inner block ends this context's life before the surface is marked dirty and copied
        // to the window.
        auto dc = gdi::DeviceContext::CreateForSurface(surface);
        cairo_t* paint = cairo_create(surface);
        const KVF::RgbColour& background = page_->GetBackground();
        cairo_set_source_rgb(paint, background.red / 255.0, background.green / 255.0,
                             background.blue / 255.0);
        cairo_paint(paint);
        cairo_destroy(paint);
        page_->Draw(*dc);
    }
    // Cairo must be told that pixels may have changed outside its own calls before it uses the
    // surface as a source.
    cairo_surface_mark_dirty(surface);
    cairo_save(cr);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
    return true;
}

wxPoint KvfCtrl::ToPageImage(const wxPoint& client) const {
    const PageBox& view = GetViewArea();
    // With the view's left edge at 10 and the page scrolled by 200, a mouse x of 30 is image x
    // 220.
    return {client.x - view.left + HorizontalPosition(), client.y - view.top + VerticalPosition()};
}

// A null item is ignored, so Select can pass the old and new selection without testing both.
void KvfCtrl::InvalidateItem(const KVF::PageItem* item) {
    if (!item || !page_) return;
    MeasuringContext measure;
    const gdi::RectL rect = page_->GetItemRect(*measure.dc, item);
    // The area is one pixel larger on each side: an item from 10 to 50 repaints from 9, 42 wide,
    // before the origin is added.
    RefreshRect(wxRect(rect.left - 1 + originX_, rect.top - 1 + originY_,
                       rect.right - rect.left + 2, rect.bottom - rect.top + 2),
                false);
}

void KvfCtrl::ScrollIntoView(const KVF::PageItem& item) {
    MeasuringContext measure;
    const gdi::RectL rect = page_->GetItemRect(*measure.dc, &item);
    const PageBox& view = GetViewArea();
    const std::int32_t cw = view.Width();
    const std::int32_t ch = view.Height();
    const std::int32_t h = HorizontalPosition();
    const std::int32_t v = VerticalPosition();
    // An item wholly in view causes no scrolling.
    if (rect.left >= h && rect.top >= v && rect.right <= h + cw && rect.bottom <= v + ch) return;
    std::int32_t width = 0;
    std::int32_t height = 0;
    GetPageSizePixels(width, height);
    // The item is centred, then held within the page. In a view 400 wide on a page 800 wide, an
    // item from 600 to 700 asks for 650 - 200 = 450 and gets 400. A page smaller than the view
    // gives a negative limit, which becomes 0.
    std::int32_t nh = rect.left + (rect.right - rect.left) / 2 - cw / 2;
    nh = std::max(0, std::min(nh, width - cw));
    std::int32_t nv = rect.top + (rect.bottom - rect.top) / 2 - ch / 2;
    nv = std::max(0, std::min(nv, height - ch));
    // An item wider than the view shows its left end instead of its middle: one from 100 to 700 in
    // a view of 400 would start at 200 and starts at 100.
    if (rect.left < nh && rect.right > nh + cw) nh = rect.left;
    ScrollTo(nh, nv);
}

// Callers must have a page; a null item clears the selection. The old item's place is invalidated
// before selected_ is overwritten. No message is sent from here: only the mouse and key handlers
// report to the parent.
void KvfCtrl::Select(const KVF::PageItem* item) {
    if (item) {
        ScrollIntoView(*item);
        InvalidateItem(item);
    }
    InvalidateItem(selected_);
    selected_ = item;
    page_->SetSelectedItem(item);
}

void KvfCtrl::SendSelection() {
    RegisteredMessageEvent message(PAGECTRL_MESSAGE_SELECTION_V5R, this);
    RegisteredMessages::SendToParent(this, message);
}

void KvfCtrl::OnLeftDown(wxMouseEvent& event) {
    if (!page_) return;
    SetFocus();
    // The point is fixed before Select, which may scroll, so the link is looked up where the
    // button was pressed.
    const wxPoint at = ToPageImage(event.GetPosition());
    Select(page_->ItemAt(at.x, at.y));
    // A press on an item is reported even if it was selected already; a press beside the items
    // clears the selection without a message.
    if (selected_) SendSelection();
    std::string link;
    if (!page_->LinkAt(at.x, at.y, link)) return;
    // The pending repaint is done now, so the new selection shows before the link is acted on.
    Update();
    if (IsWebOrMail(link)) {
        RegisteredMessageEvent message(PAGECTRL_MESSAGE_URL_V5R, this);
        message.text = link;
        RegisteredMessages::SendToParent(this, message);
        return;
    }
    const std::string told = UiResources::LoadString(kUnsupportedLinkString) + link;
    if (tell_) {
        tell_(told);
    } else {
        v5r::Log(told);
    }
}

void KvfCtrl::OnMotion(wxMouseEvent& event) {
    // While a page or index is read from a server, the cursor stays the one that says so.
    if (V5R_HttpProtocol::IsRequestInProgress()) return;
    std::string link;
    const wxPoint at = ToPageImage(event.GetPosition());
    if (!page_ || !page_->LinkAt(at.x, at.y, link)) {
        SetCursor(wxNullCursor);
        return;
    }
    SetCursor(UiResources::LoadCursor(kHandCursor));
    // The message goes out on every move over the link, not just on entering it; leaving the link
    // sends none.
    RegisteredMessageEvent message(PAGECTRL_MESSAGE_FLYOVER_V5R, this);
    message.text = link;
    RegisteredMessages::SendToParent(this, message);
}

const KVF::PageItem* KvfCtrl::ItemForKey(int key) const {
    const KVF::PageItem* item = selected_;
    const std::int32_t v = VerticalPosition();
    const std::int32_t ch = GetViewArea().Height();
    switch (key) {
        case WXK_PAGEUP: {
            if (!item) return nullptr;
            const KVF::PageItem* top = page_->ItemAt(item->x, v);
            const KVF::PageItem* previous = page_->PrevItem(*item);
            if (!top) return previous;
            // The higher of the two wins. With the selection at y 500, the previous item at 480
            // and the item at the view's top at 300, the key goes to 300. Once the selection is
            // itself that top item, the previous one lies higher, so the next press moves beyond
            // the view. Page Down mirrors this at the lower edge.
            return top->y < previous->y ? top : previous;
        }
        case WXK_PAGEDOWN: {
            if (!item) return nullptr;
            const KVF::PageItem* bottom = page_->ItemAt(item->x, v + ch);
            const KVF::PageItem* next = page_->NextItem(*item);
            if (!bottom) return next;
            return bottom->y > next->y ? bottom : next;
        }
        case WXK_LEFT:
            return item ? page_->ItemInPrevColumn(*item) : nullptr;
        case WXK_RIGHT:
            return item ? page_->ItemInNextColumn(*item) : nullptr;
        case WXK_UP:
            return item ? page_->PrevItem(*item) : nullptr;
        case WXK_DOWN:
            return item ? page_->NextItem(*item) : nullptr;
        default:
            return item;
    }
}

void KvfCtrl::OnKeyDown(wxKeyEvent& event) {
    if (!page_) return event.Skip();
    const int key = event.GetKeyCode();
    const bool handled = key == WXK_PAGEUP || key == WXK_PAGEDOWN || key == WXK_LEFT ||
                         key == WXK_RIGHT || key == WXK_UP || key == WXK_DOWN;
    // Other keys are passed on; the six handled here are consumed even when the selection cannot
    // move.
    if (!handled) return event.Skip();
    const KVF::PageItem* before = selected_;
    const KVF::PageItem* item = ItemForKey(key);
    if (item) Select(item);
    // Unlike a mouse press, a key is reported only when it changed the selection.
    if (selected_ != before) SendSelection();
}

}  // namespace MFC_Controls
