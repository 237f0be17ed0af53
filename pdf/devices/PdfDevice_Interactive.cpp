/*
 * Moves the caret and repaints its line over the window. Attach, zoom and origin changes go to the
 * window device and the text layer alike, so both work in the same coordinates. A caret move asks
 * the text layer for a position and hands it to UpdateSelection, which repaints the old line
 * plain, stores the new caret and paints the new line tinted. DrawCaretLine paints from a pair of
 * images that RebuildLineImages makes again once linesStale_ is set. notRendered_ holds this
 * painting back between AttachPage and Render.
 */
#include "pdf/devices/PdfDevice_Interactive.h"

#include <cmath>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/page/PdfView.h"

PdfDevice_Interactive::PdfDevice_Interactive() : text_(std::make_unique<PdfDevice_InteractiveText>()) {}

// The line images hold prepared copies of this device: they go before the window device part.
PdfDevice_Interactive::~PdfDevice_Interactive() {
    ReleaseEngine();
    FreeLineImages();
    text_.reset();
}

void PdfDevice_Interactive::AttachPage(PdfView* page) {
    PdfDevice_for_DType_Win::AttachPage(page);
    text_->AttachPage(page);
    notRendered_ = 1;
}

void PdfDevice_Interactive::SetZoom(double zoom) {
    PdfDevice::SetZoom(zoom);
    text_->SetZoom(zoom);
    // The line images were rendered at the old zoom, so the next DrawCaretLine has to make them
    // again.
    linesStale_ = 1;
}

void PdfDevice_Interactive::SetOrigin(double x, double y) {
    PdfDevice::SetOrigin(x, y);
    text_->SetOrigin(x, y);
    linesStale_ = 1;
}

void PdfDevice_Interactive::Render(std::uint16_t flags) {
    // Cleared before the bands are rendered: an EndPage reached during the render would otherwise
    // still find it set and leave out the caret line.
    notRendered_ = 0;
    RenderBands(flags);
}

void PdfDevice_Interactive::EndPage() {
    PdfDevice_for_DType_Win::EndPage();
    PdfEngine* engine = GetEngine();
    if ((engine && engine->GetRetry()) || IsOnePass() || IsAborted()) return;
    ClearCopyAtEnd();
    if (textLayer_) DrawCaretLine(true);
}

void PdfDevice_Interactive::SetHighlightColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    highlight_ = {red, green, blue};
}

bool PdfDevice_Interactive::HasWordsInRect(v5r::Point start, v5r::Point end) {
    std::vector<v5r::Rect> rects;
    text_->SelectRect(start, end, rects);
    return !rects.empty();
}

void PdfDevice_Interactive::GetTextInRect(v5r::Point start, v5r::Point end, std::vector<v5r::Rect>& rects,
                                          std::string& text) {
    rects.clear();
    text.clear();
    // SelectRect may pull this point into the start's bead; the text is then read with the same
    // clamped end as the rectangles.
    v5r::Point clamped = end;
    text_->SelectRect(start, clamped, rects);
    if (rects.empty()) return;
    text_->GetSelectedText(start, clamped, text, rects);
}

void PdfDevice_Interactive::SetCaretAt(v5r::Point point) {
    if (!textLayer_) return;
    UpdateSelection(text_->FindWordAt(point));
}

void PdfDevice_Interactive::SelectPrevWord() {
    if (textLayer_) UpdateSelection(text_->GetPrevWord());
}

void PdfDevice_Interactive::SelectNextWord() {
    if (textLayer_) UpdateSelection(text_->GetNextWord());
}

void PdfDevice_Interactive::SelectPrevLine() {
    if (textLayer_) UpdateSelection(text_->GetPrevColumnLine());
}

void PdfDevice_Interactive::SelectNextLine() {
    if (textLayer_) UpdateSelection(text_->GetNextColumnLine());
}

void PdfDevice_Interactive::ClearCaret() {
    if (textLayer_) UpdateSelection(text_->End());
}

PdfRGB PdfDevice_Interactive::Tint(PdfRGB pixel, PdfRGB highlight) {
    const auto channel = [](std::uint8_t c, std::uint8_t h) {
        // With the default highlight (255, 0, 0), white becomes (255, 192, 192), since 255 - 255 /
        // 4 is 192 in whole numbers, and black text stays black.
        return c > h ? static_cast<std::uint8_t>(c - (c - h) / 4) : c;
    };
    return {channel(pixel.red, highlight.red), channel(pixel.green, highlight.green),
            channel(pixel.blue, highlight.blue)};
}

v5r::Rect PdfDevice_Interactive::LineRectOf(const v5r::Rect& band) {
    // A band at y 20.6 with height 11.3 gives y 20 and height 12, the truncated 12.29.
    return {std::trunc(band.x), std::trunc(band.y), std::trunc(band.width + 0.99), std::trunc(band.height + 0.99)};
}

void PdfDevice_Interactive::UpdateSelection(Position position) {
    const Position caret = text_->GetCaretWord();
    // The old line must be repainted before the caret moves, because the images and lineRect_ are
    // made for the caret the layer holds at that moment. An unchanged caret skips this step.
    if (text_->IsValidItem(caret) && caret != position) DrawCaretLine(false);
    text_->SetCaretWord(position);
    if (!text_->IsValidItem(text_->GetCaretWord())) return;
    linesStale_ = 1;
    DrawCaretLine(true);
}

void PdfDevice_Interactive::DrawCaretLine(bool tinted) {
    if (notRendered_) return;
    if (linesStale_) RebuildLineImages();
    v5r::Rect band;
    // This only tests that there is still a caret; the image is placed by lineRect_, the rectangle
    // it was rendered for.
    if (!text_->GetCaretLineRect(band)) return;
    PdfImage* image = tinted ? tintedImage_.get() : lineImage_.get();
    if (!image) return;
    // The window device's own page brackets: the overridden EndPage would draw the line again.
    PdfDevice_for_DType_Win::BeginPage();
    DrawImage(*image, lineRect_.x, lineRect_.y);
    PdfDevice_for_DType_Win::EndPage();
}

void PdfDevice_Interactive::RebuildLineImages() {
    FreeLineImages();
    v5r::Rect band;
    if (text_->IsValidItem(text_->GetCaretWord()) && text_->GetCaretLineRect(band)) {
        lineRect_ = LineRectOf(band);
        if (PdfView* page = GetPage()) {
            const v5r::Rect& view = page->GetViewRect();
            // Cut to the view, so that only the visible part of the line is rendered and tinted.
            lineRect_ = lineRect_.Intersect(view.x, view.y, view.width, view.height);
        }
        lineImage_ = RenderToImage(lineRect_, 0);
        const std::int32_t width = lineImage_->GetWidth();
        const std::int32_t height = lineImage_->GetHeight();
        std::vector<std::uint8_t> rgb;
        rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                const PdfRGB pixel = Tint(lineImage_->GetPixel(x, y), highlight_);
                rgb.insert(rgb.end(), {pixel.red, pixel.green, pixel.blue});
            }
        }
        tintedImage_ = std::make_unique<PdfImage>();
        tintedImage_->InitFromRGB(this, rgb.data(), width, height);
        for (PdfImage* image : {lineImage_.get(), tintedImage_.get()}) {
            image->MakeRGB(width, height);
            PrepareImageKeyed(*image);
        }
    }
    // Cleared without a caret too: both images are then empty, and DrawCaretLine stops before
    // painting.
    linesStale_ = 0;
}

void PdfDevice_Interactive::FreeLineImages() {
    lineImage_.reset();
    tintedImage_.reset();
}
