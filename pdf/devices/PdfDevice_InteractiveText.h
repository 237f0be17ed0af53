#pragma once
// The text layer of the screen device: an extraction device that works in the screen's device
// coordinates (y downward, zoom and origin), keeps the displayed page's text as a sorted list
// of line pieces (the words of one line of one article bead, joined) and answers the page
// control's questions: the piece at a point, the rectangles and text of a drag selection, the
// caret and its keyboard moves, and the kind of bead under a point.
//
// It extracts lazily: a change of page, zoom or origin marks it stale, and the next question
// renders the page through the layer first. Positions it hands out are iterators into the word
// map; they stay valid until the next extraction. Like every device, a layer is used by one
// thread at a time; layers share nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pdf/devices/PdfDevice_ExtractText.h"
#include "support/core/Rect.h"

class PdfBead;

class PdfDevice_InteractiveText : public PdfDevice_ExtractText {
public:
    using Position = WordMap::iterator;

    PdfDevice_InteractiveText() = default;
    ~PdfDevice_InteractiveText() override;

    void AttachPage(PdfView* page) override;
    // Mark the layer stale when they change anything.
    void SetZoom(double zoom) override;
    void SetOrigin(double x, double y) override;
    // Renders (text only) when stale; otherwise nothing.
    void Render(std::uint16_t flags) override;
    // The caret's position is let go with the old map; EndPage finds it again by its point.
    void BeginPage() override;
    void EndPage() override;
    PdfMatrix GetPageMatrix() override { return PdfDevice::GetPageMatrix(); }
    bool IsStale() const { return stale_; }

    // The kind of bead under a device point; false when none.
    bool IsDisplayAdAt(double x, double y);
    bool IsFillerAt(double x, double y);
    bool IsArticleAt(double x, double y);

    // The pieces of the page, brought up to date.
    const WordMap& GetPieces();
    bool IsValidItem(Position position) const { return position != words_.end(); }
    Position Begin();
    Position End() { return words_.end(); }

    // Caret positions; the map's end when there is no caret (or no piece).
    Position GetCaretWord();
    Position GetLastWord();
    Position GetPrevWord();
    Position GetNextWord();
    // The piece at the caret's height in the column left or right of the caret's.
    Position GetPrevColumnLine();
    Position GetNextColumnLine();
    // An invalid position drops the caret.
    void SetCaretWord(Position position);
    void SetCaretAt(v5r::Point point);
    // False (and an empty text) without a caret.
    bool GetCaretText(std::string& out);
    bool GetCaretLineRect(v5r::Rect& out);
    // The band of a piece's line across its column, cut to the page; false for an invalid
    // position.
    bool GetLineRect(Position position, v5r::Rect& out);
    // The piece at a device point; the last piece when none lies near it.
    Position FindWordAt(v5r::Point point);
    // The rectangles (one per line) a drag from start to end selects. An end outside the start's
    // bead is clamped into it, and the caller's end point receives the clamped value.
    void SelectRect(v5r::Point start, v5r::Point& end, std::vector<v5r::Rect>& out);
    bool IsInSelection(v5r::Point start, v5r::Point end, v5r::Point point);
    // The text of the selection rectangles (made by SelectRect) from the first piece the
    // rectangle of the two corners meets: every character a rectangle covers any part of, as
    // it tints them; the text is left as it was when nothing is there.
    void GetSelectedText(v5r::Point corner1, v5r::Point corner2, std::string& out, const std::vector<v5r::Rect>& rects);

protected:
    std::string MakeWordKey(PdfTextRun& run) override;
    std::int32_t AcceptWord(PdfTextRun& run) override;
    // Joins the pieces of each baseline of each bead; writes nothing.
    void DumpWords() override;

private:
    void EnsureCurrent();
    PdfBead* BeadAt(v5r::Point point);
    static std::string TitleOf(PdfBead& bead);
    static bool IsStarTitle(PdfBead& bead) { return TitleOf(bead).rfind('*', 0) == 0; }
    // The first piece in a bead whose bottom is at or below y, else the bead's last piece.
    Position SearchBead(PdfBead& bead, double y);
    // Algorithm of GetLineRect without bringing the layer up to date.
    v5r::Rect LineBand(const PdfTextRun& piece);
    // The first piece whose box meets the rectangle, and the overlap.
    Position FirstPieceIn(const v5r::Rect& rect, v5r::Rect& overlap);

    std::optional<Position> caret_;
    v5r::Point caretPoint_;
    // Set between BeginPage and EndPage when the caret is to be found again by its point.
    bool refindCaret_ = false;
    bool stale_ = true;
};
