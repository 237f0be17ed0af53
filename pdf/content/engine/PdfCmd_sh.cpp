/*
 * Paints a shading into the current clip area. Render first settles the clip area and the path
 * built from it, then PaintShading reads the dictionary through InitShade and hands axial and
 * radial shadings to DrawAxial and DrawRadial. InitShade relies on that order, since it converts
 * the clip area into user space. While painting, the command lends its own path to the shared
 * graphics state and puts the former one back afterwards. Entries that are still loading end the
 * pass early without painting the shading.
 */
#include "pdf/content/engine/PdfCmd_sh.h"

#include <cmath>
#include <cstdio>

#include "pdf/content/engine/PdfDevice.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"

namespace {

bool IsArray(const PdfDirectObj* object) {
    return object && object->GetKind() == PdfDirectObj::kArray;
}

// The first count elements of an array as finite numbers; false when the array is shorter or
// one of them is not a finite number.
bool ReadNumbers(PdfDirectObj* array, std::size_t count, double* out) {
    if (!IsArray(array) || array->GetElementCount() < count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        PdfDirectObj* element = array->GetElements()[i].get();
        if (!element || !element->IsNumber()) return false;
        out[i] = element->GetReal();
        // On failure the elements before the bad one are already in out, so callers must not use
        // it unless the result is true.
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

// A colour component from a PDF real: value × 255 + 0.49, truncated into a byte.
std::uint8_t ComponentByte(double value) {
    // 0.5 gives 127.99 and so 127; 1 gives 255.49 and so 255. The negated comparison below also
    // sends NaN to 0.
    const double scaled = value * 255 + 0.49;
    if (!(scaled > 0)) return 0;
    if (scaled >= 255) return 255;
    return static_cast<std::uint8_t>(scaled);
}

}  // namespace

PdfCmd_sh::PdfCmd_sh() = default;

PdfCmd_sh::~PdfCmd_sh() { ReleaseShading(); }

const PdfCmd_PathPaint::Traits& PdfCmd_sh::GetTraits() const {
    static const Traits traits{"PdfCmd_sh::Init()", " sh\n", false, -1, false, false};
    return traits;
}

void PdfCmd_sh::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, 1, "PdfCmd_sh::Init()");
    ReleaseShading();
    name_ = TakeText(operands);
}

// The dictionary pointer is kept but not owned, so the dictionary has to outlive its use here. A
// null or unsuitable one is not reported until ResolveShading throws.
void PdfCmd_sh::InitShading(PdfEngine* engine, PdfDirectObj* shading) {
    ReleaseShading();
    SetEngine(engine);
    name_.clear();
    shading_ = shading;
    pattern_ = true;
}

// Dropping clipArea_ is what forces the next Render to rebuild the area. The name and the
// dictionary pointer are kept.
void PdfCmd_sh::ReleaseShading() {
    clipArea_.reset();
    space_.reset();
    background_.reset();
    area_ = v5r::Rect();
    deviceArea_ = v5r::Rect();
}

void PdfCmd_sh::Write(std::ostream& out) { out << ' ' << name_ << " sh\n"; }

v5r::Rect PdfCmd_sh::ClipSource() const {
    const PdfEngine& engine = *GetEngine();
    if (pattern_) return engine.GetClipBox();
    // Before any path was painted the area is the engine's clip box.
    const PdfPath* last = engine.GetLastPaintedPath();
    // This command's own path is ruled out as a source, because it is itself built from the clip
    // area.
    return last && last != &GetPath() ? last->GetBounds() : engine.GetClipBox();
}

void PdfCmd_sh::ComputeClipArea(const v5r::Rect& source) {
    PdfEngine& engine = *GetEngine();
    const PdfGraphicsState& state = engine.GetState();
    clipSource_ = source;
    clipCtm_ = state.ctm;
    clipArea_ = std::make_unique<v5r::Rect>(source);
    // Render sets the pending clip back to 0 when it is done, so the values are remembered here
    // for later passes that reuse the area.
    capturedClip_ = state.clipPending;
    capturedRule_ = state.clipEvenOdd;
    PdfPath& path = OwnPath();
    path.Clear();
    path.MoveTo(source.x, source.y);
    path.LineTo(source.x, source.y + source.height);
    path.LineTo(source.x + source.width, source.y + source.height);
    path.LineTo(source.x + source.width, source.y);
    path.ClosePath();
}

void PdfCmd_sh::Render() {
    PdfEngine& engine = *GetEngine();
    PdfGraphicsState& state = engine.GetState();
    RenderStateMembers();
    const v5r::Rect source = ClipSource();
    if (!clipArea_ || engine.IsMatrixChanged() || !clipCtm_.SameAs(state.ctm) ||
        !(clipSource_ == source)) {
        ComputeClipArea(source);
    }
    const v5r::Rect& clipBox = engine.GetClipBox();
    // A shading outside the clip box is not painted, but a clip that was pending must still take
    // effect for what follows. An empty clip box does not count as a miss.
    if (!clipBox.IsEmpty() &&
        clipArea_->Intersect(clipBox.x, clipBox.y, clipBox.width, clipBox.height).IsEmpty()) {
        if (capturedClip_) ApplyCapturedClip();
        return;
    }
    PdfPath* previous = state.path;
    state.path = &OwnPath();
    state.clipPending = capturedClip_;
    state.clipEvenOdd = capturedRule_;
    state.paintingCmd = this;
    if (!(engine.GetFlags() & PdfEngine::kNoPathPainting)) PaintShading();
    // Clipping comes after painting, and also happens when the engine's flags suppress the
    // painting.
    if (state.clipPending) engine.GetDevice()->ClipPath();
    state.path = previous;
    state.clipPending = 0;
}

void PdfCmd_sh::ApplyCapturedClip() {
    PdfEngine& engine = *GetEngine();
    PdfGraphicsState& state = engine.GetState();
    PdfPath* previous = state.path;
    state.path = &OwnPath();
    state.clipPending = capturedClip_;
    state.clipEvenOdd = capturedRule_;
    state.paintingCmd = this;
    engine.GetDevice()->ClipPath();
    state.path = previous;
    state.clipPending = 0;
}

// InitShade runs before the push, so neither its false result nor its exceptions leave a pushed
// state behind.
void PdfCmd_sh::PaintShading() {
    PdfEngine& engine = *GetEngine();
    if (!InitShade()) return;
    engine.PushGraphicsState();
    // Fetched after the push, so the fill settings below go into the pushed state and end with the
    // pop.
    PdfGraphicsState& state = engine.GetState();
    try {
        state.shadingFill = 1;
        state.fillSpace = space_.get();
        state.fillPattern = nullptr;
        state.fillEvenOdd = 0;
        // The box clip comes before the background, which is therefore confined to the box as
        // well.
        if (boxed_) engine.ClipToRect(box_);
        if (background_) {
            state.fillColor = *background_;
            engine.GetDevice()->FillPath();
        }
        if (type_ == 2) {
            DrawAxial();
        } else if (type_ == 3) {
            DrawRadial();
        } else {
            char text[128];
            std::snprintf(
                text, sizeof text,
                "PdfCmd_sh::Render() - Unsupported Gradient Fill Type %ld:%ld - (Skipped)",
                static_cast<long>(type_), 0L);
            engine.Warn(text);
        }
    } catch (...) {
        // Popped before rethrowing, to keep pushes and pops paired.
        engine.PopGraphicsState();
        throw;
    }
    engine.PopGraphicsState();
}

// Null stays null. loading_ is only ever set here, not cleared, so a caller can resolve several
// entries and test the flag once afterwards.
PdfDirectObj* PdfCmd_sh::Resolve(PdfDirectObj* object) {
    if (!object) return nullptr;
    PdfEngine& engine = *GetEngine();
    if (engine.IsLoading() && object->GetKind() == PdfDirectObj::kRef &&
        !object->IsRefObjectAvail()) {
        engine.RaiseRetry();
        loading_ = true;
        return nullptr;
    }
    return object->GetRefObject(engine.GetViewId());
}

PdfDirectObj* PdfCmd_sh::ResolveShading() {
    if (pattern_) {
        if (!shading_ || (shading_->GetKind() != PdfDirectObj::kDict &&
                          shading_->GetKind() != PdfDirectObj::kStream)) {
            throw V5R_EXCEPTION("PdfCmd_sh::InitShade");
        }
        return shading_;
    }
    // A named shading is looked up once; later passes use the pointer kept from the first success.
    if (shading_) return shading_;
    PdfDirectObj* resources = GetEngine()->GetShadingResources();
    PdfDirectObj* entry = resources ? resources->Get(name_) : nullptr;
    if (!entry) throw V5R_EXCEPTION("PdfCmd_sh::Init() - " + name_);
    PdfDirectObj* shading = Resolve(entry);
    // Tested before the null check, so that an object still loading is not reported as malformed.
    if (loading_) return nullptr;
    if (!shading || (shading->GetKind() != PdfDirectObj::kDict &&
                     shading->GetKind() != PdfDirectObj::kStream)) {
        throw V5R_EXCEPTION("PdfCmd_sh::Init() - " + name_);
    }
    shading_ = shading;
    return shading_;
}

// Reads the entries anew on each call. clipArea_ must already be set, because ReadArea
// dereferences it.
bool PdfCmd_sh::InitShade() {
    PdfEngine& engine = *GetEngine();
    loading_ = false;
    PdfDirectObj* shading = ResolveShading();
    if (!shading) return false;
    PdfDirectObj* type = Resolve(shading->Get("/ShadingType"));
    PdfDirectObj* background = Resolve(shading->Get("/Background"));
    PdfDirectObj* box = Resolve(shading->Get("/BBox"));
    PdfDirectObj* coords = Resolve(shading->Get("/Coords"));
    PdfDirectObj* domain = Resolve(shading->Get("/Domain"));
    PdfDirectObj* extend = Resolve(shading->Get("/Extend"));
    // Tested only after all six entries were resolved, so each one that is not yet available has
    // raised the retry.
    if (loading_) return false;
    // A missing or non-numeric type becomes 0, which PaintShading logs as unsupported after
    // painting the background.
    type_ = type && type->IsNumber() ? type->GetInteger() : 0;
    space_.reset();
    space_ = engine.CreatePdfColorSpace(shading->Get("/ColorSpace"), true);
    if (!space_) return false;
    if (!space_->IsRGBCompatible())
        engine.Warn("Conversion Warning - Non-RGB colorspace encountered");
    ReadBackground(background);
    ReadArea(box);
    // Other types need neither coordinates nor functions, since only their background is painted.
    if (type_ != 2 && type_ != 3) return true;
    // Four numbers for an axial shading, six for a radial one. There is no default, unlike for the
    // domain and the extend flags.
    if (!ReadNumbers(coords, type_ == 2 ? 4 : 6, coords_.data()))
        throw V5R_EXCEPTION("PdfCmd_sh::InitShade");
    // Both values are set again, because a failed read may have overwritten the first.
    if (!ReadNumbers(domain, 2, domain_.data())) domain_ = {0, 1};
    extend_ = {false, false};
    if (IsArray(extend) && extend->GetElementCount() >= 2) {
        for (std::size_t i = 0; i < 2; ++i) {
            PdfDirectObj* flag = extend->GetElements()[i].get();
            extend_[i] =
                flag && flag->GetKind() == PdfDirectObj::kBoolean && flag->GetBoolean() != 0;
        }
    }
    return ReadFunctions(shading->Get("/Function"));
}

void PdfCmd_sh::ReadBackground(PdfDirectObj* background) {
    background_.reset();
    if (!IsArray(background)) return;
    const std::size_t count = background->GetElementCount();
    double values[4];
    // The count is checked before reading, as values holds four numbers. An unsuitable array means
    // no background, not an error.
    if (count < 1 || count > 4 || !ReadNumbers(background, count, values)) return;
    auto color = std::make_unique<PdfColor>();
    for (std::size_t i = 0; i < count; ++i) (*color)[i] = ComponentByte(values[i]);
    background_ = std::move(color);
}

// Works out the area to paint in user space and in device space. With a CTM that scales by 2, a
// clip of 200 × 100 at the origin is 100 × 50 in user space; a box from (10, 10) to (60, 40) cuts
// it to 50 × 30, which is 100 × 60 at (20, 20) on the device.
void PdfCmd_sh::ReadArea(PdfDirectObj* box) {
    const PdfMatrix& ctm = GetEngine()->GetState().ctm;
    double corners[4];
    boxed_ = ReadNumbers(box, 4, corners);
    if (boxed_) box_ = v5r::Rect::FromCorners(corners[0], corners[1], corners[2], corners[3]);
    PdfMatrix inverse = ctm;
    const bool invertible = inverse.Invert();
    // Without an inverse the clip cannot be brought into user space, so the box has to serve as
    // the area; with neither there is nothing to paint into.
    if (!invertible && !boxed_) throw V5R_EXCEPTION("PdfCmd_sh::InitShade");
    area_ = box_;
    if (invertible) {
        // The box bounds what is painted: the strips or rings need reach no further.
        const v5r::Rect clip = inverse.TransformRect(*clipArea_);
        area_ = boxed_ ? clip.Intersect(box_.x, box_.y, box_.width, box_.height) : clip;
    }
    deviceArea_ = ctm.TransformRect(area_);
}

// Accepts a single function or an array, of which elements after the fourth are ignored. An empty
// array throws.
bool PdfCmd_sh::ReadFunctions(PdfDirectObj* function) {
    PdfEngine& engine = *GetEngine();
    functions_.clear();
    PdfDirectObj* array = Resolve(function);
    if (loading_) return false;
    std::vector<PdfDirectObj*> parts;
    if (IsArray(array)) {
        for (const auto& element : array->GetElements()) {
            if (parts.size() == 4) break;
            parts.push_back(element.get());
        }
    } else {
        // The unresolved object is passed on, as array elements are; Init gets the view id and
        // loading flag along with it.
        parts.push_back(function);
    }
    if (parts.empty()) throw V5R_EXCEPTION("PdfCmd_sh::InitShade");
    for (PdfDirectObj* part : parts) {
        PdfFunction read;
        if (!read.Init(engine.GetDevice(), part, engine.GetViewId(), engine.IsLoading())) {
            engine.RaiseRetry();
            // Functions already read are dropped, so that no partial set remains for the
            // components.
            functions_.clear();
            return false;
        }
        functions_.push_back(std::move(read));
    }
    return true;
}
