/*
 * Paints, strokes or clips with a path that it builds by running its member commands. Render first
 * brings the path up to date, then drops it if it lies outside the engine's clip box, and
 * otherwise hands it to the device. While members or device run, the state's path pointer is
 * switched to this command's path and put back afterwards. The clip flags are kept beside the
 * path, because a reused path does not run its W or W* again.
 */
#include "pdf/content/engine/PdfCmd_PathPaint.h"

#include "pdf/content/engine/PdfDevice.h"
#include "pdf/content/engine/PdfEngine.h"
#include "support/core/V5R_Exception.h"

void PdfCmd_PathPaint::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    if (!operands.empty()) throw V5R_EXCEPTION(GetTraits().initText);
}

// New members make both the remembered clip answer and the built path stale, so both are reset.
void PdfCmd_PathPaint::SetPathCommands(std::unique_ptr<Members> members) {
    members_ = std::move(members);
    hasClip_ = -1;
    built_ = false;
}

bool PdfCmd_PathPaint::HasClip() {
    if (hasClip_ < 0) {
        hasClip_ = 0;
        if (members_) {
            for (const auto& member : *members_) {
                if (member->IsClipOp()) hasClip_ = 1;
            }
        }
    }
    return hasClip_ != 0;
}

bool PdfCmd_PathPaint::BuildPath() {
    PdfEngine& engine = *GetEngine();
    PdfGraphicsState& state = engine.GetState();
    // Even when the path is reused, the members that change the state must run, since later
    // commands depend on their effect.
    if (built_ && !engine.IsMatrixChanged() && builtCtm_.SameAs(state.ctm)) {
        RenderStateMembers();
        return false;
    }
    // Recorded before the members run, because a cm among them changes the CTM and the next pass
    // compares the one it starts with.
    builtCtm_ = state.ctm;
    built_ = true;
    ++builds_;
    PdfPath* previous = state.path;
    path_.Clear();
    engine.SetLastPaintedPath(&path_);
    state.path = &path_;
    if (members_) {
        for (const auto& member : *members_) member->Render();
    }
    // This relies on clipPending being 0 before the members ran; Render clears it on every way
    // out, so one path's clip does not leak into the next.
    clips_ = state.clipPending;
    clipRule_ = state.clipEvenOdd;
    state.path = previous;
    return true;
}

void PdfCmd_PathPaint::RenderStateMembers() {
    if (!members_) return;
    for (const auto& member : *members_) {
        if (!member->IsPathConstructionOp() && !member->IsClipOp()) member->Render();
    }
}

void PdfCmd_PathPaint::Render() {
    PdfEngine& engine = *GetEngine();
    BuildPath();
    const Traits& traits = GetTraits();
    const v5r::Rect& clipBox = engine.GetClipBox();
    // With an empty clip box there is nothing to test against, and the path is painted.
    if (!clipBox.IsEmpty()) {
        v5r::Rect bounds = path_.GetBounds();
        // A stroke reaches beyond the path's own bounds, so without the growth a line just outside
        // the box would lose the part that shows inside.
        if (traits.strokes && !traits.fills) {
            const double grow = engine.GetState().lineWidthInt;
            bounds.Inflate(grow, grow);
        }
        const v5r::Rect meet = bounds.Intersect(clipBox.x, clipBox.y, clipBox.width, clipBox.height);
        if (meet.IsEmpty()) {
            // An invisible path still narrows the clip for the content after it, so its clip is
            // applied though nothing is painted.
            if (clips_) ClipOnly();
            engine.GetState().clipPending = 0;
            return;
        }
    }
    Paint();
}

void PdfCmd_PathPaint::ClipOnly() {
    PdfEngine& engine = *GetEngine();
    PdfGraphicsState& state = engine.GetState();
    PdfPath* previous = state.path;
    engine.SetLastPaintedPath(&path_);
    state.path = &path_;
    state.clipPending = clips_;
    state.clipEvenOdd = clipRule_;
    state.paintingCmd = this;
    engine.GetDevice()->ClipPath();
    state.path = previous;
    state.clipPending = 0;
}

void PdfCmd_PathPaint::Paint() {
    PdfEngine& engine = *GetEngine();
    PdfGraphicsState& state = engine.GetState();
    const Traits& traits = GetTraits();
    PdfPath* previous = state.path;
    engine.SetLastPaintedPath(&path_);
    state.path = &path_;
    state.clipPending = clips_;
    state.clipEvenOdd = clipRule_;
    state.paintingCmd = this;
    if (traits.closes) path_.ClosePath();
    // The operators that do not fill have rule -1 and leave the state's fill rule alone.
    if (traits.fillRule >= 0) state.fillEvenOdd = traits.fillRule;
    PdfDevice& device = *engine.GetDevice();
    // The flag suppresses fill and stroke only; the clip below still takes effect.
    if (!(engine.GetFlags() & PdfEngine::kNoPathPainting)) {
        // Filling comes first so that the stroke lies on top of the fill.
        if (traits.fills) device.FillPath();
        if (traits.strokes) device.StrokePath();
    }
    // Clipping comes after painting, so the path itself is painted under the previous clip.
    if (state.clipPending) device.ClipPath();
    state.path = previous;
    state.clipPending = 0;
}

// Members write their stored operands, not the device-space path, so the output does not depend on
// the CTM.
void PdfCmd_PathPaint::Write(std::ostream& out) {
    if (members_) {
        for (const auto& member : *members_) member->Write(out);
    }
    out << GetTraits().operatorText;
}

// The arguments fill Traits by position, so they must keep the order of its fields. For b* they
// give: close first, even-odd rule, fill and stroke.
#define VAROLIS_PATH_PAINT_TRAITS(Class, ...)                              \
    const PdfCmd_PathPaint::Traits& Class::GetTraits() const {             \
        static const Traits traits{__VA_ARGS__};                           \
        return traits;                                                     \
    }

// Class, Init text, operator text, closes first, fill rule, fills, strokes.
VAROLIS_PATH_PAINT_TRAITS(PdfCmd_f, "PdfCmd_f::Init()", " f\n", false, 0, true, false)
VAROLIS_PATH_PAINT_TRAITS(PdfCmd_f1, "PdfCmd_f1::Init()", " f*\n", false, 1, true, false)
VAROLIS_PATH_PAINT_TRAITS(PdfCmd_n, "PdfCmd_n::Init()", " n\n", false, -1, false, false)
VAROLIS_PATH_PAINT_TRAITS(PdfCmd_s, "PdfCmd_s::Init()", " s\n", true, -1, false, true)
VAROLIS_PATH_PAINT_TRAITS(PdfCmd_S, "PdfCmd_S::Init()", " S\n", false, -1, false, true)
VAROLIS_PATH_PAINT_TRAITS(PdfCmd_b, "PdfCmd_b::Init()", " b\n", true, 0, true, true)
VAROLIS_PATH_PAINT_TRAITS(PdfCmd_b1, "PdfCmd_b1::Init()", " b*\n", true, 1, true, true)
VAROLIS_PATH_PAINT_TRAITS(PdfCmd_B, "PdfCmd_B::Init()", " B\n", false, 0, true, true)
VAROLIS_PATH_PAINT_TRAITS(PdfCmd_B1, "PdfCmd_B1::Init()", " B*\n", false, 1, true, true)

#undef VAROLIS_PATH_PAINT_TRAITS
