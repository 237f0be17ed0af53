/*
 * Holds what the output devices share: the mapping between page and device space, the engine and
 * font manager, three highlight lists and the warning counts. Attaching a page computes its matrix
 * and binds the engine to it; zoom and origin are applied on top of that matrix. Highlight
 * rectangles are stored in page space and mapped to pixels when painted, so they follow zoom and
 * rotation. Painting puts path, colour and pen into the engine's graphics state and then calls the
 * virtual StrokePath or FillPath, so the state has to be complete before that call.
 */
#include "pdf/content/engine/PdfDevice.h"

#include <charconv>
#include <cmath>

#include "pdf/content/color/PdfDeviceColorSpaces.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/font/PdfFont.h"
#include "pdf/content/font/PdfFontMgr.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfView.h"
#include "pdf/document/PdfBead.h"
#include "pdf/document/PdfLink.h"

namespace {

void AppendFixed(std::string& out, double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    // to_chars writes no terminating zero, so the end pointer it returns bounds the text. 12.5
    // becomes "12.50".
    out.append(buffer, result.ptr);
}

// "[x y w h] outline", numbers with two decimals whatever the locale.
std::string HighlightKey(const PdfDevice::Highlight& record) {
    // A filled record at 10, 20 of size 30.5 by 8 gives "[10.00 20.00 30.50 8.00] 0". Colour is
    // not part of the key, so the same rectangle in a second colour counts as a duplicate, and so
    // do rectangles that differ only beyond the second decimal.
    std::string key = "[";
    AppendFixed(key, record.rect.x);
    key += ' ';
    AppendFixed(key, record.rect.y);
    key += ' ';
    AppendFixed(key, record.rect.width);
    key += ' ';
    AppendFixed(key, record.rect.height);
    key += "] " + std::to_string(record.outline);
    return key;
}

PdfDevice::Highlight Filled(const v5r::Rect& rect, PdfRGB color) {
    return {rect, color, PdfDevice::kHighlightTransparency, 0, 0};
}

// The outline value is stored as given. With 0 the record still carries a pen width, but
// DrawHighlights fills it.
PdfDevice::Highlight Outlined(const v5r::Rect& rect, PdfRGB color, std::int32_t outline) {
    return {rect, color, PdfDevice::kHighlightTransparency, PdfDevice::kHighlightPenWidth, outline};
}

// Whole-pixel corners of a device rectangle drawn as a path.
struct IntegerBox {
    double left;
    // Device y grows downwards, so this is the larger y; the upper edge is bottom - height.
    double bottom;
    double width;
    double height;
};

// The added 1 keeps partly covered pixels in the box and makes an empty rectangle one pixel in
// size. x 10.7, y 20.2, width 5.5, height 8.3 gives left 10, bottom 29, width 6, height 9, so the
// box spans 10 to 16 and 20 to 29.
IntegerBox ToIntegerBox(const v5r::Rect& r) {
    return {std::trunc(r.x), std::trunc(r.y + r.height) + 1, std::trunc(r.width) + 1,
            std::trunc(r.height) + 1};
}

PdfColor ToColor(PdfRGB rgb) {
    PdfColor color;
    color[0] = rgb.red;
    color[1] = rgb.green;
    color[2] = rgb.blue;
    return color;
}

}  // namespace

PdfDevice::PdfDevice() : engine_(std::make_unique<PdfEngine>()), fontMgr_(std::make_unique<PdfFontMgr>(*this)) {}

PdfDevice::~PdfDevice() { ReleaseEngine(); }

void PdfDevice::ReleaseEngine() {
    // The page goes first because DetachPage still uses the font manager and the engine. On a
    // second call page_ is null, so it returns before touching either.
    DetachPage();
    if (fontMgr_) fontMgr_->Clear();
    fontMgr_.reset();
    engine_.reset();
    defaultSpace_.reset();
    highlights_.Clear();
    searchHits_.Clear();
    pageHighlights_.Clear();
    messages_.clear();
}

void PdfDevice::AttachPage(PdfView* page) {
    // These lists are emptied before the comparison, so attaching the page that is already
    // attached clears them too.
    highlights_.Clear();
    searchHits_.Clear();
    if (page == page_) return;
    DetachPage();
    if (!page) return;
    // page_ must be set before ComputePageMatrix, which reads it.
    page_ = page;
    page_->AddDevice(this);
    ComputePageMatrix();
    engine_->SetPage(page);
}

void PdfDevice::DetachPage() {
    if (!page_) return;
    // The view id is read while the engine is still bound to the page.
    if (fontMgr_) fontMgr_->ReleaseView(engine_->GetViewId());
    page_->RemoveDevice(this);
    page_ = nullptr;
    // The engine lets go too: the page may be deleted once the device is off its list.
    engine_->SetPage(nullptr);
}

void PdfDevice::ComputePageMatrix() {
    pageMatrix_.SetIdentity();
    auto* page = dynamic_cast<PdfPage*>(page_);
    // A view that is not a PdfPage keeps the identity matrix.
    if (!page) return;
    const PdfMatrix rotation = honourRotation_ ? page->GetRotationMatrix() : PdfMatrix();
    const v5r::Rect rotated = rotation.TransformRect(page->GetViewPageRect());
    // Moves the rotated page's top-left corner to the origin and turns y downwards. For a page
    // rectangle at 10, 20 of size 600 by 800 without rotation, x becomes x - 10 and y becomes 820
    // - y, so the top edge at 820 lands on 0.
    const PdfMatrix flip(1, 0, 0, -1, -rotated.x, rotated.y + rotated.height);
    pageMatrix_ = rotation.Multiply(flip);
}

PdfColorSpace* PdfDevice::GetDefaultColorSpace() {
    if (!defaultSpace_) {
        defaultSpace_ = std::make_unique<PdfColorSpace_RGB>();
        defaultSpace_->Init(nullptr, nullptr);
    }
    return defaultSpace_.get();
}

void PdfDevice::Render(std::uint16_t flags) {
    flags_ = flags;
    engine_->Render(this, &flags_);
    EndRender(0);
}

PdfFont* PdfDevice::GetCurrentFont() { return fontMgr_->GetFont(*engine_); }

void PdfDevice::DrawText(PdfFont& font, const v5r::Rect&, const std::vector<v5r::Point>& positions,
                         const std::vector<std::uint32_t>& codes) {
    // Lists of unequal length are drawn up to the end of the shorter one.
    for (std::size_t i = 0; i < positions.size() && i < codes.size(); ++i) {
        font.DrawChar(positions[i].x, positions[i].y, codes[i], *this);
    }
}

std::vector<std::unique_ptr<PdfCmd>>* PdfDevice::GetCommands() { return engine_->GetCommands(); }

PdfMatrix PdfDevice::ZoomOriginMatrix() const {
    // Scales first and then shifts, so the origin is in device pixels. With zoom 2 and origin 10,
    // 5 the point 3, 4 lands on 16, 13.
    return PdfMatrix(zoom_, 0, 0, zoom_, originX_, originY_);
}

PdfMatrix PdfDevice::GetPageToDeviceMatrix() {
    return GetPageMatrix().Multiply(ZoomOriginMatrix());
}

PdfMatrix PdfDevice::GetDeviceToPageMatrix() {
    PdfMatrix zoomOrigin = ZoomOriginMatrix();
    zoomOrigin.Invert();
    PdfMatrix page = GetPageMatrix();
    page.Invert();
    // The inverse of a product takes the inverted factors in reverse order: zoom and origin are
    // undone first, then the page matrix.
    return zoomOrigin.Multiply(page);
}

v5r::Point PdfDevice::PageToDevicePoint(v5r::Point point) {
    return GetPageToDeviceMatrix().TransformPoint(point);
}

v5r::Point PdfDevice::DeviceToPagePoint(v5r::Point point) {
    return GetDeviceToPageMatrix().TransformPoint(point);
}

v5r::Rect PdfDevice::PageToDeviceRect(const v5r::Rect& rect) {
    return GetPageToDeviceMatrix().TransformRect(rect);
}

v5r::Rect PdfDevice::DeviceToPageRect(const v5r::Rect& rect) {
    return GetDeviceToPageMatrix().TransformRect(rect);
}

void PdfDevice::MatrixChanged() {
    engine_->InvalidateMatrix();
    if (page_) page_->SetTransform(GetPageToDeviceMatrix());
}

void PdfDevice::SetOrigin(double x, double y) {
    if (x == originX_ && y == originY_) return;
    originX_ = x;
    originY_ = y;
    MatrixChanged();
}

void PdfDevice::SetZoom(double zoom) {
    if (zoom == zoom_) return;
    zoom_ = zoom;
    MatrixChanged();
}

void PdfDevice::SetHonourPageRotation(std::int32_t honour) {
    honourRotation_ = honour ? 1 : 0;
    // Without a page the switch is merely stored; AttachPage applies it when it computes the
    // matrix.
    if (!page_) return;
    ComputePageMatrix();
    MatrixChanged();
}

void PdfDevice::SetLinkFrameStyle(char inside, char outside) {
    insideStyle_ = inside;
    outsideStyle_ = outside == '-' ? inside : outside;
}

void PdfDevice::SetKnockout(std::int32_t on, PdfRGB color) {
    knockout_ = on;
    knockoutColor_ = color;
}

bool PdfDevice::HighlightList::Add(const Highlight& record) {
    // The key set decides whether the record is new. Records and keys must change together, or a
    // removed rectangle could not be added again.
    if (!keys.insert(HighlightKey(record)).second) return false;
    records.push_back(record);
    return true;
}

void PdfDevice::HighlightList::Clear() {
    records.clear();
    keys.clear();
}

PdfColorSpace* PdfDevice::RGBSpace() {
    PdfColorSpace* space = engine_->GetRGBSpace();
    return space ? space : GetDefaultColorSpace();
}

PdfBead* PdfDevice::BeadAt(v5r::Point point) { return page_ ? page_->GetBeadAt(point) : nullptr; }

void PdfDevice::AddHighlightRect(v5r::Rect rect, PdfRGB color, bool fromDevice) {
    if (fromDevice) rect = DeviceToPageRect(rect);
    highlights_.Add(Outlined(rect, color, 1));
}

void PdfDevice::AddBeadHighlightAt(v5r::Point point, PdfRGB color, bool fromDevice,
                                   std::int32_t outline) {
    if (fromDevice) point = DeviceToPagePoint(point);
    const PdfBead* bead = BeadAt(point);
    // A miss still adds an all-zero record, which takes a place in the numbering of
    // GetHighlightRect. A second miss with the same outline value is dropped as a duplicate.
    highlights_.Add(Outlined(bead ? bead->GetRect() : v5r::Rect(), color, outline));
}

void PdfDevice::AddBeadHighlightRect(v5r::Rect rect, PdfRGB color, bool fromDevice,
                                     std::int32_t outline) {
    if (fromDevice) rect = DeviceToPageRect(rect);
    const v5r::Point centre = rect.GetCenter();
    PdfBead* bead = BeadAt(centre);
    // A bead 101.5 high accepts a rectangle 100 high (difference 1.5) and is highlighted in its
    // place. At a height of 90 the difference is 11.5, and the rectangle itself is filled.
    if (bead && std::fabs(bead->GetRect().height - rect.height) <= 2.0) {
        // The centre is in page space by now, hence false for fromDevice.
        AddBeadHighlightAt(centre, color, false, outline);
        return;
    }
    highlights_.Add(Filled(rect, color));
    if (bead && bead->IsAd()) AddBeadHighlightAt(centre, color, false, outline);
}

void PdfDevice::AddSearchHitRect(const v5r::Rect& pageRect, PdfRGB color) {
    // Without an attached page BeadAt gives null, so nothing is added.
    if (!BeadAt(pageRect.GetCenter())) return;
    searchHits_.Add(Filled(pageRect, color));
}

void PdfDevice::AddPageHighlightRect(const v5r::Rect& deviceRect, PdfRGB color) {
    const v5r::Rect rect = DeviceToPageRect(deviceRect);
    if (!BeadAt(rect.GetCenter())) return;
    pageHighlights_.Add(Filled(rect, color));
}

v5r::Rect PdfDevice::GetHighlightRect(std::int32_t n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= highlights_.records.size()) return {};
    return highlights_.records[static_cast<std::size_t>(n)].rect;
}

void PdfDevice::TakeSearchHitsInRect(const v5r::Rect& pageRect, std::vector<v5r::Rect>& out) {
    std::vector<Highlight> kept;
    for (const Highlight& record : searchHits_.records) {
        const v5r::Rect overlap =
            record.rect.Intersect(pageRect.x, pageRect.y, pageRect.width, pageRect.height);
        // Both sides must be positive, so an overlap without area leaves the hit in the list.
        if (overlap.width > 0 && overlap.height > 0) {
            // The key leaves with its record, so that the same hit can be added again later.
            searchHits_.keys.erase(HighlightKey(record));
            out.push_back(PageToDeviceRect(record.rect));
        } else {
            kept.push_back(record);
        }
    }
    searchHits_.records = std::move(kept);
}

void PdfDevice::SetIntegerBoxPath(const v5r::Rect& deviceRect) {
    PdfGraphicsState& state = engine_->GetState();
    const IntegerBox box = ToIntegerBox(deviceRect);
    // Commands may leave the path pointer on a shape of their own, as the sh operator does, so it
    // is set back to the state's own path before that path is rebuilt.
    state.path = &state.ownPath;
    state.ownPath.Clear();
    state.ownPath.MoveTo(box.left, box.bottom);
    state.ownPath.LineTo(box.left + box.width, box.bottom);
    state.ownPath.LineTo(box.left + box.width, box.bottom - box.height);
    state.ownPath.LineTo(box.left, box.bottom - box.height);
    state.ownPath.ClosePath();
}

// Replaces the state's own path, so the pen and stroke colour must be set by the caller but no
// path may be kept there across the call.
void PdfDevice::StrokeLine(v5r::Point from, v5r::Point to) {
    PdfGraphicsState& state = engine_->GetState();
    state.path = &state.ownPath;
    state.ownPath.Clear();
    state.ownPath.MoveTo(from.x, from.y);
    state.ownPath.LineTo(to.x, to.y);
    StrokePath();
}

PdfRGB PdfDevice::LinkFrameColor(std::int32_t action) {
    switch (action) {
        case PdfLink::kGoTo:
        case PdfLink::kGoToR:
            return {200, 0, 200};
        case PdfLink::kNone:
            return {255, 0, 0};
        default:
            return {0, 0, 255};
    }
}

void PdfDevice::DrawLinkFrame(PdfLink& link) {
    // Without a page the link counts as outside and takes the outside style.
    const bool inside = page_ && page_->HasArticleAt(link.GetRect().GetCenter());
    const char style = GetLinkFrameStyle(inside);
    if (style == '.') return;
    PdfGraphicsState& state = engine_->GetState();
    state.lineWidth = 1.0;
    state.lineWidthInt = 1;
    state.strokeSpace = RGBSpace();
    state.strokeColor = ToColor(LinkFrameColor(link.GetActionType()));
    const v5r::Rect device = PageToDeviceRect(link.GetRect());
    // The underline runs along the bottom edge of the same integer box that a full frame would
    // follow. The initial style '-' matches neither test and gives a full frame.
    if (style == '0') {
        const IntegerBox box = ToIntegerBox(device);
        StrokeLine({box.left, box.bottom}, {box.left + box.width, box.bottom});
        return;
    }
    SetIntegerBoxPath(device);
    StrokePath();
}

void PdfDevice::OutlineHighlight(const Highlight& record) {
    PdfGraphicsState& state = engine_->GetState();
    // The pen keeps its page size through zoom and rotation: the length of the mapped vector.
    const v5r::Point mapped =
        GetPageToDeviceMatrix().TransformVector({static_cast<double>(record.penWidth), 0});
    // A pen of 12 at zoom 0.5 maps to a vector of length 6, whether a rotation leaves it along x
    // or turns it along y.
    const double pen = std::hypot(mapped.x, mapped.y);
    state.lineCap = 0;
    state.lineJoin = 0;
    state.lineWidth = pen;
    // Rounds to the nearest whole pixel: 6.4 gives 6 and 6.5 gives 7.
    state.lineWidthInt = static_cast<std::int32_t>(pen + 0.5);
    state.strokeSpace = RGBSpace();
    state.strokeColor = ToColor(record.color);
    state.transparency = record.transparency;
    const IntegerBox box = ToIntegerBox(PageToDeviceRect(record.rect));
    // The horizontal strokes run half a pen past the corners and the vertical ones stop half a pen
    // short, so the translucent strokes meet without overlapping and the corners do not come out
    // darker. With pen 6, left 10 and top 20 the top stroke starts at x 7 and covers y 17 to 23,
    // and the left stroke starts at y 23. This relies on the butt caps set above.
    const double half = pen / 2;
    const double left = box.left;
    const double right = box.left + box.width;
    const double bottom = box.bottom;
    const double top = box.bottom - box.height;
    StrokeLine({left - half, top}, {right + half, top});
    StrokeLine({left - half, bottom}, {right + half, bottom});
    StrokeLine({left, top + half}, {left, bottom - half});
    StrokeLine({right, top + half}, {right, bottom - half});
}

void PdfDevice::FillHighlight(const Highlight& record) {
    PdfGraphicsState& state = engine_->GetState();
    SetIntegerBoxPath(PageToDeviceRect(record.rect));
    state.fillSpace = RGBSpace();
    // Clears a pattern that page content may have left in the state, so the fill is set up as a
    // plain colour.
    state.fillPattern = nullptr;
    state.fillColor = ToColor(record.color);
    state.fillEvenOdd = 0;
    state.transparency = kHighlightTransparency;
    FillPath();
}

void PdfDevice::FillHighlights(const HighlightList& list) {
    for (const Highlight& record : list.records) FillHighlight(record);
}

void PdfDevice::DrawHighlights() {
    // Records are painted in the order they were added, so later ones lie over earlier ones.
    for (const Highlight& record : highlights_.records) {
        if (record.outline) {
            OutlineHighlight(record);
        } else {
            FillHighlight(record);
        }
    }
}

void PdfDevice::DrawSearchHits() { FillHighlights(searchHits_); }

void PdfDevice::DrawPageHighlights() { FillHighlights(pageHighlights_); }

void PdfDevice::LogMessage(const char* text) {
    // A text seen for the first time enters the map with count 0 and is then raised to 1; a null
    // text is ignored.
    if (text) ++messages_[text];
}

void PdfDevice::BeginPage() { messages_.clear(); }

std::int32_t PdfDevice::GetMessageCount(const std::string& text) const {
    // Looks the text up with find, since operator[] would insert an entry and raise the number of
    // distinct messages.
    auto found = messages_.find(text);
    return found == messages_.end() ? 0 : found->second;
}
