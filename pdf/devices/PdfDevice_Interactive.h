#pragma once
// The screen device of the page controls: the window device with a text layer that follows
// its page, zoom and origin. It keeps a caret on one line piece of the layer and shows the
// caret's line tinted toward a highlight colour. The line is rendered once into an image and a
// tinted copy is made; caret moves then paint the plain or the tinted image over the window
// without rendering the page again. Until the attached page has been rendered nothing of the
// caret is painted.
//
// Like every device it is used by one thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/devices/PdfDevice_InteractiveText.h"
#include "pdf/devices/PdfDevice_for_DType_Win.h"

class PdfDevice_Interactive : public PdfDevice_for_DType_Win {
public:
    using Position = PdfDevice_InteractiveText::Position;

    PdfDevice_Interactive();
    ~PdfDevice_Interactive() override;

    // Attach, zoom and move the device and its text layer together.
    void AttachPage(PdfView* page) override;
    void SetZoom(double zoom) override;
    void SetOrigin(double x, double y) override;
    // Renders the page; from then on caret moves paint the caret line.
    void Render(std::uint16_t flags) override;
    // Finishes the page and paints the caret line tinted over it.
    void EndPage() override;

    void SetHighlightColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    PdfRGB GetHighlightColor() const { return highlight_; }
    // The switch of the text layer: off, every caret operation does nothing and no caret
    // line is painted.
    void SetTextLayer(std::int32_t on) { textLayer_ = on; }
    std::int32_t GetTextLayer() const { return textLayer_; }
    PdfDevice_InteractiveText& GetTextDevice() { return *text_; }

    // The layer's answers, at device points.
    Position GetCaretWord() { return text_->GetCaretWord(); }
    // 1 and the caret piece's text, or 0 and an empty text.
    std::int32_t GetCaretText(std::string& out) { return text_->GetCaretText(out) ? 1 : 0; }
    bool GetCaretWordRect(v5r::Rect& out) { return text_->GetCaretLineRect(out); }
    bool GetWordRect(Position position, v5r::Rect& out) { return text_->GetLineRect(position, out); }
    bool IsValidWord(Position position) const { return text_->IsValidItem(position); }
    Position CaretPrevWord() { return text_->GetPrevWord(); }
    Position CaretNextWord() { return text_->GetNextWord(); }
    Position CaretPrevLine() { return text_->GetPrevColumnLine(); }
    Position CaretNextLine() { return text_->GetNextColumnLine(); }
    Position FindWordAt(v5r::Point point) { return text_->FindWordAt(point); }
    bool IsDisplayAdAt(double x, double y) { return text_->IsDisplayAdAt(x, y); }
    bool IsFillerAt(double x, double y) { return text_->IsFillerAt(x, y); }
    bool IsArticleAt(double x, double y) { return text_->IsArticleAt(x, y); }
    bool IsInSelection(v5r::Point start, v5r::Point end, v5r::Point point) {
        return text_->IsInSelection(start, end, point);
    }
    // Whether a drag from start to end selects any piece.
    bool HasWordsInRect(v5r::Point start, v5r::Point end);
    // The rectangles (one per line) and the text a drag from start to end selects; an empty
    // text when it selects nothing.
    void GetTextInRect(v5r::Point start, v5r::Point end, std::vector<v5r::Rect>& rects,
                       std::string& text);

    // Caret moves; each repaints the old line plain and the new one tinted.
    void SetCaretAt(v5r::Point point);
    void SelectPrevWord();
    void SelectNextWord();
    void SelectPrevLine();
    void SelectNextLine();
    // Drops the caret, painting its line plain.
    void ClearCaret();

    // The device rectangle of the caret line as last tinted.
    const v5r::Rect& GetLineRect() const { return lineRect_; }
    bool IsRendered() const { return notRendered_ == 0; }

    // Channel c above the highlight channel h moves a quarter of the way toward it.
    static PdfRGB Tint(PdfRGB pixel, PdfRGB highlight);
    // The whole-pixel rectangle of a line band: origin truncated, sizes grown by 0.99 first.
    static v5r::Rect LineRectOf(const v5r::Rect& band);

private:
    void MoveCaret(Position position);
    void UpdateSelection(Position position);
    void DrawCaretLine(bool tinted);
    void RebuildLineImages();
    void FreeLineImages();

    std::unique_ptr<PdfDevice_InteractiveText> text_;
    v5r::Rect lineRect_;
    PdfRGB highlight_{255, 0, 0};
    std::unique_ptr<PdfImage> lineImage_;
    std::unique_ptr<PdfImage> tintedImage_;
    std::int32_t linesStale_ = 1;
    std::int32_t notRendered_ = 1;
    std::int32_t textLayer_ = 1;
};
