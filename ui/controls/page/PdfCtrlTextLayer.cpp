// The PDF page control's text layer: the caret word, the highlights and search hits the device
// draws over the page, the highlight notes of the page, and the scrolls that bring the caret
// word into view.
#include <algorithm>
#include <array>

#include "book/StickyNoteList.h"
#include "pdf/content/page/PdfPage.h"
#include "ui/controls/page/PdfCtrl.h"

namespace MFC_Controls {

namespace {

// Keeps the marks that lie over the rendered page and works out the scrolls that show the caret
// word. Most setters hand the change to device_ and ask for a repaint; those that alter the
// rendered picture itself also clear pictures_. Positions arrive in page units or page-image
// pixels and are brought to client pixels through ToClient or the origin, and scroll targets are
// held between zero and the part of the image that exceeds the view. Colours carry red in the low
// byte, so 0x0000FF is red and 0xFF0000 is blue.
PdfRGB ToRgb(std::uint32_t colorRef) {
    return {static_cast<std::uint8_t>(colorRef & 0xFF),
            static_cast<std::uint8_t>(colorRef >> 8 & 0xFF),
            static_cast<std::uint8_t>(colorRef >> 16 & 0xFF)};
}

}  // namespace

bool PdfCtrl::HasSelection() { return device_.IsValidWord(device_.GetCaretWord()); }

std::int32_t PdfCtrl::GetCaretWordText(std::string& out) { return device_.GetCaretText(out); }

// Taking the origin away makes the point independent of scrolling: a word centred at client (300,
// 150) with the origin at (-40, -100) gives (340, 250). Without a caret word the result is (0, 0).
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

// Highlights are drawn over the stored pictures, so those stay valid and a repaint is enough.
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

// An empty rectangle takes the band off the screen, which is how EndBand clears it.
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

// The casts cut fractions off, so one pixel is added to cover the last one touched: x 10.6, width
// 20.7 and grow 1 give left 9, right 32 and a width of 24. The lower bound of zero keeps a
// turned-over rectangle from giving a negative size.
void PdfCtrl::InvalidateClient(const v5r::Rect& rect, double grow) {
    const int left = static_cast<int>(rect.x - grow);
    const int top = static_cast<int>(rect.y - grow);
    const int right = static_cast<int>(rect.x + rect.width + grow);
    const int bottom = static_cast<int>(rect.y + rect.height + grow);
    RefreshRect(wxRect(left, top, std::max(0, right - left) + 1, std::max(0, bottom - top) + 1),
                false);
}

// Appends to out without clearing it, and returns the full rectangle of a hit, not just the
// overlap. Hits that merely touch the edge are left out. Both sides are in page units.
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
    // Handed over in client pixels, whereas AddSearchHitRect hands over page units.
    device_.AddPageHighlightRect(device, ToRgb(rgb));
    InvalidateClient(device, 1);
}

void PdfCtrl::AddHighlightAt(v5r::Rect rect, std::uint32_t rgb, const std::string&,
                             bool pageSpace) {
    // An area under one unit both ways is taken as a point and marks the word beneath it; if there
    // is none, nothing changes. Larger areas go to the device as page units, or are shifted by the
    // origin from image to client pixels. The flag after the colour tells the device which of the
    // two it gets: true for client pixels.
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

// Centres the view on the best target near the point: in an article the caret word, which is set
// on the way, else the middle of the bead there, else the point itself.
void PdfCtrl::ScrollToCaretWord(double x, double y, bool pageSpace) {
    v5r::Point point = ToClient(x, y, pageSpace);
    const PageBox& view = GetViewArea();
    const PageLayout& layout = GetLayout();
    // The furthest scroll is what the image has beyond the view: 1200 against 800 gives 400, and
    // an image that fits gives 0.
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
    // With the point at 700, the view's centre at 300 and the present scroll at 150, the target is
    // 550 before clamping.
    const auto v = static_cast<std::int32_t>(point.y - centreY) + VerticalPosition();
    ScrollTo(std::clamp(h, 0, hmax), std::clamp(v, 0, vmax));
    Refresh(false);
}

void PdfCtrl::RefreshCaretWord() {
    v5r::Rect word;
    if (!HasSelection() || !device_.GetCaretWordRect(word)) return;
    // The centre is used because a point on the edge could fall to a neighbouring word.
    device_.SetCaretAt(word.GetCenter());
    Refresh(false);
}

void PdfCtrl::CentreCaretWord() {
    v5r::Rect rect;
    // Without a caret word the first highlight is centred instead; one whose corner is (0, 0) is
    // taken as no highlight.
    if (!(HasSelection() && device_.GetCaretWordRect(rect))) {
        const v5r::Rect first = device_.GetHighlightRect(0);
        rect = first.x != 0 || first.y != 0 ? device_.PageToDeviceRect(first) : v5r::Rect();
    }
    const PageBox& view = GetViewArea();
    const PageLayout& layout = GetLayout();
    const std::int32_t hmax = std::max(0, layout.imageWidth - view.Width());
    const std::int32_t vmax = std::max(0, layout.imageHeight - view.Height());
    const v5r::Point centre = rect.GetCenter();
    // Taking off the origin gives image pixels, so the result is already a full scroll offset;
    // ScrollToCaretWord instead adds the present position to a client difference.
    const auto h = static_cast<std::int32_t>(centre.x - OriginX() - (view.left + view.right) / 2);
    const auto v = static_cast<std::int32_t>(centre.y - OriginY() - (view.top + view.bottom) / 2);
    ScrollTo(std::clamp(h, 0, hmax), std::clamp(v, 0, vmax));
}

void PdfCtrl::ScrollWordIntoView() {
    v5r::Rect word;
    if (!device_.GetCaretWordRect(word)) return;
    // Leaves four pixels of air on every side: a 60 by 12 word at (100, 50) becomes 68 by 20 at
    // (96, 46).
    word = v5r::Rect(word.x - 4, word.y - 4, word.width + 8, word.height + 8);
    const PageBox& view = GetViewArea();
    const PageLayout& layout = GetLayout();
    std::int32_t h = HorizontalPosition();
    std::int32_t v = VerticalPosition();
    // Scrolls by just the missing amount, and not at all when the word is in view: a right edge at
    // 850 in a view ending at 800 moves it by 50. For a word wider than the view the left edge is
    // tested first.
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

// The highlight notes are put into the search hit list, so showing them replaces the hits of a
// search. The repaint may be asked for before they are added, since Refresh only queues it.
void PdfCtrl::ShowNoteHighlights() {
    device_.ClearSearchHits();
    Refresh(false);
    if (!page_ || !noteTarget_.notes) return;
    const std::int32_t index = page_->GetPageIndex();
    std::vector<std::shared_ptr<Kv::StickyNote>> notes =
        noteTarget_.notes->GetNotesAt(noteTarget_.sectionIndex, index);
    // A spread also shows the page after its own index, so that page's notes are added.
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
        // Notes on the right page are stored in that page's own units and must be moved into the
        // spread before they are mapped to the device.
        if (location.GetPageIndex() == index + 1) {
            start = RightPageToSpreadPoint(start.x, start.y);
            end = RightPageToSpreadPoint(end.x, end.y);
        }
        std::vector<v5r::Rect> boxes;
        v5r::Point deviceEnd = device_.PageToDevicePoint(end);
        device_.GetTextDevice().SelectRect(device_.PageToDevicePoint(start), deviceEnd, boxes);
        const std::array<std::uint8_t, 3> color = note->GetColor();
        // The boxes come back in device pixels and are stored in page units, so the marks stay on
        // their words when the page is scrolled or zoomed.
        for (const v5r::Rect& box : boxes)
            device_.AddSearchHitRect(device_.DeviceToPageRect(box), {color[0], color[1], color[2]});
    }
}

}  // namespace MFC_Controls
