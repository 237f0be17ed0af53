/*
 * Cuts shown text runs into words, files them in words_ under sortable keys and refines that map
 * when the page ends. DrawText maps codes to characters, measures the gaps between glyphs and
 * gathers bytes and points in the pending pair, which FlushPending hands to AddWord; AddWord finds
 * the article and asks MakeWordKey for the key. The pending pair, the sequence number and the line
 * reference last for one page, so BeginPage has to come before the first run and EndPage after the
 * last. EndPage adds the note regions before the cleaning steps, so that they are sorted among the
 * words.
 */
#include "pdf/devices/PdfDevice_ExtractText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/engine/PdfGraphicsState.h"
#include "pdf/content/font/PdfFont.h"
#include "pdf/content/page/PdfNote.h"
#include "pdf/content/page/PdfView.h"
#include "pdf/document/PdfBead.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/StringUtils.h"

namespace {

constexpr const char* kTextNoteTitle = "** TEXT **";
constexpr const char* kNameSection = "** NAME **";

double Distance(v5r::Point a, v5r::Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

bool IsYpFont(const std::string& name) { return v5r::WildcardMatch(name, "*YP"); }

// The first pattern takes a name with a subset prefix, such as "/ABCDEF+ZXW1", the second a name
// without one, such as "/ZXW1".
bool IsRuleFont(const std::string& name) {
    return v5r::WildcardMatch(name, "*+ZXW*") || v5r::WildcardMatch(name, "/ZXW*");
}

// The characters of the publisher's "YP" fonts that stand for other characters.
std::uint16_t MapYpChar(std::uint16_t ch) {
    // One step, with no second lookup of the result: 0 gives 250, not the 46 that 250 itself maps
    // to, and 147 gives 210, not 241.
    switch (ch) {
        case 0: case 42: return 250;
        case 147: return 210;
        case 148: return 211;
        case 161: return 193;
        case 183: return 225;
        case 184: return 252;
        case 210: return 241;
        case 219: return 243;
        case 249: case 252: return 45;
        case 250: return 46;
        default: return ch;
    }
}

// Appends value as "%0*ld" writes it at that width: the sign, then the digits padded with
// zeros to the width; keys are made for every word, so without printf.
void AppendPadded(std::string& out, long value, int width) {
    // Negating in unsigned arithmetic is defined even for the smallest long, where -value would
    // overflow.
    const unsigned long magnitude =
        value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    const int length = static_cast<int>(end - digits) + (value < 0 ? 1 : 0);
    if (value < 0) out += '-';
    // The sign counts towards the width: -7 at width 5 gives "-0007". A number wider than the
    // width is written whole, so 123456 at width 5 keeps its six digits.
    if (length < width) out.append(static_cast<std::size_t>(width - length), '0');
    out.append(digits, end);
}

// One line of the word dump: the box, the em height, the font name and the article title, each
// name padded to 40 columns, and the text between bars. Formatted once into a buffer that
// holds nearly every line; a longer line is formatted again at its length. Empty when the C
// library cannot format it.
std::optional<std::string> FormatWordLine(const v5r::Rect& box, double em,
                                          const std::string& fontName, const std::string& title,
                                          const std::string& text) {
    const char* format = "[%6.2f %6.2f %6.2f %6.2f] %5.2f %-40s %-40s |%s|";
    char buffer[512];
    const int length =
        std::snprintf(buffer, sizeof buffer, format, box.x, box.y, box.x + box.width,
                      box.y + box.height, em, fontName.c_str(), title.c_str(), text.c_str());
    if (length < 0) return std::nullopt;
    // The length leaves out the terminating zero, so 511 characters still fit the buffer and 512
    // do not.
    if (static_cast<std::size_t>(length) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(length));
    // One byte more than the text, for the zero snprintf writes; the resize below takes it off
    // again.
    std::string line(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(line.data(), line.size(), format, box.x, box.y, box.x + box.width,
                  box.y + box.height, em, fontName.c_str(), title.c_str(), text.c_str());
    line.resize(static_cast<std::size_t>(length));
    return line;
}

}  // namespace

PdfDevice_ExtractText::~PdfDevice_ExtractText() { ReleaseEngine(); }

PdfDevice_ExtractText::FontNameKind PdfDevice_ExtractText::KindOfFontName(const std::string& name) {
    return {IsYpFont(name), IsRuleFont(name), v5r::WildcardMatch(name, "*+V0002")};
}

std::uint16_t PdfDevice_ExtractText::MapChar(const PdfFont& font, std::uint32_t code, bool firstGlyph) {
    return MapChar(font.GetWinAnsiChar(code), KindOfFontName(font.GetName()), firstGlyph);
}

// The first switch runs before the font is looked at, so 145, 146, 150 and 151 map alike in every
// font. A YP font then uses its own table alone: 147 becomes 210 there and 34 elsewhere. In a rule
// font 209 becomes 173 as the first glyph of a run and 45 later.
std::uint16_t PdfDevice_ExtractText::MapChar(std::uint16_t ch, FontNameKind kind, bool firstGlyph) {
    switch (ch) {
        case 150: case 151: return 45;
        case 145: case 146: return 39;
        default: break;
    }
    if (kind.yp) return MapYpChar(ch);
    switch (ch) {
        // 42 is '*', which CleanAccents later turns into a blank and JoinsAccent looks for at the
        // start of a word.
        case 0: return 42;
        case 147: case 148: return 34;
        case 207:
            return kind.v0002 ? 45 : ch;
        case 209:
            return kind.rule ? (firstGlyph ? 173 : 45) : ch;
        case 213:
            return kind.rule ? 39 : ch;
        default: return ch;
    }
}

// Near-level and near-upright pairs compare one coordinate and put no limit on the gap along the
// line; MergeWords limits that distance itself.
bool PdfDevice_ExtractText::IsSameBaseline(v5r::Point a0, v5r::Point a1, v5r::Point b0, v5r::Point b1,
                                           double tolerance) {
    if (std::fabs(a1.y - a0.y) < tolerance && std::fabs(b1.y - b0.y) < tolerance)
        return std::fabs(a1.y - b0.y) < tolerance;
    if (std::fabs(a1.x - a0.x) < tolerance && std::fabs(b1.x - b0.x) < tolerance)
        return std::fabs(a1.x - b0.x) < tolerance;
    // Keeps the slopes below from dividing by zero, and also makes the length of a nonzero.
    if (a1.x == a0.x || b1.x == b0.x) return false;
    const double slopeA = (a1.y - a0.y) / (a1.x - a0.x);
    const double slopeB = (b1.y - b0.y) / (b1.x - b0.x);
    if (std::fabs(slopeA - slopeB) >= 0.1) return false;
    const double length = Distance(a0, a1);
    const double reach = Distance(a1, b0);
    // Extends a beyond its end by the distance to b's start. With a from (0,0) to (30,40) and b at
    // (36,48), length is 50 and reach 10, so the carried point is (36,48) and matches. A b that
    // starts 10 back, at (24,32), is 20 away from it and fails at a smaller tolerance.
    const v5r::Point carried{a1.x + (a1.x - a0.x) / length * reach, a1.y + (a1.y - a0.y) / length * reach};
    return Distance(carried, b0) < tolerance;
}

// MergeWords compares names in this form, so "/ABCDEF+Foo", "/GHIJKL+Foo" and "/Foo" count as one
// font.
std::string PdfDevice_ExtractText::StripSubsetPrefix(const std::string& name) {
    const std::size_t plus = name.rfind('+');
    if (plus != std::string::npos) return name.substr(plus + 1);
    if (!name.empty() && name[0] == '/') return name.substr(1);
    return name;
}

double PdfDevice_ExtractText::CharSpacingAllowance() {
    PdfEngine* engine = GetEngine();
    if (!engine) return 0;
    const PdfGraphicsState& state = engine->GetState();
    const PdfMatrix toDevice = state.textMatrix.Multiply(state.ctm);
    // Taken in thousandths before the matrices apply: a spacing of 50 under a plain scale of 12
    // gives 0.6.
    return toDevice.TransformVector({state.charSpacing * 0.001, 0}).x;
}

PdfBead* PdfDevice_ExtractText::BeadAtDevice(v5r::Point point) {
    PdfView* page = GetPage();
    return page ? page->GetBeadAtView(point) : nullptr;
}

// Keeps one point per byte, not per character: a character above 255 goes in as two bytes, high
// byte first, both at the same point. Text indexes and point indexes therefore stay equal.
void PdfDevice_ExtractText::AppendPending(std::uint16_t character, v5r::Point point) {
    if (character > 255) {
        pendingText_ += static_cast<char>(character >> 8);
        pendingPoints_.push_back(point);
    }
    pendingText_ += static_cast<char>(character & 0xFF);
    pendingPoints_.push_back(point);
}

void PdfDevice_ExtractText::FlushPending(PdfFont& font) {
    AddWord(currentFont_, pendingText_, pendingPoints_);
    currentFont_ = &font;
    pendingText_.clear();
    pendingPoints_.clear();
}

// Extra positions or codes beyond the shorter list are ignored. With an em of 12 a gap over 12
// ends the word and one over 1.8 puts in a blank; with an em of 8 the limits are 10 and 1.2. The
// pending pair is flushed before returning, so a word does not run on into the next call.
void PdfDevice_ExtractText::DrawText(PdfFont& font, const v5r::Rect&, const std::vector<v5r::Point>& positions,
                                     const std::vector<std::uint32_t>& codes) {
    const std::size_t count = std::min(positions.size(), codes.size());
    if (count == 0) return;
    const double em = font.GetScaleY();
    const double spaceGap = 0.15 * em;
    const double breakGap = std::max(em, 10.0);
    const double spacing = CharSpacingAllowance();
    const FontNameKind kind = KindOfFontName(font.GetName());

    const std::uint16_t first = MapChar(font.GetWinAnsiChar(codes[0]), kind, true);
    // 207 maps to 45 just in a V0002 font that is not a YP font, so this takes such runs when they
    // are a single 207 or open with two. It comes before the run's words are built, but after em
    // was read.
    if (first == 45 && font.GetWinAnsiChar(codes[0]) == 207 &&
        (count == 1 || font.GetWinAnsiChar(codes[1]) == 207)) {
        font.ShortenVerticalMetrics();
    }
    AppendPending(first, positions[0]);
    currentFont_ = &font;
    v5r::Point previous = positions[0];
    // The previous glyph's advance through the font matrix: its length is the gap it leaves
    // no room for, and added to its origin it gives where the glyph ends.
    v5r::Point step = font.GetAdvanceVector(codes[0]);
    double advance = std::hypot(step.x, step.y);

    PdfBead* previousBead = nullptr;
    bool crossesBeads = false;
    if (count > 1) {
        previousBead = BeadAtDevice(positions[0]);
        PdfBead* lastBead = BeadAtDevice(positions[count - 1]);
        // Beads are looked up per glyph just for runs whose two ends lie in different beads. A run
        // that starts and ends in one bead is not split by bead, even if its middle leaves it.
        crossesBeads = previousBead && lastBead && previousBead != lastBead;
    }
    for (std::size_t i = 1; i < count; ++i) {
        const v5r::Point q = positions[i];
        // Measured as a length, so it works for any writing direction; glyphs that overlap give a
        // negative gap and add nothing.
        const double gap = Distance(previous, q) - advance - spacing;
        PdfBead* bead = crossesBeads ? BeadAtDevice(q) : nullptr;
        if (gap > breakGap || (crossesBeads && bead != previousBead)) {
            // The end point makes one point more than there are bytes; CleanAccents relies on that
            // surplus to tell that a word has usable points.
            pendingPoints_.push_back({previous.x + step.x, previous.y + step.y});
            FlushPending(font);
        } else if (gap > spaceGap) {
            AppendPending(' ', {previous.x + step.x, previous.y + step.y});
        }
        AppendPending(MapChar(font.GetWinAnsiChar(codes[i]), kind, false), q);
        previous = q;
        step = font.GetAdvanceVector(codes[i]);
        advance = std::hypot(step.x, step.y);
        previousBead = bead;
    }
    pendingPoints_.push_back({previous.x + step.x, previous.y + step.y});
    FlushPending(font);
}

// The article and bead number are set before AcceptWord, so an override can judge by them. A
// refused word gets no key and uses up no sequence number.
void PdfDevice_ExtractText::AddWord(PdfFont* font, const std::string& text, const std::vector<v5r::Point>& points) {
    PdfTextRun run;
    run.SetFont(font);
    run.SetText(text, points);
    const v5r::Point centre = run.GetBox(0, -1).GetCenter();
    if (PdfBead* bead = BeadAtDevice(centre)) {
        run.SetArticle(&bead->GetArticle());
        run.SetBeadNumber(bead->GetObject() ? bead->GetObject()->GetObjectNumber() : 0);
    }
    if (!AcceptWord(run)) return;
    std::string key = MakeWordKey(run);
    words_.emplace(std::move(key), std::move(run));
}

// Changes sequence_ and lastLineY_, so it must be called once per filed word, in order of arrival.
// Zero padding makes bytewise order equal numeric order as long as the numbers are not negative
// and fit their widths.
std::string PdfDevice_ExtractText::MakeWordKey(PdfTextRun& run) {
    const v5r::Point centre = run.GetBox(0, -1).GetCenter();
    PdfView* page = GetPage();
    const std::int32_t beadCount = page ? page->GetBeadCount() : 0;
    // A word in no bead keeps the bead count as its index and so sorts after those in beads.
    std::int32_t index = beadCount;
    PdfBead* chosen = nullptr;
    for (std::int32_t i = 0; i < beadCount; ++i) {
        PdfBead* bead = page->GetBead(i);
        if (!bead || !bead->GetRect().Contains(centre.x, centre.y) || bead->IsMarkerThread()) continue;
        index = i;
        chosen = bead;
        break;
    }
    std::string key;
    key.reserve(24);
    AppendPadded(key, index, 2);
    if (chosen && chosen->IsArticle()) {
        const v5r::Point p = run.GetGlyphPointOrCentre(0);
        const double dy = std::fabs(p.y - lastLineY_);
        // Small shifts of height stay on one line: with a font scale of 12, a point less than 3
        // from the reference takes the reference's y. The reference itself does not move then, so
        // a row of small shifts cannot drift.
        const double lineY = 0.25 * run.GetFontScaleY() > dy ? lastLineY_ : p.y;
        lastLineY_ = lineY;
        key += '|';
        // Subtracting puts higher lines first. For bead 1, y 700.2, x 72.6 and sequence 4 the key
        // is "01|02300|00073|00004".
        AppendPadded(key, 3000 - static_cast<long>(std::trunc(lineY + 0.5)), 5);
        key += '|';
        AppendPadded(key, static_cast<long>(std::trunc(p.x + 0.5)), 5);
    } else {
        // Outside articles the position is left out, so these words keep their order of arrival
        // within the index.
        key += "|00000|00000";
    }
    key += '|';
    AppendPadded(key, sequence_, 5);
    ++sequence_;
    return key;
}

void PdfDevice_ExtractText::BeginPage() {
    PdfDevice_Text::BeginPage();
    words_.clear();
    currentFont_ = nullptr;
    pendingText_.clear();
    pendingPoints_.clear();
    sequence_ = 0;
    lastLineY_ = -1.0;
}

void PdfDevice_ExtractText::EndPage() {
    if (!pendingText_.empty()) {
        AddWord(currentFont_, pendingText_, pendingPoints_);
        pendingText_.clear();
        pendingPoints_.clear();
    }
    AddNoteRegions();
    PdfDevice_Text::EndPage();
    // Duplicates go before the joining steps. A word 24 wide at em 12, drawn twice, has 24 between
    // the first copy's end and the second's start, under MergeWords' limit of 36, and would come
    // out twice in one word.
    RemoveDuplicateWords();
    JoinAccents();
    MergeWords();
    DumpWords();
}

void PdfDevice_ExtractText::AddNoteRegions() {
    PdfView* page = GetPage();
    if (!page) return;
    const std::int32_t count = page->CountNotes(kTextNoteTitle);
    for (std::int32_t i = 0; i < count; ++i) {
        PdfNote* note = page->GetNote(i, kTextNoteTitle);
        if (!note) continue;
        // The bead is looked up with the note's own page rectangle; the run below gets the
        // rectangle converted to device space.
        PdfBead* bead = page->GetBeadAt(note->GetRect().GetCenter());
        if (!bead || !bead->IsArticle()) continue;
        PdfTextRun run;
        run.SetBoxText(note->GetSection(kNameSection), PageToDeviceRect(note->GetRect()), &bead->GetArticle());
        std::string key = MakeWordKey(run);
        words_.emplace(std::move(key), std::move(run));
    }
}

void PdfDevice_ExtractText::DumpWords() {
    if (GetOutputFileName().empty()) return;
    for (auto& [key, run] : words_) {
        const std::string fontName = run.GetFontName();
        // Such a run is left out of the output but stays in words_.
        if (fontName.empty()) continue;
        const std::string& text = run.GetText();
        const std::size_t first = text.find_first_not_of(' ');
        std::string trimmed =
            first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
        // With names of at most 40 characters and numbers within their columns, a line is then at
        // most 220 characters, well inside FormatWordLine's buffer.
        if (trimmed.size() > 100) trimmed.resize(100);
        const v5r::Rect box = run.GetTrimmedBox(0, -1);
        const std::string title = "(" + run.GetArticleTitle() + ")";
        if (const auto line = FormatWordLine(box, run.GetFontScaleY(), fontName, title, trimmed)) {
            WriteLine(*line);
        }
    }
}
