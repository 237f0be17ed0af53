// The cleaning steps of the extraction device's EndPage: duplicate words, spacing accents
// drawn as separate glyphs, and fragments of one word shown by separate runs. Each walks the
// word map once in key order; joining and erasing keep the walk linear in the map's size.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "pdf/content/font/PdfFont.h"
#include "pdf/devices/PdfDevice_ExtractText.h"

namespace {

bool IsAccent(char c) {
    // Where char is signed, the codes above 127 would be negative and match no case without the
    // cast.
    switch (static_cast<unsigned char>(c)) {
        case 96: case 136: case 152: case 168: case 176: case 180: case 184: return true;
        default: return false;
    }
}

// The first and last non-blank characters; false when there is none.
bool TrimmedRange(const std::string& text, std::size_t& first, std::size_t& last) {
    // Only spaces count as blank. On false, first holds npos and last is untouched, so callers
    // must not use either.
    first = text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    last = text.find_last_not_of(' ');
    return true;
}

v5r::Point FirstPoint(const PdfTextRun& run) { return run.GetGlyphPointOrCentre(0); }

// A box or a run without points gives the same place as FirstPoint, so its baseline has no length.
v5r::Point EndPoint(const PdfTextRun& run) {
    return run.IsBox() || run.GetPoints().empty() ? run.GetGlyphPointOrCentre(0) : run.GetEndPoint();
}

double Distance(v5r::Point a, v5r::Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

bool IsDuplicate(const PdfTextRun& a, const PdfTextRun& b) {
    std::size_t firstA = 0, lastA = 0, firstB = 0, lastB = 0;
    if (!TrimmedRange(a.GetText(), firstA, lastA) || !TrimmedRange(b.GetText(), firstB, lastB)) return false;
    if (a.GetText().compare(firstA, lastA - firstA + 1, b.GetText(), firstB, lastB - firstB + 1) != 0) return false;
    const v5r::Rect boxA = a.GetBox(static_cast<std::int64_t>(firstA), static_cast<std::int64_t>(lastA));
    const v5r::Rect boxB = b.GetBox(static_cast<std::int64_t>(firstB), static_cast<std::int64_t>(lastB));
    // A single letter gets a tighter limit, so that a doubled letter shown as two runs survives.
    // At em 12, an "l" 3 wide has a tolerance of 2.4 and the next "l", 3 further on, is kept; half
    // the em, 6, would have erased it.
    const double tolerance = lastA == firstA ? 0.8 * a.GetBox(0, -1).width : 0.5 * a.GetFontScaleY();
    return std::fabs(boxA.width - boxB.width) < tolerance && std::fabs(boxA.x - boxB.x) < tolerance &&
           std::fabs(boxA.y - boxB.y) < tolerance;
}

// True when CleanAccents would leave a word as it is (most words): no accent before its last
// character, no '*', and no points or one a character plus the end point.
bool IsClean(const std::string& text, std::size_t pointCount) {
    if (text.find('*') != std::string::npos) return false;
    if (pointCount > text.size() && pointCount != text.size() + 1) return false;
    // Written as i + 1 so that an empty text does not wrap below zero.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (IsAccent(text[i])) return false;
    }
    return true;
}

}  // namespace

// Compares neighbours in key order. After an erase a stays where it is, so a third copy is
// measured against the first one kept.
void PdfDevice_ExtractText::RemoveDuplicateWords() {
    if (words_.empty()) return;
    for (auto a = words_.begin(), b = std::next(a); b != words_.end(); b = std::next(a)) {
        if (IsDuplicate(a->second, b->second)) {
            words_.erase(b);
        } else {
            a = b;
        }
    }
}

// Tests whether b is drawn back over the end of a, or begins with an accent on a's line. Heights
// are compared exactly, without tolerance. For "caf´" ending at x 130 and "e" starting at 124 on
// the same y the answer is true; JoinAccents appends the "e" and CleanAccents then leaves "cafe".
bool PdfDevice_ExtractText::JoinsAccent(const PdfTextRun& a, const PdfTextRun& b) {
    const std::string& ta = a.GetText();
    const std::string& tb = b.GetText();
    if (ta.empty() || tb.empty() || a.IsBox() || b.IsBox()) return false;
    const std::size_t n = ta.size();
    const char aLast = ta[n - 1];
    const char bFirst = tb[0];
    const v5r::Point aEnd = EndPoint(a);
    const v5r::Point bStart = FirstPoint(b);
    if (IsAccent(aLast)) return aEnd.y == bStart.y && bStart.x < aEnd.x;
    // A leading '*', or an accent after a blank, must start left of a's end. The heights may
    // differ here if blanks meet on both sides.
    if ((!IsAccent(bFirst) && bFirst == '*') || (IsAccent(bFirst) && aLast == ' ')) {
        return tb.size() >= 2 && (aEnd.y == bStart.y || (aLast == ' ' && tb[1] == ' ')) && bStart.x < aEnd.x;
    }
    if (!IsAccent(bFirst)) {
        // Here the accent sits one before a's closing blank, so b is measured against the blank's
        // own point instead of a's end.
        if (n < 2 || !IsAccent(ta[n - 2]) || aLast != ' ' || tb.size() < 2) return false;
        const v5r::Point blank = a.GetGlyphPoint(n - 1);
        return blank.y == bStart.y && bStart.x < blank.x;
    }
    // An accent that follows a non-blank needs just the same height; its x is not tested.
    return tb.size() >= 2 && aEnd.y == bStart.y;
}

// An accent in last place is kept, since there is no letter after it. Points are filtered along
// with the characters, and the end point is carried over, so the one-point surplus remains.
void PdfDevice_ExtractText::CleanAccents(PdfTextRun& run) {
    const std::string& text = run.GetText();
    const std::vector<v5r::Point>& points = run.GetPoints();
    const bool hasPoints = points.size() > text.size();
    if (IsClean(text, points.size())) return;
    std::string kept;
    std::vector<v5r::Point> keptPoints;
    bool removed = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i + 1 < text.size() && IsAccent(text[i])) {
            removed = true;
            continue;
        }
        kept += text[i];
        if (hasPoints) keptPoints.push_back(points[i]);
    }
    if (hasPoints) keptPoints.push_back(points.back());

    PdfFont* font = run.GetFont();
    // The squeeze starts with next at 2, so it needs three characters; it also needs the font for
    // the advances.
    if (removed && kept.size() > 2 && hasPoints && font) {
        // Blanks left where accents were are dropped when the neighbours touch.
        const double limit = 0.2 * run.GetFontScaleY();
        std::string squeezed(1, kept[0]);
        std::vector<v5r::Point> squeezedPoints(1, keptPoints[0]);
        std::size_t current = 1;
        std::size_t next = 2;
        while (next < kept.size()) {
            if (kept[current] == ' ') {
                // How far the next character starts from where the last kept one ends, in x. With
                // a font scale of 10 the limit is 2: after an "e" at 100 with advance 5, a letter
                // at 106 gives 1 and the blank goes, while one at 108 gives 3 and the blank stays.
                const double g = std::fabs(font->GetAdvance(static_cast<unsigned char>(squeezed.back())) +
                                           squeezedPoints.back().x - keptPoints[next].x);
                // Of two blanks close to the last kept character the second is dropped, and the
                // first is tested again against what follows.
                if (kept[next] == ' ' && g < limit) {
                    ++next;
                    continue;
                }
                if (g < limit) {
                    current = next++;
                    continue;
                }
            }
            squeezed += kept[current];
            squeezedPoints.push_back(keptPoints[current]);
            current = next++;
        }
        // The loop stops with one character in hand; it is added untested, so a closing blank
        // survives.
        squeezed += kept[current];
        squeezedPoints.push_back(keptPoints[current]);
        squeezedPoints.push_back(keptPoints.back());
        kept = std::move(squeezed);
        keptPoints = std::move(squeezedPoints);
    }
    // Done after the squeeze, so blanks made from '*' are not dropped by it.
    std::replace(kept.begin(), kept.end(), '*', ' ');
    run.SetText(std::move(kept), hasPoints ? std::move(keptPoints) : points);
}

void PdfDevice_ExtractText::JoinAccents() {
    for (auto a = words_.begin(); a != words_.end();) {
        const auto b = std::next(a);
        if (b != words_.end() && JoinsAccent(a->second, b->second)) {
            // The same a is tried again with its new neighbour, so a chain of pieces gathers in
            // one word. CleanAccents has to wait until nothing more joins, because JoinsAccent
            // needs the accents still in place.
            a->second.Append(b->second);
            words_.erase(b);
            continue;
        }
        CleanAccents(a->second);
        a = b;
    }
}

// Undoes some of DrawText's splits: at em 12 a gap of 20 ends a word there, but is under the limit
// of 36 here, so the parts are joined again with a blank if they are neighbours with the same
// font, size, bead number and baseline.
void PdfDevice_ExtractText::MergeWords() {
    if (words_.empty()) return;
    const double tolerance = BaselineTolerance();
    for (auto a = words_.begin(), b = std::next(a); b != words_.end(); b = std::next(a)) {
        PdfTextRun& first = a->second;
        PdfTextRun& second = b->second;
        const std::string name = first.GetFontName();
        const double em = first.GetFontScaleY();
        bool join = !name.empty() && !second.IsBox() && !first.GetPoints().empty() &&
                    !second.GetPoints().empty() &&
                    StripSubsetPrefix(name) == StripSubsetPrefix(second.GetFontName()) &&
                    std::fabs(em - second.GetFontScaleY()) < 0.1 &&
                    first.GetBeadNumber() == second.GetBeadNumber() &&
                    IsSameBaseline(FirstPoint(first), EndPoint(first), FirstPoint(second), EndPoint(second),
                                   tolerance);
        const double d = join ? Distance(EndPoint(first), FirstPoint(second)) : 0;
        if (!join || d >= std::max(3 * em, 10.0)) {
            a = b;
            continue;
        }
        // Uses DrawText's share of the em: at em 12, pieces 1.5 apart are joined directly and
        // pieces 5 apart get a blank. The blank has to go in before the second text. The merged
        // word keeps the first one's key and is then compared with the next.
        if (d > 0.15 * em) first.AppendSpace();
        first.Append(second);
        words_.erase(b);
    }
}
