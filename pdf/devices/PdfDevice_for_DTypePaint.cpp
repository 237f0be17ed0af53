// The drawing operations of the raster device: the clip mask, fills, strokes and the
// compositing of coverage through the mask.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/devices/DTypeShape.h"
#include "pdf/devices/DTypeStroker.h"
#include "pdf/devices/PdfDevice_for_DType.h"
#include "support/core/V5R_Exception.h"

namespace dt = platform::dtype;

namespace {

// Turns the paths of the current graphics state into pixels, using one byte plane for the clip
// mask, one for coverage and a three-byte colour plane. In both byte planes 0 is fully open or
// covered and 255 is blocked or untouched, so clips intersect by taking the larger byte. A paint
// first rebuilds the mask if it is stale, then either lets the engine draw straight onto the
// colour plane or draws into the coverage plane and composites that through the mask. Pattern
// paints push their shape as one more clip and run the pattern under it. PaintShape draws on
// whichever plane and style were selected last, so each caller selects both first.
constexpr double kCoordinateLimit = 1 << 30;

// NaN is the one value unequal to itself, and it becomes 0. The clamp comes before the cast
// because converting a double outside the int32 range is undefined behaviour.
std::int32_t Floor(double value) {
    if (!(value == value)) return 0;
    return static_cast<std::int32_t>(
        std::floor(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)));
}

std::int32_t Ceil(double value) {
    if (!(value == value)) return 0;
    return static_cast<std::int32_t>(
        std::ceil(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)));
}

// The pixels a shape's limits reach beyond its paint box.
constexpr std::int32_t kShapeMargin = 2;

// The transparency of a paint; strokes and fills share the graphics state's byte.
constexpr const char kStyleFailure[] = "PdfDevice_for_DType::Fill";

// Raises each mask byte to its coverage byte. In runs of 16 through pointers that alias nothing
// else, so that GCC's cheapest vectorisation (at -O2) takes the loop.
void JoinCoverage(std::uint8_t* __restrict mask, const std::uint8_t* __restrict coverage,
                  std::int32_t count) {
    constexpr std::int32_t kRun = 16;
    std::int32_t x = 0;
    // A count of 37 takes two runs of 16 and leaves 5 bytes to the loop below; a count of 0
    // touches nothing.
    for (; x + kRun <= count; x += kRun) {
        for (std::int32_t k = 0; k < kRun; ++k)
            mask[x + k] = std::max(mask[x + k], coverage[x + k]);
    }
    for (; x < count; ++x) mask[x] = std::max(mask[x], coverage[x]);
}

}  // namespace

// Works in device pixels and cuts the result to the surface, so a path lying off the surface gives
// an empty box that callers must test for.
PdfDevice_for_DType::PixelBox PdfDevice_for_DType::PaintBox(const PdfPath& path,
                                                            double grow) const {
    const v5r::Rect bounds = path.GetBounds();
    const PixelBox surface = SurfaceBox();
    // One pixel is added even when grow is 0: bounds from 10.3 to 14.5 become 10 to 15 after
    // rounding and 9 to 16 after widening. A grow of 2.7 widens by 3.
    const auto widen = static_cast<std::int32_t>(std::clamp(grow, 0.0, kCoordinateLimit)) + 1;
    PixelBox box{Floor(bounds.x) - widen, Floor(bounds.y) - widen,
                 Ceil(bounds.x + bounds.width) + widen, Ceil(bounds.y + bounds.height) + widen};
    return {std::max(box.x0, surface.x0), std::max(box.y0, surface.y0),
            std::min(box.x1, surface.x1), std::min(box.y1, surface.y1)};
}

// Needed before a direct paint, where the engine writes the colour plane itself; the clipped route
// is marked in CompositeBox instead. Readers of the finished rows may take whatever lies outside
// the painted run as white, so a mark that is too small would lose pixels.
void PdfDevice_for_DType::MarkShape(const PixelBox& box) {
    // PaintShape confines the engine to the box grown by its margin.
    MarkPainted({box.x0 - kShapeMargin, box.y0 - kShapeMargin, box.x1 + kShapeMargin,
                 box.y1 + kShapeMargin});
}

void PdfDevice_for_DType::PaintShape(const DTypeShape& shape, const PixelBox& box, bool evenOdd) {
    // Fewer than three entries enclose no area. When the shape is a clip, the coverage then stays
    // at 255 and the merge that follows blocks everything.
    if (shape.Size() < 3 || box.Empty()) return;
    const DTypeShape::Box limits{box.x0 - kShapeMargin, box.y0 - kShapeMargin,
                                 box.x1 + kShapeMargin, box.y1 + kShapeMargin};
    const std::vector<std::uint8_t> buffer = shape.Encode(limits);
    // The shape is in device coordinates while the plane starts at the surface's origin: with
    // surfaceY_ at 500, device row 520 lands on plane row 20.
    const double dx = -static_cast<double>(surfaceX_);
    const double dy = -static_cast<double>(surfaceY_);
    if (evenOdd) {
        dt::f_shp_out(engine_.get(), 0, buffer.data(), dx, dy, nullptr);
    } else {
        dt::f_shp_out_nzw(engine_.get(), 0, buffer.data(), dx, dy, nullptr);
    }
}

// Starts from a fully open mask and replays the whole clip stack in order, narrowing clipBox_ with
// each path or outline. It leaves the coverage plane and an opaque style selected, so a paint that
// follows has to select its own.
void PdfDevice_for_DType::InitClipPath() {
    const std::size_t pixels = static_cast<std::size_t>(mask_.record.width) *
                               static_cast<std::size_t>(mask_.record.height);
    Clear(mask_, 1, 0);
    SelectPlane(coverage_, 8);
    SelectStyle(0, {0, 0, 0}, "PdfDevice_for_DType::InitClipPath");
    clipBox_ = SurfaceBox();
    for (std::size_t i = 0; i < clipStack_.size(); ++i) {
        const ClipEntry& entry = clipStack_[i];
        if (entry.text) {
            // Consecutive text clips make one region: their glyphs gather in the coverage
            // plane, which joins the mask after the last of them.
            if (i == 0 || !clipStack_[i - 1].text)
                std::fill_n(coverage_.buffer.begin(), pixels, 255);
            MergeTextClip(*entry.text);
            // Passing clipBox_ as the previous box leaves no outer spans to block, so the gathered
            // glyph coverage joins the mask across the whole current box.
            if (i + 1 == clipStack_.size() || !clipStack_[i + 1].text) MergeCoverage(clipBox_);
            continue;
        }
        if (entry.outline) {
            MergeOutlineClip(*entry.outline, entry.outlineBox);
            continue;
        }
        if (!entry.path) continue;
        const PixelBox box = PaintBox(*entry.path, 0);
        // The box before narrowing is kept because MergeCoverage must block the strip between the
        // old box and the new one.
        const PixelBox previous = clipBox_;
        clipBox_ = {std::max(clipBox_.x0, box.x0), std::max(clipBox_.y0, box.y0),
                    std::min(clipBox_.x1, box.x1), std::min(clipBox_.y1, box.y1)};
        // The reset to 255 drops what the previous clip or paint left in the plane; old coverage
        // would otherwise open pixels outside this path.
        ResetBox(coverage_, box, 255);
        PaintShape(DTypeShape::FromPath(*entry.path, SnapToPixels()), box,
                   entry.kind == kClipEvenOdd);
        MergeCoverage(previous);
    }
    maskOpen_ = !HasClipEntries();
    maskStale_ = false;
}

// Expects clipBox_ to be narrowed already and previous to be the box before that.
void PdfDevice_for_DType::MergeCoverage(const PixelBox& previous) {
    // Outside the previous clip box the mask holds 255 already: only that box is visited. In
    // it, a row is the span before the clip box, the span inside it and the span after.
    const PixelBox surface = SurfaceBox();
    const std::int32_t x0 = std::max(previous.x0, surface.x0);
    const std::int32_t x1 = std::min(previous.x1, surface.x1);
    const std::int32_t y1 = std::min(previous.y1, surface.y1);
    // Besides saving work, this guards the clamps below, which need their lower bound not to
    // exceed the upper one.
    if (x0 >= x1) return;
    mask_.painted.Mark(x0 - surfaceX_, std::max(previous.y0, surface.y0) - surfaceY_,
                       x1 - surfaceX_, y1 - surfaceY_);
    const std::int32_t inside0 = std::clamp(clipBox_.x0, x0, x1) - surfaceX_;
    // Taking inside0 as the lower bound keeps the inner span from going negative when the clip box
    // is empty. With surfaceX_ 100, a previous box of 100 to 200 and a clip box of 120 to 150, the
    // row splits at 0, 20, 50 and 100.
    const std::int32_t inside1 = std::clamp(clipBox_.x1, inside0 + surfaceX_, x1) - surfaceX_;
    const std::int32_t begin = x0 - surfaceX_;
    const std::int32_t end = x1 - surfaceX_;
    for (std::int32_t deviceY = std::max(previous.y0, surface.y0); deviceY < y1; ++deviceY) {
        std::uint8_t* mask = Pixel(mask_, 1, 0, deviceY - surfaceY_);
        const std::uint8_t* coverage = Pixel(coverage_, 1, 0, deviceY - surfaceY_);
        if (deviceY < clipBox_.y0 || deviceY >= clipBox_.y1) {
            std::fill(mask + begin, mask + end, 255);
            continue;
        }
        std::fill(mask + begin, mask + inside0, 255);
        JoinCoverage(mask + inside0, coverage + inside0, inside1 - inside0);
        std::fill(mask + inside1, mask + end, 255);
    }
}

// Must run before the choice between direct and clipped painting, since it sets maskedPaint_,
// which also becomes the solid flag of CompositeBox. After 200, 200, 200 the colour 210, 190, 200
// counts as similar and is painted without blended edges; the identical colour does not, nor does
// 200, 200, 230, whose blue differs by 30.
void PdfDevice_for_DType::PrepareStyle(PdfRGB color) {
    const auto near = [](std::uint8_t a, std::uint8_t b) { return std::abs(a - b) < 25; };
    const bool similar = near(color.red, lastColor_.red) && near(color.green, lastColor_.green) &&
                         near(color.blue, lastColor_.blue) && !(color == lastColor_);
    maskedPaint_ = GetEngine()->GetState().shadingFill != 0 || similar;
    lastColor_ = color;
}

void PdfDevice_for_DType::FillPath() {
    PdfGraphicsState& state = GetEngine()->GetState();
    if (maskStale_) InitClipPath();
    // A pattern fill needs neither a colour space nor a path, so it is tested first; without a
    // path the pattern is limited only by the clips already in force.
    if (state.fillPattern) {
        FillPattern();
        return;
    }
    if (!state.fillSpace || !state.path) return;
    PrepareStyle(state.fillSpace->ColorToRGB(state.fillColor));
    if (!HasClipEntries() && !maskedPaint_) {
        FillDirect();
    } else {
        FillClipped();
    }
}

void PdfDevice_for_DType::StrokePath() {
    PdfGraphicsState& state = GetEngine()->GetState();
    if (maskStale_) InitClipPath();
    if (state.strokePattern && state.path) {
        StrokePattern();
        return;
    }
    if (!state.strokeSpace || !state.path) return;
    PrepareStyle(state.strokeSpace->ColorToRGB(state.strokeColor));
    if (!HasClipEntries() && !maskedPaint_) {
        StrokeDirect();
    } else {
        StrokeClipped();
    }
}

// The clip entry shares ownership of a copy of the path, so it does not depend on the pointer held
// in the graphics state. The clip is added inside the try block, so that a throw there also pops
// the pushed state.
void PdfDevice_for_DType::FillPattern() {
    PdfEngine& engine = *GetEngine();
    PdfGraphicsState& state = engine.GetState();
    const std::shared_ptr<const PdfPath> path =
        state.path ? std::make_shared<PdfPath>(*state.path) : nullptr;
    const ClipKind kind = state.fillEvenOdd ? kClipEvenOdd : kClipNonZero;
    engine.PushGraphicsState();
    try {
        if (path) {
            clipStack_.push_back({kind, path});
            maskStale_ = true;
        }
        engine.GetPattern();
    } catch (...) {
        engine.PopGraphicsState();
        throw;
    }
    engine.PopGraphicsState();
}

// Paints a stroke as a pattern fill: the stroke's outline becomes a clip and a rectangle around it
// becomes the path. Box and outline are computed first because both read the state's own path,
// which is replaced further down.
void PdfDevice_for_DType::StrokePattern() {
    PdfEngine& engine = *GetEngine();
    const PixelBox box = StrokeBox();
    if (box.Empty()) return;
    const auto outline = std::make_shared<const DTypeShape>(StrokeShape());
    PdfPath region;
    region.MoveTo(box.x0, box.y0);
    region.LineTo(box.x1, box.y0);
    region.LineTo(box.x1, box.y1);
    region.LineTo(box.x0, box.y1);
    region.ClosePath();
    engine.PushGraphicsState();
    try {
        clipStack_.push_back({kClipNonZero, nullptr, nullptr, outline, box});
        maskStale_ = true;
        // Fetched after the push, so the stroke's pattern and transparency go into the fill
        // settings of the pushed state.
        PdfGraphicsState& state = engine.GetState();
        state.fillPattern = state.strokePattern;
        state.transparency = state.strokeTransparency;
        state.fillEvenOdd = 0;
        // The state now points at a local variable, so it must be popped before this function
        // returns; both ways out do so.
        state.path = &region;
        engine.GetPattern();
    } catch (...) {
        engine.PopGraphicsState();
        throw;
    }
    engine.PopGraphicsState();
}

// Selects no plane or style of its own and relies on those InitClipPath set up before its loop.
void PdfDevice_for_DType::MergeOutlineClip(const DTypeShape& outline, const PixelBox& box) {
    const PixelBox previous = clipBox_;
    clipBox_ = {std::max(clipBox_.x0, box.x0), std::max(clipBox_.y0, box.y0),
                std::min(clipBox_.x1, box.x1), std::min(clipBox_.y1, box.y1)};
    ResetBox(coverage_, box, 255);
    // The non-zero rule keeps places where parts of a stroke's outline overlap filled; even-odd
    // would turn them into holes.
    PaintShape(outline, box, false);
    MergeCoverage(previous);
}

void PdfDevice_for_DType::FillDirect() { Fill(false); }

void PdfDevice_for_DType::FillClipped() { Fill(true); }

void PdfDevice_for_DType::StrokeDirect() { Stroke(false); }

void PdfDevice_for_DType::StrokeClipped() { Stroke(true); }

void PdfDevice_for_DType::Fill(bool clipped) {
    PdfGraphicsState& state = GetEngine()->GetState();
    if (!state.fillSpace || !state.path) return;
    const PdfRGB color = state.fillSpace->ColorToRGB(state.fillColor);
    const PixelBox box = PaintBox(*state.path, 0);
    if (box.Empty()) return;
    const DTypeShape shape = DTypeShape::FromPath(*state.path, SnapToPixels());
    if (!clipped) {
        SelectPlane(color_, 24);
        SelectStyle(state.transparency, color, kStyleFailure);
        MarkShape(box);
        PaintShape(shape, box, state.fillEvenOdd != 0);
    } else {
        ResetBox(coverage_, box, 255);
        SelectPlane(coverage_, 8);
        // The colour is left out here: the style writes the transparency into the coverage plane,
        // and CompositeBox brings in the colour when it weighs those bytes against the mask.
        SelectStyle(state.transparency, {0, 0, 0}, kStyleFailure);
        PaintShape(shape, box, state.fillEvenOdd != 0);
        CompositeBox(box, color, maskedPaint_);
    }
    // With kCopyAtEnd set the pixels stay on the surface, as a group render needs; otherwise the
    // painted box is copied out after each paint.
    if (!(renderFlags_ & kCopyAtEnd)) Blit(box.x0, box.y0, box.x1, box.y1);
}

// Needs a path in the state, which callers check. A line width of zero or less is drawn one pixel
// wide, and StrokeBox applies the same rule so that box and shape agree.
DTypeShape PdfDevice_for_DType::StrokeShape() const {
    PdfEngine& engine = *GetEngine();
    const PdfGraphicsState& state = engine.GetState();
    DTypeStroker::Pen pen;
    pen.width = state.lineWidth > 0 ? state.lineWidth : 1.0;
    pen.cap = state.lineCap;
    pen.join = state.lineJoin;
    pen.miterLimit = state.miterLimit;
    // Dash lengths are user-space lengths: they scale with the mapped unit vector, whatever
    // the rotation or skew.
    const v5r::Point unit = state.ctm.TransformVector({1, 0});
    // A matrix that turns by 90 degrees and doubles maps the unit vector to (0, 2), giving a scale
    // of 2: dashes 3 and -1 become 6 and 2, and a phase of 1 becomes 2.
    const double scale = std::hypot(unit.x, unit.y);
    for (double length : state.dash) pen.dash.push_back(std::fabs(length) * scale);
    pen.dashPhase = state.dashPhase * scale;
    return DTypeStroker(pen).Stroke(*state.path, SnapToPixels());
}

PdfDevice_for_DType::PixelBox PdfDevice_for_DType::StrokeBox() const {
    const PdfGraphicsState& state = GetEngine()->GetState();
    const double width = state.lineWidth > 0 ? state.lineWidth : 1.0;
    // Room for projecting caps and miter joins beyond the path's bounds.
    const double limit = state.miterLimit >= 1 ? state.miterLimit : 10;
    // A width of 4 with a miter limit of 10 grows the box by 20 plus lineWidthInt. The floor of
    // 1.5 covers projecting caps, whose corners reach about 1.41 half widths from the line's end.
    return PaintBox(*state.path, width / 2 * std::max(limit, 1.5) + state.lineWidthInt);
}

void PdfDevice_for_DType::Stroke(bool clipped) {
    PdfGraphicsState& state = GetEngine()->GetState();
    if (!state.strokeSpace || !state.path) return;
    const PdfRGB color = state.strokeSpace->ColorToRGB(state.strokeColor);
    const PixelBox box = StrokeBox();
    if (box.Empty()) return;
    const DTypeShape shape = StrokeShape();
    if (!clipped) {
        SelectPlane(color_, 24);
        SelectStyle(state.strokeTransparency, color, kStyleFailure);
        MarkShape(box);
        PaintShape(shape, box, false);
    } else {
        ResetBox(coverage_, box, 255);
        SelectPlane(coverage_, 8);
        SelectStyle(state.strokeTransparency, {0, 0, 0}, kStyleFailure);
        PaintShape(shape, box, false);
        CompositeBox(box, color, maskedPaint_);
    }
    if (!(renderFlags_ & kCopyAtEnd)) Blit(box.x0, box.y0, box.x1, box.y1);
}

// Paints by asking colorAt for each pixel instead of using a shape, so it writes the colour plane
// directly and applies the mask itself. An area wholly clipped away still counts as success.
bool PdfDevice_for_DType::PaintPixels(const v5r::Rect& area,
                                      const std::function<bool(double, double, PdfRGB&)>& colorAt) {
    if (maskStale_) InitClipPath();
    const PixelBox surface = SurfaceBox();
    const PixelBox box{std::max({Floor(area.x), clipBox_.x0, surface.x0}),
                       std::max({Floor(area.y), clipBox_.y0, surface.y0}),
                       std::min({Ceil(area.x + area.width), clipBox_.x1, surface.x1}),
                       std::min({Ceil(area.y + area.height), clipBox_.y1, surface.y1})};
    if (box.Empty()) return true;
    MarkPainted(box);
    const PdfGraphicsState& state = GetEngine()->GetState();
    const std::uint8_t transparency = state.transparency;
    // A shading's pixels cover whatever the mask leaves paintable, as its shapes do.
    const bool solid = state.shadingFill != 0;
    const bool snap = SnapToPixels();
    for (std::int32_t y = box.y0; y < box.y1; ++y) {
        const std::uint8_t* mask = Pixel(mask_, 1, box.x0 - surfaceX_, y - surfaceY_);
        std::uint8_t* pixel = Pixel(color_, 3, box.x0 - surfaceX_, y - surfaceY_);
        for (std::int32_t x = box.x0; x < box.x1; ++x, ++mask, pixel += 3) {
            const std::uint8_t m = *mask;
            // Blocked pixels are skipped before colorAt is called. When snapping, a partly masked
            // pixel is skipped too, so edges stay hard unless a shading paints.
            if (m == 255 || (snap && m != 0 && !solid)) continue;
            PdfRGB color;
            // The colour is sampled at the pixel's centre, and a false result leaves the pixel as
            // it was.
            if (!colorAt(x + 0.5, y + 0.5, color)) continue;
            // As CompositeBox weighs a shape's coverage, the transparency, against the mask.
            const std::uint8_t weight = solid ? 0 : transparency != 0 ? transparency : m;
            pixel[0] = Blend(color.blue, pixel[0], weight);
            pixel[1] = Blend(color.green, pixel[1], weight);
            pixel[2] = Blend(color.red, pixel[2], weight);
        }
    }
    if (!(renderFlags_ & kCopyAtEnd)) Blit(box.x0, box.y0, box.x1, box.y1);
    return true;
}

// Expects the coverage plane to hold the shape just painted and the mask to be current. Solid
// makes each pixel that neither plane blocks take the full colour.
void PdfDevice_for_DType::CompositeBox(const PixelBox& box, PdfRGB color, bool solid) {
    MarkPainted(box);
    const bool snap = SnapToPixels();
    for (std::int32_t y = box.y0; y < box.y1; ++y) {
        const std::uint8_t* coverage = Pixel(coverage_, 1, box.x0 - surfaceX_, y - surfaceY_);
        const std::uint8_t* mask = Pixel(mask_, 1, box.x0 - surfaceX_, y - surfaceY_);
        std::uint8_t* pixel = Pixel(color_, 3, box.x0 - surfaceX_, y - surfaceY_);
        for (std::int32_t x = 0; x < box.x1 - box.x0; ++x, pixel += 3) {
            const std::uint8_t c = coverage[x];
            const std::uint8_t m = mask[x];
            if (c == 255 || m == 255) continue;
            // With snapping, coverage 100 over mask 40 is painted in full, while coverage 40 over
            // mask 100 is dropped by the next line, so a snapped paint never blends.
            const bool full = solid || (c == 0 && m == 0) || (snap && m < c);
            if (snap && !full) continue;
            if (full) {
                pixel[0] = color.blue;
                pixel[1] = color.green;
                pixel[2] = color.red;
                continue;
            }
            // The coverage byte decides unless it is 0: coverage 100 over mask 40 weighs 100, and
            // coverage 0 over mask 40 weighs 40, which keeps the clip's soft edge under an opaque
            // shape.
            const std::uint8_t weight = c == 0 ? m : c;
            pixel[0] = Blend(color.blue, pixel[0], weight);
            pixel[1] = Blend(color.green, pixel[1], weight);
            pixel[2] = Blend(color.red, pixel[2], weight);
        }
    }
}
