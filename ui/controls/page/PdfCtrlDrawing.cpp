// The PDF page control's drawing: the page's picture, rendered once and kept while it fits the
// view, drawn with the overlays the device keeps (link frames, highlights, search hits, the
// caret's tinted line, the rubber band), and the page after it rendered ahead when the window
// is idle.
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfLink.h"
#include "platform/input/PendingPresses.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/page/PictureMemory.h"

namespace MFC_Controls {

namespace {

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
        const char style =
            device_.GetLinkFrameStyle(page_->HasArticleAt(link->GetRect().GetCenter()));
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

}  // namespace MFC_Controls
