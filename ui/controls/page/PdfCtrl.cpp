// The PDF page control: its page, the page's coordinates on the screen and in a spread, and
// the keys that scroll the page or move the caret. Drawing is in PdfCtrlDrawing.cpp, the
// caret, highlights and search hits in PdfCtrlTextLayer.cpp.
#include "ui/controls/page/PdfCtrl.h"

#include "pdf/content/page/PdfDoubleTruck.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "platform/input/PendingPresses.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/LinkTipWindow.h"
#include "ui/controls/page/PictureMemory.h"
#include "ui/controls/skin/ColorText.h"

namespace MFC_Controls {

namespace {

constexpr int kDragColorString = 302;

}  // namespace

PdfCtrl::PdfCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    Create(parent, id, pos, size);
}

bool PdfCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    // The window must exist before handlers are bound to it, so a failure leaves here with nothing
    // set up.
    if (!PageCtrl::Create(parent, id, pos, size)) return false;
    dragColor_ = ColorText::ParseColorBytes(UiResources::LoadString(kDragColorString));
    Bind(wxEVT_KEY_DOWN, &PdfCtrl::OnKeyDown, this);
    Bind(wxEVT_LEFT_DOWN, &PdfCtrl::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &PdfCtrl::OnLeftUp, this);
    Bind(wxEVT_MOTION, &PdfCtrl::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &PdfCtrl::OnLeave, this);
    Bind(wxEVT_IDLE, &PdfCtrl::OnIdle, this);
    downloadWatch_.SetOwner(this);
    // SetOwner gives the timer its id, so GetId has to follow it. Binding to that id keeps other
    // timers' events out of this handler.
    Bind(wxEVT_TIMER, &PdfCtrl::OnDownloadWatch, this, downloadWatch_.GetId());
    LayOut();
    return true;
}

PdfCtrl::~PdfCtrl() {
    // The pixels of the last picture dropped are not kept once the control is gone.
    pictures_.Clear();
    PictureMemory::ReleaseSpare();
    PdfPage* page = page_;
    // The control and its device let go of the page before its reference is given back, since the
    // document may free it then.
    page_ = nullptr;
    device_.AttachPage(nullptr);
    if (page && page->GetDocument()) page->GetDocument()->ReleasePage(page);
}

Kv::Page* PdfCtrl::GetPage() { return page_; }

// Null for a single page as well as for no page. The conversions between spread and right page
// below rely on this and hand their input back unchanged.
PdfDoubleTruck* PdfCtrl::Spread() const { return dynamic_cast<PdfDoubleTruck*>(page_); }

void PdfCtrl::SetPage(Kv::Page* page) {
    // A page that is not a PdfPage becomes null here, so setting one clears the control.
    auto* pdf = dynamic_cast<PdfPage*>(page);
    if (pdf == page_) return;
    // The tip, drag and notes go with the old page, so they are dropped before page_ changes.
    HideLinkTip();
    drag_.reset();
    ClearStickyNotes();
    PdfPage* old = page_;
    // The new page is referenced before the control and device take it, and the old one is
    // released only after both have left it. Pages without a document are not counted.
    if (pdf && pdf->GetDocument()) pdf->GetDocument()->AddRefPage(pdf);
    page_ = pdf;
    device_.AttachPage(pdf);
    if (old && old->GetDocument()) old->GetDocument()->ReleasePage(old);
    LayOut();
    Refresh(false);
    LoadStickyNotes();
}

// Device points include the scroll origin and window points do not: device x 500 with origin 300
// is window x 200. WindowToPage adds the origin back before asking the device.
v5r::Point PdfCtrl::PageToWindow(v5r::Point point) {
    const v5r::Point device = device_.PageToDevicePoint(point);
    return {device.x - OriginX(), device.y - OriginY()};
}

v5r::Point PdfCtrl::WindowToPage(v5r::Point point) {
    return device_.DeviceToPagePoint({point.x + OriginX(), point.y + OriginY()});
}

v5r::Rect PdfCtrl::PageToDeviceRect(const v5r::Rect& rect) {
    return device_.PageToDeviceRect(rect);
}

v5r::Point PdfCtrl::PageToDevicePoint(v5r::Point point) { return device_.PageToDevicePoint(point); }

// Both branches answer a point with the scroll origin counted in, unlike PageToWindow, which takes
// it off.
v5r::Point PdfCtrl::ToClient(double x, double y, bool pageSpace) {
    if (pageSpace) return device_.PageToDevicePoint({x, y});
    return {x + OriginX(), y + OriginY()};
}

void PdfCtrl::SetDeviceOrigin(double x, double y) { device_.SetOrigin(x, y); }

// The argument is ignored; the device takes the control's own scale, so the two cannot differ.
void PdfCtrl::SetDeviceZoom(double) { device_.SetZoom(GetScale()); }

void PdfCtrl::SetOffset(double x, double y) {
    PageCtrl::SetOffset(x, y);
    // Read back after the base class has taken the offset, so the device follows the control's
    // origin and not the raw arguments.
    device_.SetOrigin(OriginX(), OriginY());
}

v5r::Rect PdfCtrl::SpreadToRightPageRect(const v5r::Rect& rect) {
    PdfDoubleTruck* spread = Spread();
    return spread ? spread->SpreadToRightRect(rect) : rect;
}

v5r::Point PdfCtrl::SpreadToRightPagePoint(double x, double y) {
    PdfDoubleTruck* spread = Spread();
    return spread ? spread->SpreadToRightPoint(x, y) : v5r::Point{x, y};
}

v5r::Rect PdfCtrl::RightPageToSpreadRect(const v5r::Rect& rect) {
    PdfDoubleTruck* spread = Spread();
    return spread ? spread->RightToSpreadRect(rect) : rect;
}

v5r::Point PdfCtrl::RightPageToSpreadPoint(double x, double y) {
    PdfDoubleTruck* spread = Spread();
    return spread ? spread->RightToSpreadPoint(x, y) : v5r::Point{x, y};
}

// A single page has no halves, so this and IsOnLeftPage are both false for it.
bool PdfCtrl::IsOnRightPage(double x, double y) {
    PdfDoubleTruck* spread = Spread();
    return spread && spread->IsOnRightPage(x, y);
}

bool PdfCtrl::IsOnLeftPage(double x, double y) {
    PdfDoubleTruck* spread = Spread();
    return spread && spread->IsOnLeftPage(x, y);
}

void PdfCtrl::OnKeyDown(wxKeyEvent& event) {
    SetFocus();
    const wxSize client = GetClientSize();
    std::int32_t h = HorizontalPosition();
    std::int32_t v = VerticalPosition();
    // Arrow keys move the caret only when there is a text layer and a selection; otherwise they
    // scroll. Page Up and Page Down scroll in either case.
    const bool caret = device_.GetTextLayer() && HasSelection();
    const int key = event.GetKeyCode();
    if (key == WXK_PAGEUP) {
        // Leaves 20 pixels of the last view on screen: a client 600 high moves by 580.
        ScrollTo(h, v - (client.GetHeight() - 20));
    } else if (key == WXK_PAGEDOWN) {
        ScrollTo(h, v + (client.GetHeight() - 20));
    } else if (key != WXK_LEFT && key != WXK_RIGHT && key != WXK_UP && key != WXK_DOWN) {
        // Passes the key on to other handlers and returns before the repaint below, though the
        // control has already taken the focus.
        event.Skip();
        return;
    } else if (!caret) {
        if (key == WXK_LEFT) h -= client.GetWidth() - 20;
        if (key == WXK_RIGHT) h += client.GetWidth() - 20;
        if (key == WXK_UP) v -= kLineStep;
        if (key == WXK_DOWN) v += kLineStep;
        ScrollTo(h, v);
    } else {
        if (key == WXK_LEFT) device_.SelectPrevLine();
        if (key == WXK_RIGHT) device_.SelectNextLine();
        if (key == WXK_UP) device_.SelectPrevWord();
        if (key == WXK_DOWN) device_.SelectNextWord();
        Refresh(false);
        // Runs after the caret has moved, so it is the new word that is brought into view. The
        // parent is told last, when selection and scroll position are both up to date.
        ScrollWordIntoView();
        RegisteredMessageEvent message(PAGECTRL_MESSAGE_SELECTION_V5R, this);
        RegisteredMessages::SendToParent(this, message);
    }
    // Paints what was invalidated at once instead of waiting for the event loop, so a held key
    // shows its steps as they happen.
    Update();
    AfterRepaint();
}

}  // namespace MFC_Controls
