#include "ui/controls/page/PdfCtrl.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

#include "book/StickyNoteList.h"
#include "pdf/content/page/PdfDoubleTruck.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfLink.h"
#include "platform/input/PendingPresses.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/LinkTipWindow.h"
#include "ui/controls/page/PictureMemory.h"
#include "ui/controls/skin/ColorText.h"

namespace MFC_Controls {

namespace {

constexpr int kDragColorString = 302;

PdfRGB ToRgb(std::uint32_t colorRef) {
    return {static_cast<std::uint8_t>(colorRef & 0xFF),
            static_cast<std::uint8_t>(colorRef >> 8 & 0xFF),
            static_cast<std::uint8_t>(colorRef >> 16 & 0xFF)};
}

void SetSource(cairo_t* cr, PdfRGB rgb, double alpha = 1.0) {
    cairo_set_source_rgba(cr, rgb.red / 255.0, rgb.green / 255.0, rgb.blue / 255.0, alpha);
}

// The screen shows a highlight through its transparency byte as the raster device does.
double Opacity(std::uint8_t transparency) { return (255 - transparency) / 255.0; }

// The whole pixels a device rectangle touches.
void WholePixels(cairo_t* cr, const v5r::Rect& rect) {
    const double left = std::floor(std::min(rect.x, rect.x + rect.width));
    const double top = std::floor(std::min(rect.y, rect.y + rect.height));
    const double right = std::ceil(std::max(rect.x, rect.x + rect.width));
    const double bottom = std::ceil(std::max(rect.y, rect.y + rect.height));
    cairo_rectangle(cr, left, top, right - left, bottom - top);
}

}  // namespace

PdfCtrl::PdfCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    Create(parent, id, pos, size);
}

bool PdfCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    if (!PageCtrl::Create(parent, id, pos, size)) return false;
    dragColor_ = ColorText::ParseColorBytes(UiResources::LoadString(kDragColorString));
    Bind(wxEVT_KEY_DOWN, &PdfCtrl::OnKeyDown, this);
    Bind(wxEVT_LEFT_DOWN, &PdfCtrl::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &PdfCtrl::OnLeftUp, this);
    Bind(wxEVT_MOTION, &PdfCtrl::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &PdfCtrl::OnLeave, this);
    Bind(wxEVT_IDLE, &PdfCtrl::OnIdle, this);
    downloadWatch_.SetOwner(this);
    Bind(wxEVT_TIMER, &PdfCtrl::OnDownloadWatch, this, downloadWatch_.GetId());
    LayOut();
    return true;
}

PdfCtrl::~PdfCtrl() {
    // The pixels of the last picture dropped are not kept once the control is gone.
    pictures_.Clear();
    PictureMemory::ReleaseSpare();
    PdfPage* page = page_;
    page_ = nullptr;
    device_.AttachPage(nullptr);
    if (page && page->GetDocument()) page->GetDocument()->ReleasePage(page);
}

Kv::Page* PdfCtrl::GetPage() { return page_; }

PdfDoubleTruck* PdfCtrl::Spread() const { return dynamic_cast<PdfDoubleTruck*>(page_); }

void PdfCtrl::SetPage(Kv::Page* page) {
    auto* pdf = dynamic_cast<PdfPage*>(page);
    if (pdf == page_) return;
    HideLinkTip();
    drag_.reset();
    ClearStickyNotes();
    PdfPage* old = page_;
    if (pdf && pdf->GetDocument()) pdf->GetDocument()->AddRefPage(pdf);
    page_ = pdf;
    device_.AttachPage(pdf);
    if (old && old->GetDocument()) old->GetDocument()->ReleasePage(old);
    LayOut();
    Refresh(false);
    LoadStickyNotes();
}

PictureKey PdfCtrl::KeyOf(PdfPage* page) const {
    PictureKey key;
    key.document = page->GetDocument();
    key.pageIndex = page->GetPageIndex();
    key.spread = page->IsDoubleTruck();
    key.scale = GetScale();
    key.rotation = static_cast<std::int32_t>(std::lround(page->GetRotationMatrix().GetRotation()));
    key.flags = RenderFlags();
    key.options = device_.GetRenderOptions();
    return key;
}

PictureArea PdfCtrl::VisibleArea() const {
    const PageLayout& layout = GetLayout();
    PictureArea area{HorizontalPosition(), VerticalPosition(), layout.viewArea.Width(),
                     layout.viewArea.Height()};
    area.width = std::max(0, std::min(area.width, layout.imageWidth - area.x));
    area.height = std::max(0, std::min(area.height, layout.imageHeight - area.y));
    return area;
}

cairo_surface_t* PdfCtrl::PictureFor(PictureArea& covered) {
    const PictureKey key = KeyOf(page_);
    const PictureArea visible = VisibleArea();
    if (cairo_surface_t* found = pictures_.Find(key, visible, covered)) return found;
    if (IsThumbTracking()) return nullptr;
    const PictureArea area =
        PagePictureCache::AreaFor(GetLayout().imageWidth, GetLayout().imageHeight, visible);
    if (area.width <= 0 || area.height <= 0) return nullptr;
    if (IsDownloading()) {
        WatchDownload();
        return nullptr;
    }
    pictures_.MakeRoom(area);
    cairo_surface_t* surface = PictureMemory::CreatePicture(area.width, area.height);
    if (!surface) return nullptr;
    bool finished = true;
    if (renderStartHook_) renderStartHook_(key.pageIndex);
    try {
        finished = device_.RenderPicture(surface, area.x, area.y, key.flags, AbandonCheckFor(key));
    } catch (...) {
        // A page the engine cannot draw stays blank; the paint handler must not throw into
        // the toolkit, and the blank picture is kept so the page is not tried on every paint.
    }
    if (!finished) {
        cairo_surface_destroy(surface);
        ++abandoned_;
        abandonedKey_ = key;
        // Painted again once the presses are handled: by then another page may be shown.
        Refresh(false);
        return nullptr;
    }
    ++renders_;
    abandonedKey_.reset();
    pictures_.Insert(key, area, surface);
    cairo_surface_destroy(surface);
    return pictures_.Find(key, visible, covered);
}

bool PdfCtrl::IsDownloading() const {
    const PdfDocument* document = page_ ? page_->GetDocument() : nullptr;
    return document && document->GetReaderCount() > 0;
}

void PdfCtrl::WatchDownload() {
    if (!downloadWatch_.IsRunning()) downloadWatch_.Start(static_cast<int>(kDownloadPoll.count()));
}

void PdfCtrl::OnDownloadWatch(wxTimerEvent&) {
    if (IsDownloading()) return;
    downloadWatch_.Stop();
    Refresh(false);
}

PdfScreenDevice::AbandonCheck PdfCtrl::AbandonCheckFor(const PictureKey& key) {
    if (!giveWay_ || abandonedKey_ == key) return {};
    if (!presses_) {
        const wxDisplayInfo display = wxGetDisplayInfo();
        presses_ = std::make_unique<input::PendingPresses>(
            display.type == wxDisplayX11 ? display.dpy : nullptr);
    }
    return [presses = presses_.get()] { return presses->Any(); };
}

bool PdfCtrl::DrawPage(cairo_t* cr) {
    if (!page_ || !GetLayout().hasPage) return false;
    PictureArea covered;
    cairo_surface_t* picture = PictureFor(covered);
    if (!picture) return false;
    // A page painted for the first time asks for its follower to be rendered ahead.
    const PictureKey key = KeyOf(page_);
    if (!(key == lastPainted_)) {
        lastPainted_ = key;
        aheadPending_ = true;
    }
    cairo_set_source_surface(cr, picture, OriginX() + covered.x, OriginY() + covered.y);
    cairo_paint(cr);
    ComposeOverlays(cr, picture, covered);
    return true;
}

void PdfCtrl::ComposeOverlays(cairo_t* cr, cairo_surface_t* picture, const PictureArea& covered) {
    DrawLinkFrames(cr);
    for (const PdfDevice::Highlight& record : device_.GetHighlights()) {
        const v5r::Rect rect = device_.PageToDeviceRect(record.rect);
        SetSource(cr, record.color, Opacity(record.transparency));
        if (!record.outline) {
            WholePixels(cr, rect);
            cairo_fill(cr);
            continue;
        }
        const v5r::Point pen = device_.GetPageToDeviceMatrix().TransformVector(
            {static_cast<double>(record.penWidth), 0});
        cairo_set_line_width(cr, std::max(1.0, std::hypot(pen.x, pen.y)));
        WholePixels(cr, rect);
        cairo_stroke(cr);
    }
    for (const auto* list : {&device_.GetSearchHits(), &device_.GetPageHighlights()}) {
        for (const PdfDevice::Highlight& record : *list) {
            SetSource(cr, record.color, Opacity(record.transparency));
            WholePixels(cr, device_.PageToDeviceRect(record.rect));
            cairo_fill(cr);
        }
    }
    DrawCaretTint(cr, picture, covered);
    if (!rubberBand_.IsEmpty()) {
        const double dash[] = {2.0, 2.0};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, rubberBand_.x + 0.5, rubberBand_.y + 0.5, rubberBand_.width - 1,
                        rubberBand_.height - 1);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

void PdfCtrl::DrawLinkFrames(cairo_t* cr) {
    cairo_set_line_width(cr, 1);
    const std::int32_t count = page_->GetLinkCount();
    for (std::int32_t i = 0; i < count; ++i) {
        PdfLink* link = page_->GetLink(i);
        if (!link) continue;
        const char style = device_.GetLinkFrameStyle(page_->HasArticleAt(link->GetRect().GetCenter()));
        if (style == '.') continue;
        const v5r::Rect rect = device_.PageToDeviceRect(link->GetRect());
        SetSource(cr, PdfDevice::LinkFrameColor(link->GetActionType()));
        const double left = std::floor(rect.x) + 0.5;
        const double top = std::floor(rect.y) + 0.5;
        const double right = std::floor(rect.x + rect.width) + 0.5;
        const double bottom = std::floor(rect.y + rect.height) + 0.5;
        if (style == '0') {
            cairo_move_to(cr, left, bottom);
            cairo_line_to(cr, right, bottom);
        } else {
            cairo_rectangle(cr, left, top, right - left, bottom - top);
        }
        cairo_stroke(cr);
    }
}

void PdfCtrl::DrawCaretTint(cairo_t* cr, cairo_surface_t* picture, const PictureArea& covered) {
    if (!device_.GetTextLayer() || !device_.IsValidWord(device_.GetCaretWord())) return;
    v5r::Rect band;
    if (!device_.GetCaretWordRect(band)) return;
    const v5r::Rect line = PdfDevice_Interactive::LineRectOf(band);
    // The line in the picture's own pixels, cut to the picture.
    const int x0 = std::max(0, static_cast<int>(line.x - (OriginX() + covered.x)));
    const int y0 = std::max(0, static_cast<int>(line.y - (OriginY() + covered.y)));
    const int x1 =
        std::min(covered.width, static_cast<int>(line.x + line.width - (OriginX() + covered.x)));
    const int y1 =
        std::min(covered.height, static_cast<int>(line.y + line.height - (OriginY() + covered.y)));
    if (x1 <= x0 || y1 <= y0) return;
    cairo_surface_flush(picture);
    const unsigned char* source = cairo_image_surface_get_data(picture);
    const int sourceStride = cairo_image_surface_get_stride(picture);
    cairo_surface_t* tinted = cairo_image_surface_create(CAIRO_FORMAT_RGB24, x1 - x0, y1 - y0);
    unsigned char* target = cairo_image_surface_get_data(tinted);
    const int targetStride = cairo_image_surface_get_stride(tinted);
    const PdfRGB highlight = device_.GetHighlightColor();
    for (int y = y0; y < y1; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(source + y * sourceStride);
        auto* out = reinterpret_cast<std::uint32_t*>(target + (y - y0) * targetStride);
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t p = in[x];
            const PdfRGB t = PdfDevice_Interactive::Tint(
                {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                 static_cast<std::uint8_t>(p)},
                highlight);
            out[x - x0] = static_cast<std::uint32_t>(t.red) << 16 |
                          static_cast<std::uint32_t>(t.green) << 8 | t.blue;
        }
    }
    cairo_surface_mark_dirty(tinted);
    cairo_set_source_surface(cr, tinted, OriginX() + covered.x + x0, OriginY() + covered.y + y0);
    cairo_paint(cr);
    cairo_surface_destroy(tinted);
}

void PdfCtrl::OnIdle(wxIdleEvent& event) {
    event.Skip();
    if (!aheadPending_) return;
    aheadPending_ = false;
    if (renderAhead_) RenderAhead();
}

void PdfCtrl::RenderAhead() {
    if (!page_ || !page_->GetDocument()) return;
    PdfDocument* document = page_->GetDocument();
    // The page ahead of a document on the network would be read on this thread, waiting for it.
    if (document->IsUrl()) return;
    // The page after the shown page or spread; the document serves it as a spread when it
    // pairs with its neighbour, as it does when the view turns to it.
    const std::int32_t index = page_->GetPageIndex() + (page_->IsDoubleTruck() ? 2 : 1);
    if (index >= document->GetPageCount()) return;
    PdfPage* next = nullptr;
    try {
        next = document->GetPage(index);
    } catch (...) {
        // Rendering ahead is a guess: a page that cannot be read now is read when shown.
        return;
    }
    if (!next) return;
    document->AddRefPage(next);
    RenderPageAhead(*next);
    document->ReleasePage(next);
}

void PdfCtrl::RenderPageAhead(PdfPage& next) {
    const v5r::Rect box = next.GetRotationMatrix().TransformRect(next.GetPageRect());
    const wxSize client = GetClientSize();
    const PageLayout layout =
        PageLayout::Compute(client.GetWidth(), client.GetHeight(), GetFrameWidth(), GetBarWidth(),
                            GetZoom(), std::abs(box.width), std::abs(box.height), {}, {});
    PictureKey key = KeyOf(&next);
    key.scale = layout.scale;
    const PictureArea area =
        PagePictureCache::AreaFor(layout.imageWidth, layout.imageHeight,
                                  {0, 0, layout.viewArea.Width(), layout.viewArea.Height()});
    if (!layout.hasPage || pictures_.Has(key) || area.width <= 0 || area.height <= 0) return;
    pictures_.MakeRoom(area);
    cairo_surface_t* surface = PictureMemory::CreatePicture(area.width, area.height);
    if (!surface) return;
    if (!aheadDevice_) aheadDevice_ = std::make_unique<PdfScreenDevice>();
    // A page drawn ahead looks as the shown page's device draws it.
    aheadDevice_->SetLinkFrameStyle(device_.GetLinkFrameStyle(true),
                                    device_.GetLinkFrameStyle(false));
    aheadDevice_->SetKnockout(device_.GetKnockout(), device_.GetKnockoutColor());
    aheadDevice_->SetRenderOptions(device_.GetRenderOptions());
    aheadDevice_->AttachPage(&next);
    aheadDevice_->SetZoom(key.scale);
    try {
        if (aheadDevice_->RenderPicture(surface, area.x, area.y, key.flags, AbandonCheckFor(key))) {
            pictures_.Insert(key, area, surface);
            ++rendersAhead_;
        } else {
            ++abandoned_;
        }
    } catch (...) {
        // As above: the page is tried again when it is shown.
    }
    cairo_surface_destroy(surface);
    aheadDevice_->AttachPage(nullptr);
}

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

v5r::Point PdfCtrl::ToClient(double x, double y, bool pageSpace) {
    if (pageSpace) return device_.PageToDevicePoint({x, y});
    return {x + OriginX(), y + OriginY()};
}

void PdfCtrl::SetDeviceOrigin(double x, double y) { device_.SetOrigin(x, y); }

void PdfCtrl::SetDeviceZoom(double) { device_.SetZoom(GetScale()); }

void PdfCtrl::SetOffset(double x, double y) {
    PageCtrl::SetOffset(x, y);
    device_.SetOrigin(OriginX(), OriginY());
}

bool PdfCtrl::HasSelection() { return device_.IsValidWord(device_.GetCaretWord()); }

std::int32_t PdfCtrl::GetCaretWordText(std::string& out) { return device_.GetCaretText(out); }

v5r::Point PdfCtrl::GetSelectionPoint() {
    v5r::Rect band;
    if (!HasSelection() || !device_.GetCaretWordRect(band)) return {0, 0};
    const v5r::Point centre = band.GetCenter();
    return {centre.x - OriginX(), centre.y - OriginY()};
}

bool PdfCtrl::IsDisplayAdAt(double x, double y, bool pageSpace) {
    const v5r::Point p = ToClient(x, y, pageSpace);
    return device_.IsDisplayAdAt(p.x, p.y);
}

bool PdfCtrl::IsFillerAt(double x, double y, bool pageSpace) {
    const v5r::Point p = ToClient(x, y, pageSpace);
    return device_.IsFillerAt(p.x, p.y);
}

bool PdfCtrl::IsArticleAt(double x, double y, bool pageSpace) {
    const v5r::Point p = ToClient(x, y, pageSpace);
    return device_.IsArticleAt(p.x, p.y);
}

bool PdfCtrl::HasWordsInRect(v5r::Point start, v5r::Point end) {
    return device_.HasWordsInRect(start, end);
}

bool PdfCtrl::IsOnWordsInRect(v5r::Point start, v5r::Point end, v5r::Point point) {
    return device_.IsInSelection(start, end, point);
}

void PdfCtrl::SetLinkFrameStyle(char inside, char outside) {
    device_.SetLinkFrameStyle(inside, outside);
    // The link frames are part of the rendered picture.
    pictures_.Clear();
    Refresh(false);
}

void PdfCtrl::SetHighlightColor(std::uint32_t rgb) {
    const PdfRGB color = ToRgb(rgb);
    device_.SetHighlightColor(color.red, color.green, color.blue);
    Refresh(false);
}

void PdfCtrl::SetKnockout(std::int32_t on, std::uint32_t rgb) {
    device_.SetKnockout(on, ToRgb(rgb));
    // The knockout tint is part of the rendered picture.
    pictures_.Clear();
    Refresh(false);
}

void PdfCtrl::SetRubberBand(const wxRect& rect) {
    rubberBand_ = rect;
    Refresh(false);
}

void PdfCtrl::SetCaretAt(double x, double y, bool pageSpace) {
    device_.SetCaretAt(ToClient(x, y, pageSpace));
    Refresh(false);
}

void PdfCtrl::ClearCaret() {
    device_.ClearCaret();
    Refresh(false);
}

void PdfCtrl::ClearHighlights() {
    device_.ClearHighlights();
    Refresh(false);
}

void PdfCtrl::ClearSearchHits() {
    device_.ClearSearchHits();
    Refresh(false);
}

void PdfCtrl::ClearPageHighlights() {
    device_.ClearPageHighlights();
    Refresh(false);
}

void PdfCtrl::InvalidateClient(const v5r::Rect& rect, double grow) {
    const int left = static_cast<int>(rect.x - grow);
    const int top = static_cast<int>(rect.y - grow);
    const int right = static_cast<int>(rect.x + rect.width + grow);
    const int bottom = static_cast<int>(rect.y + rect.height + grow);
    RefreshRect(wxRect(left, top, std::max(0, right - left) + 1, std::max(0, bottom - top) + 1),
                false);
}

void PdfCtrl::FindSearchHitsInRect(const v5r::Rect& rect, std::vector<v5r::Rect>& out) {
    for (const PdfDevice::Highlight& record : device_.GetSearchHits()) {
        const v5r::Rect meet = record.rect.Intersect(rect.x, rect.y, rect.width, rect.height);
        if (meet.width > 0 && meet.height > 0) out.push_back(record.rect);
    }
}

void PdfCtrl::InvalidateSearchHitsInRect(const v5r::Rect& rect) {
    std::vector<v5r::Rect> hits;
    FindSearchHitsInRect(rect, hits);
    for (const v5r::Rect& hit : hits) InvalidateClient(device_.PageToDeviceRect(hit), 1);
}

void PdfCtrl::AddHighlightRect(const v5r::Rect& rect, std::uint32_t rgb, const std::string&) {
    device_.AddHighlightRect(rect, ToRgb(rgb), false);
    Refresh(false);
}

void PdfCtrl::AddSearchHitRect(const v5r::Rect& rect, std::uint32_t rgb) {
    device_.AddSearchHitRect(rect, ToRgb(rgb));
    InvalidateClient(device_.PageToDeviceRect(rect), 1);
}

void PdfCtrl::AddPageHighlightRect(const v5r::Rect& rect, std::uint32_t rgb) {
    const v5r::Rect device = device_.PageToDeviceRect(rect);
    device_.AddPageHighlightRect(device, ToRgb(rgb));
    InvalidateClient(device, 1);
}

void PdfCtrl::AddHighlightAt(v5r::Rect rect, std::uint32_t rgb, const std::string&,
                             bool pageSpace) {
    if (rect.width < 1 && rect.height < 1) {
        const v5r::Point corner = ToClient(rect.x, rect.y, pageSpace);
        const auto word = device_.FindWordAt(corner);
        v5r::Rect wordRect;
        if (!device_.IsValidWord(word) || !device_.GetWordRect(word, wordRect)) return;
        device_.AddBeadHighlightRect(wordRect, ToRgb(rgb), true, 0);
    } else if (pageSpace) {
        device_.AddBeadHighlightRect(rect, ToRgb(rgb), false, 0);
    } else {
        rect.x += OriginX();
        rect.y += OriginY();
        device_.AddBeadHighlightRect(rect, ToRgb(rgb), true, 0);
    }
    Refresh(false);
}

void PdfCtrl::ScrollToCaretWord(double x, double y, bool pageSpace) {
    v5r::Point point = ToClient(x, y, pageSpace);
    const PageBox& view = GetViewArea();
    const PageLayout& layout = GetLayout();
    const std::int32_t hmax = std::max(0, layout.imageWidth - view.Width());
    const std::int32_t vmax = std::max(0, layout.imageHeight - view.Height());
    const double centreX = (view.left + view.right) / 2;
    const double centreY = (view.top + view.bottom) / 2;
    v5r::Rect band;
    if (device_.IsArticleAt(point.x, point.y)) {
        device_.SetCaretAt(point);
        if (HasSelection() && device_.GetCaretWordRect(band)) point = band.GetCenter();
    } else if (PdfBead* bead =
                   page_ ? page_->GetBeadAt(device_.DeviceToPagePoint(point)) : nullptr) {
        point = device_.PageToDeviceRect(bead->GetRect()).GetCenter();
    }
    // The point is a client point: the scroll that brings it to the centre moves it by the
    // difference alone.
    const auto h = static_cast<std::int32_t>(point.x - centreX) + HorizontalPosition();
    const auto v = static_cast<std::int32_t>(point.y - centreY) + VerticalPosition();
    ScrollTo(std::clamp(h, 0, hmax), std::clamp(v, 0, vmax));
    Refresh(false);
}

void PdfCtrl::RefreshCaretWord() {
    v5r::Rect word;
    if (!HasSelection() || !device_.GetCaretWordRect(word)) return;
    device_.SetCaretAt(word.GetCenter());
    Refresh(false);
}

void PdfCtrl::CentreCaretWord() {
    v5r::Rect rect;
    if (!(HasSelection() && device_.GetCaretWordRect(rect))) {
        const v5r::Rect first = device_.GetHighlightRect(0);
        rect = first.x != 0 || first.y != 0 ? device_.PageToDeviceRect(first) : v5r::Rect();
    }
    const PageBox& view = GetViewArea();
    const PageLayout& layout = GetLayout();
    const std::int32_t hmax = std::max(0, layout.imageWidth - view.Width());
    const std::int32_t vmax = std::max(0, layout.imageHeight - view.Height());
    const v5r::Point centre = rect.GetCenter();
    const auto h = static_cast<std::int32_t>(centre.x - OriginX() - (view.left + view.right) / 2);
    const auto v = static_cast<std::int32_t>(centre.y - OriginY() - (view.top + view.bottom) / 2);
    ScrollTo(std::clamp(h, 0, hmax), std::clamp(v, 0, vmax));
}

void PdfCtrl::ScrollWordIntoView() {
    v5r::Rect word;
    if (!device_.GetCaretWordRect(word)) return;
    word = v5r::Rect(word.x - 4, word.y - 4, word.width + 8, word.height + 8);
    const PageBox& view = GetViewArea();
    const PageLayout& layout = GetLayout();
    std::int32_t h = HorizontalPosition();
    std::int32_t v = VerticalPosition();
    if (word.x < view.left)
        h -= static_cast<std::int32_t>(view.left - word.x);
    else if (word.x + word.width > view.right)
        h += static_cast<std::int32_t>(word.x + word.width - view.right);
    if (word.y < view.top)
        v -= static_cast<std::int32_t>(view.top - word.y);
    else if (word.y + word.height > view.bottom)
        v += static_cast<std::int32_t>(word.y + word.height - view.bottom);
    ScrollTo(std::clamp(h, 0, std::max(0, layout.imageWidth - view.Width())),
             std::clamp(v, 0, std::max(0, layout.imageHeight - view.Height())));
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

bool PdfCtrl::IsOnRightPage(double x, double y) {
    PdfDoubleTruck* spread = Spread();
    return spread && spread->IsOnRightPage(x, y);
}

bool PdfCtrl::IsOnLeftPage(double x, double y) {
    PdfDoubleTruck* spread = Spread();
    return spread && spread->IsOnLeftPage(x, y);
}

void PdfCtrl::ShowNoteHighlights() {
    device_.ClearSearchHits();
    Refresh(false);
    if (!page_ || !noteTarget_.notes) return;
    const std::int32_t index = page_->GetPageIndex();
    std::vector<std::shared_ptr<Kv::StickyNote>> notes =
        noteTarget_.notes->GetNotesAt(noteTarget_.sectionIndex, index);
    if (page_->IsDoubleTruck()) {
        for (const auto& note : noteTarget_.notes->GetNotesAt(noteTarget_.sectionIndex, index + 1))
            notes.push_back(note);
    }
    for (const auto& note : notes) {
        if (note->GetKind() != Kv::StickyNote::kHighlight) continue;
        const Kv::PageLocation& location = note->GetLocation();
        if (location.GetRectangles().empty()) continue;
        const v5r::Rect& rect = location.GetRectangles().front();
        v5r::Point start = rect.TopLeft();
        v5r::Point end = rect.BottomRight();
        if (location.GetPageIndex() == index + 1) {
            start = RightPageToSpreadPoint(start.x, start.y);
            end = RightPageToSpreadPoint(end.x, end.y);
        }
        std::vector<v5r::Rect> boxes;
        v5r::Point deviceEnd = device_.PageToDevicePoint(end);
        device_.GetTextDevice().SelectRect(device_.PageToDevicePoint(start), deviceEnd, boxes);
        const std::array<std::uint8_t, 3> color = note->GetColor();
        for (const v5r::Rect& box : boxes)
            device_.AddSearchHitRect(device_.DeviceToPageRect(box), {color[0], color[1], color[2]});
    }
}

void PdfCtrl::OnKeyDown(wxKeyEvent& event) {
    SetFocus();
    const wxSize client = GetClientSize();
    std::int32_t h = HorizontalPosition();
    std::int32_t v = VerticalPosition();
    const bool caret = device_.GetTextLayer() && HasSelection();
    const int key = event.GetKeyCode();
    if (key == WXK_PAGEUP) {
        ScrollTo(h, v - (client.GetHeight() - 20));
    } else if (key == WXK_PAGEDOWN) {
        ScrollTo(h, v + (client.GetHeight() - 20));
    } else if (key != WXK_LEFT && key != WXK_RIGHT && key != WXK_UP && key != WXK_DOWN) {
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
        ScrollWordIntoView();
        RegisteredMessageEvent message(PAGECTRL_MESSAGE_SELECTION_V5R, this);
        RegisteredMessages::SendToParent(this, message);
    }
    Update();
    AfterRepaint();
}

}  // namespace MFC_Controls
