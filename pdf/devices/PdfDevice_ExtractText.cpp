#include "pdf/devices/PdfDevice_ExtractText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/font/PdfFont.h"
#include "pdf/content/engine/PdfGraphicsState.h"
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

bool IsRuleFont(const std::string& name) {
    return v5r::WildcardMatch(name, "*+ZXW*") || v5r::WildcardMatch(name, "/ZXW*");
}

// The characters of the publisher's "YP" fonts that stand for other characters.
std::uint16_t MapYpChar(std::uint16_t ch) {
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

}  // namespace

PdfDevice_ExtractText::~PdfDevice_ExtractText() { ReleaseEngine(); }

std::uint16_t PdfDevice_ExtractText::MapChar(const PdfFont& font, std::uint32_t code, bool firstGlyph) {
    const std::uint16_t ch = font.GetWinAnsiChar(code);
    const std::string& name = font.GetName();
    switch (ch) {
        case 150: case 151: return 45;
        case 145: case 146: return 39;
        default: break;
    }
    if (IsYpFont(name)) return MapYpChar(ch);
    switch (ch) {
        case 0: return 42;
        case 147: case 148: return 34;
        case 207: return v5r::WildcardMatch(name, "*+V0002") ? 45 : ch;
        case 209: return IsRuleFont(name) ? (firstGlyph ? 173 : 45) : ch;
        case 213: return IsRuleFont(name) ? 39 : ch;
        default: return ch;
    }
}

bool PdfDevice_ExtractText::IsSameBaseline(v5r::Point a0, v5r::Point a1, v5r::Point b0, v5r::Point b1,
                                           double tolerance) {
    if (std::fabs(a1.y - a0.y) < tolerance && std::fabs(b1.y - b0.y) < tolerance)
        return std::fabs(a1.y - b0.y) < tolerance;
    if (std::fabs(a1.x - a0.x) < tolerance && std::fabs(b1.x - b0.x) < tolerance)
        return std::fabs(a1.x - b0.x) < tolerance;
    if (a1.x == a0.x || b1.x == b0.x) return false;
    const double slopeA = (a1.y - a0.y) / (a1.x - a0.x);
    const double slopeB = (b1.y - b0.y) / (b1.x - b0.x);
    if (std::fabs(slopeA - slopeB) >= 0.1) return false;
    const double length = Distance(a0, a1);
    const double reach = Distance(a1, b0);
    const v5r::Point carried{a1.x + (a1.x - a0.x) / length * reach, a1.y + (a1.y - a0.y) / length * reach};
    return Distance(carried, b0) < tolerance;
}

std::string PdfDevice_ExtractText::StripSubsetPrefix(const std::string& name) {
    const std::size_t plus = name.rfind('+');
    if (plus != std::string::npos) return name.substr(plus + 1);
    if (!name.empty() && name[0] == '/') return name.substr(1);
    return name;
}

v5r::Point PdfDevice_ExtractText::EndOfGlyph(const PdfFont& font, v5r::Point origin, std::uint32_t code) {
    const PdfMatrix& m = font.GetMatrix();
    const PdfMatrix linear(m.a(), m.b(), m.c(), m.d(), 0, 0);
    const v5r::Point width = linear.TransformVector({static_cast<double>(font.GetWidth(code)), 0});
    return {origin.x + width.x, origin.y + width.y};
}

double PdfDevice_ExtractText::CharSpacingAllowance() {
    PdfEngine* engine = GetEngine();
    if (!engine) return 0;
    const PdfGraphicsState& state = engine->GetState();
    const PdfMatrix toDevice = state.textMatrix.Multiply(state.ctm);
    return toDevice.TransformVector({state.charSpacing * 0.001, 0}).x;
}

PdfBead* PdfDevice_ExtractText::BeadAtDevice(v5r::Point point) {
    PdfView* page = GetPage();
    return page ? page->GetBeadAtView(point) : nullptr;
}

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

void PdfDevice_ExtractText::DrawText(PdfFont& font, const v5r::Rect&, const std::vector<v5r::Point>& positions,
                                     const std::vector<std::uint32_t>& codes) {
    const std::size_t count = std::min(positions.size(), codes.size());
    if (count == 0) return;
    const double em = font.GetScaleY();
    const double spaceGap = 0.15 * em;
    const double breakGap = std::max(em, 10.0);
    const double spacing = CharSpacingAllowance();

    const std::uint16_t first = MapChar(font, codes[0], true);
    if (first == 45 && font.GetWinAnsiChar(codes[0]) == 207 &&
        (count == 1 || font.GetWinAnsiChar(codes[1]) == 207)) {
        font.ShortenVerticalMetrics();
    }
    AppendPending(first, positions[0]);
    currentFont_ = &font;
    v5r::Point previous = positions[0];
    double advance = font.GetAdvance(codes[0]);

    PdfBead* previousBead = nullptr;
    bool crossesBeads = false;
    if (count > 1) {
        previousBead = BeadAtDevice(positions[0]);
        PdfBead* lastBead = BeadAtDevice(positions[count - 1]);
        crossesBeads = previousBead && lastBead && previousBead != lastBead;
    }
    for (std::size_t i = 1; i < count; ++i) {
        const v5r::Point q = positions[i];
        const double gap = Distance(previous, q) - advance - spacing;
        PdfBead* bead = crossesBeads ? BeadAtDevice(q) : nullptr;
        const v5r::Point end = EndOfGlyph(font, previous, codes[i - 1]);
        if (gap > breakGap || (crossesBeads && bead != previousBead)) {
            pendingPoints_.push_back(end);
            FlushPending(font);
        } else if (gap > spaceGap) {
            AppendPending(' ', end);
        }
        AppendPending(MapChar(font, codes[i], false), q);
        previous = q;
        advance = font.GetAdvance(codes[i]);
        previousBead = bead;
    }
    pendingPoints_.push_back(EndOfGlyph(font, previous, codes[count - 1]));
    FlushPending(font);
}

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

std::string PdfDevice_ExtractText::MakeWordKey(PdfTextRun& run) {
    const v5r::Point centre = run.GetBox(0, -1).GetCenter();
    PdfView* page = GetPage();
    const std::int32_t beadCount = page ? page->GetBeadCount() : 0;
    std::int32_t index = beadCount;
    PdfBead* chosen = nullptr;
    for (std::int32_t i = 0; i < beadCount; ++i) {
        PdfBead* bead = page->GetBead(i);
        if (!bead || !bead->GetRect().Contains(centre.x, centre.y) || bead->IsMarkerThread()) continue;
        index = i;
        chosen = bead;
        break;
    }
    char key[96];
    if (chosen && chosen->IsArticle()) {
        const v5r::Point p = run.GetGlyphPointOrCentre(0);
        const double dy = std::fabs(p.y - lastLineY_);
        const double lineY = 0.25 * run.GetFontScaleY() > dy ? lastLineY_ : p.y;
        lastLineY_ = lineY;
        std::snprintf(key, sizeof key, "%02ld|%05ld|%05ld|%05ld", static_cast<long>(index),
                      3000 - static_cast<long>(std::trunc(lineY + 0.5)), static_cast<long>(std::trunc(p.x + 0.5)),
                      static_cast<long>(sequence_));
    } else {
        std::snprintf(key, sizeof key, "%02ld|00000|00000|%05ld", static_cast<long>(index),
                      static_cast<long>(sequence_));
    }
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
        if (fontName.empty()) continue;
        const std::string& text = run.GetText();
        const std::size_t first = text.find_first_not_of(' ');
        std::string trimmed =
            first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
        if (trimmed.size() > 100) trimmed.resize(100);
        const v5r::Rect box = run.GetTrimmedBox(0, -1);
        const std::string title = "(" + run.GetArticleTitle() + ")";
        const char* format = "[%6.2f %6.2f %6.2f %6.2f] %5.2f %-40s %-40s |%s|";
        const int length = std::snprintf(nullptr, 0, format, box.x, box.y, box.x + box.width, box.y + box.height,
                                         run.GetFontScaleY(), fontName.c_str(), title.c_str(), trimmed.c_str());
        if (length < 0) continue;
        std::string line(static_cast<std::size_t>(length) + 1, '\0');
        std::snprintf(line.data(), line.size(), format, box.x, box.y, box.x + box.width, box.y + box.height,
                      run.GetFontScaleY(), fontName.c_str(), title.c_str(), trimmed.c_str());
        line.resize(static_cast<std::size_t>(length));
        WriteLine(line);
    }
}
