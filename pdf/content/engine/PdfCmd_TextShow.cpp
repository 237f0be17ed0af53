// Layout and drawing of the text-showing operators.

#include <cmath>
#include <utility>

#include "pdf/content/engine/PdfCmd_Text.h"
#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/engine/PdfDevice.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/font/PdfFont.h"
#include "pdf/content/font/PdfFontMgr.h"
#include "support/core/V5R_Exception.h"

namespace {

// Device pixels a glyph's picture may reach past its run's box.
constexpr double kGlyphEdge = 2;

}  // namespace

PdfCmd_Text::PdfCmd_Text() = default;

PdfCmd_Text::~PdfCmd_Text() = default;

// Builds the code from one byte, or from two with the high byte first when the font's codes are
// two bytes long. A position past the end reads as 0, so a two-byte string that ends on a lone
// 0x41 gives 0x4100 and nothing is read out of range.
std::uint32_t PdfCmd_Text::GetCharCode(const std::string& text, std::size_t position) const {
    const auto byte = [&](std::size_t at) {
        return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u;
    };
    if (!font_ || font_->GetCodeLength() != 2) return byte(position);
    return byte(position) << 8 | byte(position + 1);
}

std::vector<v5r::Point> PdfCmd_Text::GetGlyphOrigins() const {
    std::vector<v5r::Point> origins;
    origins.reserve(offsets_.size());
    for (double offset : offsets_) origins.push_back(matrix_.TransformPoint({offset, 0}));
    return origins;
}

void PdfCmd_Text::ClearGlyphs() {
    positions_.clear();
    notDrawn_ = false;
}

// Compares the current state with the snapshot that Layout stored. A field added to the snapshot
// must be compared here too, or a stale layout would be reused. A null font_ or a run left undrawn
// asks for a new layout whatever the state.
bool PdfCmd_Text::NeedsLayout(const PdfMatrix& matrix) const {
    PdfEngine& engine = *GetEngine();
    const PdfGraphicsState& state = engine.GetState();
    return !font_ || notDrawn_ || engine.IsMatrixChanged() || !matrix.SameAs(matrix_) ||
           state.fontName != fontName_ || state.renderMode != mode_ ||
           state.lineWidth != lineWidth_ || state.wordSpacing != wordSpacing_ ||
           state.charSpacing != charSpacing_;
}

// Takes the snapshot, then derives the offsets and boxes from it. The order matters: LayOutPieces
// reads the spacing fields just stored, and ComputeBoxes needs the resulting advance_ and the new
// matrix_.
bool PdfCmd_Text::Layout() {
    PdfEngine& engine = *GetEngine();
    const PdfGraphicsState& state = engine.GetState();
    // Cleared first so that a failed lookup leaves null instead of the previous font; NeedsLayout
    // then asks for another try on the next pass.
    font_ = nullptr;
    try {
        font_ = engine.GetDevice()->GetCurrentFont();
    } catch (const V5R_EXCEPTION& e) {
        // A run whose font cannot be had is left out; the rest of the page is drawn.
        engine.Warn(std::string(e.what()) + " - " + state.fontName);
    }
    if (!font_) return false;
    matrix_ = PdfFontMgr::TextRenderMatrix(engine);
    fontName_ = state.fontName;
    mode_ = state.renderMode;
    lineWidth_ = state.lineWidth;
    wordSpacing_ = state.wordSpacing;
    charSpacing_ = state.charSpacing;
    LayOutPieces(state.fontSize);
    ComputeBoxes();
    return true;
}

// Walks the pieces with a pen x in glyph units and stores the pen before each glyph. An adjustment
// is subtracted, so a positive one pulls the next glyph back: widths 500 and 600 with 120 between
// them, and no spacing, give offsets 0 and 380 and an advance of 980.
void PdfCmd_Text::LayOutPieces(double size) {
    // Character and word spacing are in thousandths of text space; a glyph unit is a
    // thousandth of the font size, so they count 1/size glyph units each.
    const double charSpacing = size != 0 ? charSpacing_ / size : 0;
    // Tw 0.5 is stored as 500; at size 10 it adds 50 units, which AdvanceTextMatrix turns back
    // into 50 × 0.001 × 10 = 0.5. Size 0 cannot be divided by and gets no spacing.
    const double wordSpacing = size != 0 ? wordSpacing_ / size : 0;
    const std::size_t length = font_->GetCodeLength();
    offsets_.clear();
    codes_.clear();
    std::size_t bytes = 0;
    for (const Piece& piece : pieces_) bytes += piece.text.size();
    // The code length is a divisor here and the loop step below, so it has to be at least 1.
    offsets_.reserve(bytes / length + 1);
    codes_.reserve(bytes / length + 1);
    double x = 0;
    for (const Piece& piece : pieces_) {
        if (!piece.isText) {
            x -= piece.adjustment;
            continue;
        }
        for (std::size_t at = 0; at < piece.text.size(); at += length) {
            const std::uint32_t code = GetCharCode(piece.text, at);
            offsets_.push_back(x);
            codes_.push_back(code);
            x += font_->GetWidth(code) + charSpacing;
            // Word spacing belongs to the single-byte code 32 only.
            if (length == 1 && code == 32) x += wordSpacing;
        }
    }
    advance_ = x;
}

// bounds_ is a device rectangle around the whole run, used for the visibility test and the pattern
// fill. baselineBox_ is a path of four transformed corners, so it keeps the slant of rotated text.
void PdfCmd_Text::ComputeBoxes() {
    const v5r::Rect fontBox = font_->GetFontBBox();
    double bottom = fontBox.y;
    double top = fontBox.y + fontBox.height;
    if (font_->IsType3() || fontBox.IsEmpty()) {
        bottom = font_->GetDescent();
        top = font_->GetAscent();
    }
    bounds_ = matrix_.TransformRect(v5r::Rect::FromCorners(0, bottom, advance_, top));
    // Halfway between cap height and x-height, cut to a whole unit: 718 and 523 give 620.
    const double h = std::trunc((double(font_->GetCapHeight()) + font_->GetXHeight()) / 2);
    baselineBox_.Clear();
    const v5r::Point corners[] = {{0, 0}, {advance_, 0}, {advance_, h}, {0, h}};
    for (std::size_t i = 0; i < 4; ++i) {
        const v5r::Point p = matrix_.TransformPoint(corners[i]);
        if (i == 0) {
            baselineBox_.MoveTo(p.x, p.y);
        } else {
            baselineBox_.LineTo(p.x, p.y);
        }
    }
    baselineBox_.ClosePath();
}

// The old device positions have to go before a new layout, because DrawInMode computes them only
// when positions_ is empty.
void PdfCmd_Text::LayOutIfNeeded(const PdfMatrix& matrix) {
    if (!NeedsLayout(matrix)) return;
    ClearGlyphs();
    Layout();
}

void PdfCmd_Text::Prepare(std::uint16_t paint) {
    PdfGraphicsState& state = GetEngine()->GetState();
    const PdfMatrix matrix = PdfFontMgr::TextRenderMatrix(*GetEngine());
    if (paint != 2) {
        LayOutIfNeeded(matrix);
        return;
    }
    // Fill and stroke: this command strokes, its companion fills.
    const std::uint16_t mode = state.renderMode;
    // Each command is laid out under its own mode, so that NeedsLayout finds the same mode_ on the
    // next pass and both layouts can be kept.
    state.renderMode = 1;
    LayOutIfNeeded(matrix);
    if (!companion_) companion_ = MakeCompanion();
    state.renderMode = 0;
    companion_->LayOutIfNeeded(matrix);
    state.renderMode = mode;
}

// Splits the render mode into a clip bit and a paint part: mode 6 gives clip 4 and paint 2. The
// text matrix moves on even when DrawVisible paints nothing, since the next run starts where this
// one ends; without a font there is no advance to apply.
void PdfCmd_Text::Render() {
    PdfEngine& engine = *GetEngine();
    PdfGraphicsState& state = engine.GetState();
    state.lineStart = 0;
    if (state.fontName.empty()) return;
    const std::uint16_t mode = state.renderMode;
    const std::uint16_t clip = mode & 4;
    const std::uint16_t paint = mode & 3;
    Prepare(paint);
    if (!font_) return;
    state.textRenderMatrix = matrix_;
    DrawVisible(mode, clip, paint);
    AdvanceTextMatrix(state);
}

void PdfCmd_Text::DrawVisible(std::uint16_t mode, std::uint16_t clip, std::uint16_t paint) {
    PdfEngine& engine = *GetEngine();
    PdfGraphicsState& state = engine.GetState();
    // Mode 3 neither paints nor clips. Mode 7 paints nothing either but goes on, because its clip
    // bit is set.
    if (mode == 3 || ((engine.GetFlags() & PdfEngine::kNoText) && !clip)) return;
    const v5r::Rect& clipBox = engine.GetClipBox();
    if (!clip && !bounds_.IsEmpty() && !clipBox.IsEmpty()) {
        // A glyph's picture is placed on whole pixels and its smoothed edge may reach a pixel
        // past the font's box: the run is left out only when it misses the clip box by more.
        v5r::Rect reach = bounds_;
        reach.Inflate(kGlyphEdge, kGlyphEdge);
        if (clipBox.Intersect(reach.x, reach.y, reach.width, reach.height).IsEmpty()) return;
    }
    const bool pattern = state.fillPattern != nullptr;
    if (pattern) {
        // The glyphs punch a white shape into which the pattern is painted below.
        state.fillSpace = engine.GetRGBSpace();
        state.fillColor = PdfColor();
        for (std::size_t i = 0; i < 3; ++i) state.fillColor[i] = 255;
    }
    // Without text only the clip is made.
    const bool paints = !(engine.GetFlags() & PdfEngine::kNoText);
    // The companion fills first, so that the stroke lies on top of the fill.
    if (paints && paint == 2) {
        companion_->DrawInMode(0);
        DrawInMode(1);
    } else if (paints && paint != 3) {
        DrawInMode(paint);
    }
    if (clip || pattern) ClipToRun(pattern);
}

void PdfCmd_Text::DrawInMode(std::uint16_t mode) {
    if (!font_) return;
    PdfEngine& engine = *GetEngine();
    PdfGraphicsState& state = engine.GetState();
    PdfDevice& device = *engine.GetDevice();
    if (!font_->IsReady()) font_->LoadFontProgram(engine);
    if (font_->IsReady() && notDrawn_) ClearGlyphs();
    if (!(engine.GetFlags() & PdfEngine::kTextOnly)) {
        PdfColorSpace* space = mode == 1 ? state.strokeSpace : state.fillSpace;
        if (!space) {
            engine.RaiseRetry();
            return;
        }
    }
    if (positions_.empty()) {
        // Only a text device takes the run without a ready font program. For the others notDrawn_
        // makes NeedsLayout ask for a new layout on the next pass.
        if (device.GetKind() != PdfDevice::kTextKind && !font_->IsReady()) {
            notDrawn_ = true;
            return;
        }
        positions_ = GetGlyphOrigins();
    }
    const std::uint16_t saved = state.renderMode;
    state.renderMode = mode;
    device.DrawText(*font_, bounds_, positions_, codes_);
    state.renderMode = saved;
}

void PdfCmd_Text::ClipToRun(bool pattern) {
    PdfEngine& engine = *GetEngine();
    PdfGraphicsState& state = engine.GetState();
    PdfDevice& device = *engine.GetDevice();
    state.clipPending = 2;
    state.paintingCmd = this;
    // A pattern needs the clip for its one fill, so save and restore enclose it; without a pattern
    // the clip stays in force after the call.
    if (pattern) device.SaveState();
    device.ClipPath();
    state.clipPending = 0;
    state.paintingCmd = nullptr;
    if (!pattern) return;
    PdfPath* path = state.path;
    PdfPath box;
    box.MoveTo(bounds_.x, bounds_.y);
    box.LineTo(bounds_.x + bounds_.width, bounds_.y);
    box.LineTo(bounds_.x + bounds_.width, bounds_.y + bounds_.height);
    box.LineTo(bounds_.x, bounds_.y + bounds_.height);
    box.ClosePath();
    // The box is a local, so the state must point to its former path again before this method
    // returns.
    state.path = &box;
    device.FillPath();
    state.path = path;
    device.RestoreState();
}

// 980 units at size 10 and scaling 1 move the matrix by 9.8; after Tz 50 the scaling is 0.5 and
// the move 4.9. The translation stands in front of the text matrix, so it follows the text's own
// baseline even when that is rotated.
void PdfCmd_Text::AdvanceTextMatrix(PdfGraphicsState& state) const {
    // The run's advance in text space: glyph units are thousandths of the scaled font size.
    const double tx = advance_ * 0.001 * state.fontSize * state.horizontalScaling;
    state.textMatrix = PdfMatrix(1, 0, 0, 1, tx, 0).Multiply(state.textMatrix);
}
