/*
 * Turns the words of a page into a sorted map of line pieces and answers position, caret and
 * selection questions from it. During an extraction MakeWordKey gives each word a key that sorts
 * by bead, line and x, and DumpWords then joins neighbours on one baseline. Questions that depend
 * on the layout call EnsureCurrent first, which renders through the layer if stale_ is set. The
 * caret is an iterator into the map, so BeginPage lets it go and EndPage looks it up again from
 * caretPoint_, which is kept in page coordinates. Lookups skip beads whose article title starts
 * with a star.
 */
#include "pdf/devices/PdfDevice_InteractiveText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "pdf/content/font/PdfFont.h"
#include "pdf/content/page/PdfView.h"
#include "pdf/document/PdfBead.h"

namespace {

// Render ORs these bits into whatever flags it is given, so the query flag below adds nothing
// further: 0x08 | 0x0E is 0x0E.
constexpr std::uint16_t kTextOnlyFlags = 0x0E;
constexpr std::uint16_t kQueryFlags = 0x08;

bool Meets(const v5r::Rect& a, const v5r::Rect& b) {
    return !a.Intersect(b.x, b.y, b.width, b.height).IsEmpty();
}

double Right(const v5r::Rect& r) { return r.x + r.width; }
double Bottom(const v5r::Rect& r) { return r.y + r.height; }

// Whether a selection rectangle tints any of a character of its line: a drag begun or ended
// inside a letter tints part of it, and the text selected is the text tinted.
bool Tints(const v5r::Rect& selection, const v5r::Rect& glyph) {
    // Sideways any overlap counts, but touching edges do not: a selection from x 10 to 20 takes a
    // glyph from 19 to 25 and leaves one that starts at 20. In height the glyph's top must lie
    // inside the selection.
    return glyph.x < Right(selection) && selection.x < Right(glyph) && selection.y <= glyph.y &&
           glyph.y < Bottom(selection);
}

}  // namespace

PdfDevice_InteractiveText::~PdfDevice_InteractiveText() { ReleaseEngine(); }

void PdfDevice_InteractiveText::AttachPage(PdfView* page) {
    PdfDevice_ExtractText::AttachPage(page);
    stale_ = true;
    // The caret and a pending search for it belong to the old page; kept, they would place a caret
    // on the new page by a point of the old one.
    caret_.reset();
    refindCaret_ = false;
}

void PdfDevice_InteractiveText::SetZoom(double zoom) {
    // An unchanged zoom keeps the map, and with it the positions already handed out.
    if (zoom == GetZoom()) return;
    PdfDevice::SetZoom(zoom);
    stale_ = true;
}

void PdfDevice_InteractiveText::SetOrigin(double x, double y) {
    if (x == GetOriginX() && y == GetOriginY()) return;
    PdfDevice::SetOrigin(x, y);
    stale_ = true;
}

void PdfDevice_InteractiveText::Render(std::uint16_t flags) {
    // Without a page the layer stays stale, so the first question after a page is attached still
    // extracts.
    if (!stale_ || !GetPage()) return;
    PdfDevice::Render(flags | kTextOnlyFlags);
    stale_ = false;
}

void PdfDevice_InteractiveText::EnsureCurrent() {
    // May replace the map and move or drop the caret, so callers run it before they read words_ or
    // caret_.
    if (stale_) Render(kQueryFlags);
}

void PdfDevice_InteractiveText::BeginPage() {
    // The flag is only set here, not cleared, so a second BeginPage before EndPage, which finds no
    // caret any more, keeps the request.
    if (caret_) refindCaret_ = true;
    caret_.reset();
    PdfDevice_ExtractText::BeginPage();
}

void PdfDevice_InteractiveText::EndPage() {
    PdfDevice_ExtractText::EndPage();
    // Must come before the caret search: SetCaretAt reaches EnsureCurrent through FindWordAt, and
    // a layer still marked stale would start another render from inside this one.
    stale_ = false;
    if (!refindCaret_) return;
    refindCaret_ = false;
    const v5r::Point point = caretPoint_;
    // The stored point is in page coordinates, so it is converted with the zoom and origin now in
    // force. FindWordAt falls back to the last piece, so the caret is lost only when the page has
    // no pieces.
    SetCaretAt(PageToDevicePoint(point));
    if (!caret_) caretPoint_ = point;
}

std::string PdfDevice_InteractiveText::MakeWordKey(PdfTextRun& run) {
    const double tolerance = BaselineTolerance();
    const v5r::Point centre = run.GetBox(0, -1).GetCenter();
    PdfView* page = GetPage();
    const std::int32_t count = page ? page->GetBeadCount() : 0;
    // A word whose centre lies in no bead keeps the bead count as its index and sorts behind the
    // words of all beads.
    std::int32_t index = count;
    for (std::int32_t i = 0; i < count; ++i) {
        PdfBead* bead = page->GetBead(i);
        if (bead && bead->GetDeviceRect().Contains(centre.x, centre.y)) {
            index = i;
            break;
        }
    }
    const v5r::Point p = run.GetGlyphPointOrCentre(0);
    long line = 0;
    // Words within the tolerance of the last line's y share that line's number, so small baseline
    // differences do not break their left-to-right order. lastLineY_ stays put in that case, so a
    // row of small steps cannot drift away from the first word.
    if (std::fabs(p.y - lastLineY_) < tolerance) {
        line = static_cast<long>(std::trunc(lastLineY_ + 0.5));
    } else {
        line = static_cast<long>(std::trunc(p.y + 0.5));
        lastLineY_ = p.y;
    }
    // Zero padding makes string order agree with number order, and adding 50000 keeps small
    // negative coordinates positive. Bead 2, y 120.4 and x 35.7 give "02|50120|50036". The order
    // relies on each field keeping its width: a bead index below 100 and rounded coordinates from
    // -50000 to 49999.
    char key[64];
    std::snprintf(key, sizeof key, "%02ld|%05ld|%05ld", static_cast<long>(index), line + 50000,
                  static_cast<long>(std::trunc(p.x + 0.5)) + 50000);
    return key;
}

std::int32_t PdfDevice_InteractiveText::AcceptWord(PdfTextRun& run) {
    const std::string title = run.GetArticleTitle();
    // Gives 1 only for a run whose article title is neither empty nor starred.
    return !title.empty() && title[0] != '*' ? 1 : 0;
}

void PdfDevice_InteractiveText::DumpWords() {
    // The loop below steps past begin() at once, which an empty map does not allow.
    if (words_.empty()) return;
    const double tolerance = BaselineTolerance();
    // After a join a stays where it is, so a whole line gathers in its first word; only when two
    // neighbours do not join does a move on. Erasing b leaves a valid, and the next b is taken
    // from a afresh.
    for (auto a = words_.begin(), b = std::next(a); b != words_.end(); b = std::next(a)) {
        PdfTextRun& first = a->second;
        PdfTextRun& second = b->second;
        const bool join = first.GetFont() && second.GetFont() && first.GetBeadNumber() == second.GetBeadNumber() &&
                          IsSameBaseline(first.GetGlyphPoint(0), first.GetEndPoint(), second.GetGlyphPoint(0),
                                         second.GetEndPoint(), tolerance);
        if (!join) {
            a = b;
            continue;
        }
        const v5r::Point end = first.GetEndPoint();
        const v5r::Point start = second.GetGlyphPoint(0);
        // A gap wider than 0.15 of the font's vertical scale counts as a space: at scale 10,
        // anything above 1.5. The space has to go in before the second word's text.
        if (std::hypot(start.x - end.x, start.y - end.y) > 0.15 * first.GetFontScaleY()) first.AppendSpace();
        first.Append(second);
        // The joined piece takes the font with the taller bounding box of the two.
        if (second.GetFont()->GetFontBBox().height > first.GetFont()->GetFontBBox().height)
            first.SetFont(second.GetFont());
        words_.erase(b);
    }
}

PdfBead* PdfDevice_InteractiveText::BeadAt(v5r::Point point) {
    PdfView* page = GetPage();
    return page ? page->GetBeadAtView(point) : nullptr;
}

std::string PdfDevice_InteractiveText::TitleOf(PdfBead& bead) {
    std::string title;
    bead.GetArticleTitle(title, false);
    return title;
}

bool PdfDevice_InteractiveText::IsDisplayAdAt(double x, double y) {
    EnsureCurrent();
    PdfBead* bead = BeadAt({x, y});
    return bead && bead->IsDisplayAd();
}

bool PdfDevice_InteractiveText::IsFillerAt(double x, double y) {
    EnsureCurrent();
    PdfBead* bead = BeadAt({x, y});
    return bead && bead->IsFiller();
}

bool PdfDevice_InteractiveText::IsArticleAt(double x, double y) {
    EnsureCurrent();
    PdfBead* bead = BeadAt({x, y});
    return bead && bead->IsArticle();
}

const PdfDevice_InteractiveText::WordMap& PdfDevice_InteractiveText::GetPieces() {
    EnsureCurrent();
    return words_;
}

PdfDevice_InteractiveText::Position PdfDevice_InteractiveText::Begin() {
    EnsureCurrent();
    return words_.begin();
}

PdfDevice_InteractiveText::Position PdfDevice_InteractiveText::GetCaretWord() {
    EnsureCurrent();
    return caret_ ? *caret_ : words_.end();
}

PdfDevice_InteractiveText::Position PdfDevice_InteractiveText::GetLastWord() {
    EnsureCurrent();
    return words_.empty() ? words_.end() : std::prev(words_.end());
}

PdfDevice_InteractiveText::Position PdfDevice_InteractiveText::GetPrevWord() {
    EnsureCurrent();
    if (!caret_) return words_.end();
    // At the first piece the caret's own position comes back, so moving further back leaves it in
    // place.
    return *caret_ == words_.begin() ? *caret_ : std::prev(*caret_);
}

PdfDevice_InteractiveText::Position PdfDevice_InteractiveText::GetNextWord() {
    EnsureCurrent();
    if (!caret_) return words_.end();
    const Position next = std::next(*caret_);
    // The last piece likewise answers itself, so the map's end is returned only when there is no
    // caret.
    return next == words_.end() ? *caret_ : next;
}

PdfDevice_InteractiveText::Position PdfDevice_InteractiveText::GetPrevColumnLine() {
    EnsureCurrent();
    if (!caret_) return words_.end();
    const v5r::Rect caretBand = LineBand((*caret_)->second);
    const double middle = caretBand.y + caretBand.height / 2;
    Position found = words_.end();
    // Walks back to the nearest piece whose band centre lies left of the caret's column. That is
    // the lowest piece of the column as sorted, since keys run downward within a bead.
    for (Position it = *caret_; it != words_.begin();) {
        --it;
        if (LineBand(it->second).GetCenter().x < caretBand.x) {
            found = it;
            break;
        }
    }
    if (found == words_.end()) return *caret_;
    const v5r::Rect column = LineBand(found->second);
    Position answer = found;
    for (Position it = found; it != words_.begin();) {
        --it;
        const v5r::Rect band = LineBand(it->second);
        // Climbs the column until a piece ends above the caret's middle. With the middle at 205
        // and bottoms at 260, 220 and 180, the piece ending at 220 is the answer. A column that
        // ends above the caret gives its last piece.
        if (column.x > band.GetCenter().x || Bottom(band) < middle) break;
        answer = it;
    }
    return answer;
}

PdfDevice_InteractiveText::Position PdfDevice_InteractiveText::GetNextColumnLine() {
    EnsureCurrent();
    if (!caret_) return words_.end();
    const v5r::Rect caretBand = LineBand((*caret_)->second);
    const double middle = caretBand.y + caretBand.height / 2;
    Position found = words_.end();
    // The mirror of the search to the left: the first later piece whose band starts right of the
    // caret band's centre.
    for (Position it = std::next(*caret_); it != words_.end(); ++it) {
        if (LineBand(it->second).x > caretBand.GetCenter().x) {
            found = it;
            break;
        }
    }
    if (found == words_.end()) return *caret_;
    const v5r::Rect column = LineBand(found->second);
    Position answer = found;
    for (Position it = std::next(found); it != words_.end(); ++it) {
        const v5r::Rect band = LineBand(it->second);
        // Goes down the column while pieces start at or above the caret's middle. With the middle
        // at 205 and tops at 170, 190 and 210, the piece at 190 is the answer. A column that
        // starts lower gives its first piece.
        if (band.x > column.GetCenter().x || band.y > middle) break;
        answer = it;
    }
    return answer;
}

void PdfDevice_InteractiveText::SetCaretWord(Position position) {
    if (!IsValidItem(position)) {
        caret_.reset();
        return;
    }
    caret_ = position;
    const PdfTextRun& piece = position->second;
    // Remembers the piece's middle character (index 3 of 7) as a page point, which stays
    // meaningful when zoom or origin change and the iterator is gone.
    caretPoint_ = DeviceToPagePoint(piece.GetGlyphPointOrCentre(piece.GetLength() / 2));
}

void PdfDevice_InteractiveText::SetCaretAt(v5r::Point point) {
    // Dropped before the search, so that an extraction started by FindWordAt does not look for the
    // old caret first.
    caret_.reset();
    const Position found = FindWordAt(point);
    if (IsValidItem(found)) SetCaretWord(found);
}

bool PdfDevice_InteractiveText::GetCaretText(std::string& out) {
    out.clear();
    if (!caret_) return false;
    EnsureCurrent();
    // Tested again because the extraction may have let the caret go without finding a piece for
    // it.
    if (!caret_) return false;
    out = (*caret_)->second.GetText();
    return true;
}

bool PdfDevice_InteractiveText::GetCaretLineRect(v5r::Rect& out) {
    if (!caret_) return false;
    EnsureCurrent();
    if (!caret_) return false;
    out = LineBand((*caret_)->second);
    return true;
}

bool PdfDevice_InteractiveText::GetLineRect(Position position, v5r::Rect& out) {
    // Does not bring the layer up to date, since an extraction here could invalidate the very
    // position passed in.
    if (!IsValidItem(position)) return false;
    out = LineBand(position->second);
    return true;
}

v5r::Rect PdfDevice_InteractiveText::LineBand(const PdfTextRun& piece) {
    const v5r::Rect box = piece.GetBox(0, -1);
    const v5r::Point c = box.GetCenter();
    PdfBead* column = BeadAt(c);
    if (column && IsStarTitle(*column)) column = nullptr;
    PdfView* page = GetPage();
    const std::int32_t count = page ? page->GetBeadCount() : 0;
    // When the piece's centre is in no usable bead, the first unstarred bead whose right and
    // bottom edges both reach that centre stands in as its column. If there is none, the band
    // keeps a width of 0.
    for (std::int32_t i = 0; !column && i < count; ++i) {
        PdfBead* bead = page->GetBead(i);
        if (!bead || IsStarTitle(*bead)) continue;
        const v5r::Rect& r = bead->GetDeviceRect();
        if (Right(r) >= c.x && Bottom(r) >= c.y) column = bead;
    }
    v5r::Rect band(0, box.y, 0, box.height);
    if (column) band = v5r::Rect(column->GetDeviceRect().x, box.y, column->GetDeviceRect().width, box.height);
    const v5r::Rect& clip = GetClipRect();
    return band.Intersect(clip.x, clip.y, clip.width, clip.height);
}

PdfDevice_InteractiveText::Position PdfDevice_InteractiveText::SearchBead(PdfBead& bead, double y) {
    const v5r::Rect& area = bead.GetDeviceRect();
    Position last = words_.end();
    for (Position it = words_.begin(); it != words_.end(); ++it) {
        const v5r::Rect box = it->second.GetBox(0, -1);
        const v5r::Point c = box.GetCenter();
        if (!area.Contains(c.x, c.y)) continue;
        // Takes the first line not wholly above y. With bottoms at 100, 112 and 124, y 105 gives
        // the second piece and y 130 the last one. A bead without pieces gives the map's end.
        if (Bottom(box) >= y) return it;
        last = it;
    }
    return last;
}

PdfDevice_InteractiveText::Position PdfDevice_InteractiveText::FindWordAt(v5r::Point point) {
    EnsureCurrent();
    PdfBead* under = BeadAt(point);
    if (under && !IsStarTitle(*under)) {
        const Position found = SearchBead(*under, point.y);
        if (IsValidItem(found)) return found;
    }
    PdfView* page = GetPage();
    const std::int32_t count = page ? page->GetBeadCount() : 0;
    PdfBead* candidate = nullptr;
    PdfBead* scanned = nullptr;
    // The point is in no usable bead, or in one without pieces. The scan stops at the first bead
    // reaching both right of and below the point; the latest bead seen that spans the point's x is
    // preferred, otherwise the last bead scanned is searched.
    for (std::int32_t i = 0; i < count; ++i) {
        PdfBead* bead = page->GetBead(i);
        if (!bead || IsStarTitle(*bead)) continue;
        scanned = bead;
        const v5r::Rect& r = bead->GetDeviceRect();
        if (r.x < point.x && point.x < Right(r)) candidate = bead;
        if (Right(r) > point.x && Bottom(r) > point.y) break;
    }
    PdfBead* searched = candidate ? candidate : scanned;
    if (searched) {
        const Position found = SearchBead(*searched, point.y);
        if (IsValidItem(found)) return found;
    }
    return GetLastWord();
}

PdfDevice_InteractiveText::Position PdfDevice_InteractiveText::FirstPieceIn(const v5r::Rect& rect,
                                                                            v5r::Rect& overlap) {
    for (Position it = words_.begin(); it != words_.end(); ++it) {
        v5r::Rect box = it->second.GetBox(0, -1);
        box.Normalize();
        // The overlap means something only when a valid position is returned; after a failed
        // search it holds the result for the last piece tried.
        overlap = box.Intersect(rect.x, rect.y, rect.width, rect.height);
        if (!overlap.IsEmpty()) return it;
    }
    return words_.end();
}

void PdfDevice_InteractiveText::SelectRect(v5r::Point start, v5r::Point& end, std::vector<v5r::Rect>& out) {
    EnsureCurrent();
    PdfBead* startBead = BeadAt(start);
    // Keeps a drag within the article bead it began in. A start outside every bead leaves the end
    // as it is.
    if (startBead && startBead != BeadAt(end)) {
        const v5r::Rect area = PageToDeviceRect(startBead->GetRect());
        end.x = std::clamp(end.x, area.x, Right(area));
        end.y = std::clamp(end.y, area.y, Bottom(area));
    }
    v5r::Point a = start;
    v5r::Point b = end;
    // Makes a the upper corner, whichever way the drag went; the first line is later cut at a and
    // the last at b.
    if (b.y < a.y) std::swap(a, b);
    out.clear();
    const v5r::Rect selection = v5r::Rect::FromCorners(a.x, a.y, b.x, b.y);
    v5r::Rect overlap;
    Position it = FirstPieceIn(selection, overlap);
    if (!IsValidItem(it)) return;
    PdfBead* columnBead = BeadAt(overlap.GetCenter());
    if (!columnBead) return;
    const v5r::Rect column = columnBead->GetDeviceRect();
    const std::int32_t bead = it->second.GetBeadNumber();
    std::optional<v5r::Rect> current;
    for (; it != words_.end() && it->second.GetBeadNumber() == bead; ++it) {
        const v5r::Rect box = it->second.GetBox(0, -1);
        const v5r::Rect band(column.x, box.y, column.width, box.height);
        // The test uses the full column width, so a line between the first and the last is
        // selected whole even where the drag rectangle does not reach its text.
        if (!Meets(band, selection)) break;
        const v5r::Point c = band.GetCenter();
        // A piece whose band centre falls inside the current rectangle is on the same line and
        // widens it: a band from y 101 to 111 has its centre at 106, inside a rectangle from 100
        // to 112.
        if (current && current->Contains(c.x, c.y)) {
            current = current->Union(band.x, band.y, band.width, band.height);
            continue;
        }
        if (current) out.push_back(*current);
        current = band;
    }
    if (current) out.push_back(*current);
    if (out.empty()) return;
    v5r::Rect& first = out.front();
    if (Right(first) >= Right(column)) first = v5r::Rect::FromCorners(a.x, first.y, Right(column), Bottom(first));
    first.SetLeft(a.x);
    v5r::Rect& last = out.back();
    // For a drag within one line, first and last are the same rectangle, and both cuts apply to
    // it.
    last.SetRight(std::min(b.x, Right(column)));
    // A leftward drag on one line puts the right edge before the left one; this turns such a
    // rectangle round.
    for (v5r::Rect& r : out) r.Normalize();
}

bool PdfDevice_InteractiveText::IsInSelection(v5r::Point start, v5r::Point end, v5r::Point point) {
    std::vector<v5r::Rect> rects;
    // end is this method's own copy, so the clamping does not reach the caller.
    SelectRect(start, end, rects);
    for (const v5r::Rect& r : rects) {
        if (r.Contains(point.x, point.y)) return true;
    }
    return false;
}

void PdfDevice_InteractiveText::GetSelectedText(v5r::Point corner1, v5r::Point corner2, std::string& out,
                                                const std::vector<v5r::Rect>& rects) {
    EnsureCurrent();
    const v5r::Rect selection = v5r::Rect::FromCorners(corner1.x, corner1.y, corner2.x, corner2.y);
    v5r::Rect overlap;
    Position it = FirstPieceIn(selection, overlap);
    if (!IsValidItem(it) || !BeadAt(overlap.GetCenter())) return;
    // Cleared only once a piece has been found; the return above leaves the caller's text alone.
    out.clear();
    for (const v5r::Rect& r : rects) {
        if (it == words_.end()) break;
        const PdfTextRun& piece = it->second;
        std::string kept;
        for (std::size_t i = 0; i < piece.GetLength(); ++i) {
            // The character from its origin to the next one's.
            const auto index = static_cast<std::int64_t>(i);
            if (Tints(r, piece.GetBox(index, index + 1))) kept += piece.GetText()[i];
        }
        // Puts one space between the parts of two lines, unless the text already ends in a space
        // or the new part is empty: "end" and "of" give "end of".
        if (!out.empty() && out.back() != ' ' && !kept.empty()) out += ' ';
        out += kept;
        ++it;
    }
}
