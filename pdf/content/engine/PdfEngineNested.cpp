// Nested contents of the engine: contexts, form XObjects, and tiling and shading patterns.
#include <algorithm>
#include <cmath>

#include "pdf/content/engine/PdfCmd_sh.h"
#include "pdf/content/engine/PdfDevice.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfFetch.h"
#include "pdf/document/PdfPath.h"
#include "support/core/V5R_Exception.h"

namespace {

// Reads [a b c d e f] into a matrix; false unless the array holds six numbers.
bool ReadMatrix(PdfDirectObj* array, std::int32_t viewId, PdfMatrix& out) {
    double v[6];
    // On failure out keeps its value, so callers that ignore the result go on with the default
    // PdfMatrix they passed in.
    if (!PdfFetchNumbers(array, viewId, v, 6)) return false;
    out.Set(v[0], v[1], v[2], v[3], v[4], v[5]);
    return true;
}

// Reads [x0 y0 x1 y1] as a normalised rectangle; false unless the array holds four numbers.
bool ReadBox(PdfDirectObj* array, std::int32_t viewId, v5r::Rect& out) {
    double v[4];
    if (!PdfFetchNumbers(array, viewId, v, 4)) return false;
    out = v5r::Rect::FromCorners(v[0], v[1], v[2], v[3]);
    return true;
}

// An infinite or NaN value is refused as well, but out has already been written by then, so it
// counts only when the result is true.
bool ReadNumber(PdfDirectObj* dictionary, const char* key, std::int32_t viewId, double& out) {
    PdfDirectObj* value = PdfFetchKey(dictionary, key, viewId);
    if (!value || !value->IsNumber()) return false;
    out = value->GetReal();
    return std::isfinite(out);
}

// Zero for a missing or non-numeric entry matches neither pattern type handled in GetPattern(),
// which then falls back to grey.
std::int32_t ReadInteger(PdfDirectObj* dictionary, const char* key, std::int32_t viewId) {
    PdfDirectObj* value = PdfFetchKey(dictionary, key, viewId);
    return value && value->IsNumber() ? value->GetInteger() : 0;
}

std::string TypesText(std::int32_t patternType, std::int32_t paintType) {
    return "(PatternType:" + std::to_string(patternType) +
           " PaintType:" + std::to_string(paintType) + ")";
}

// The tile index range covering [low, high] with tiles [start + k·step, start + size + k·step]:
// every tile that begins below high and ends above low, however much a tile is larger than
// its step.
bool TileRange(double start, double size, double low, double high, double step, double& first,
               double& last) {
    // The step must be positive. With start 0, size 10, step 10 and an area from 25 to 47, the
    // formulas give floor(1.5) + 1 = 2 and ceil(4.7) - 1 = 4. The range is then widened to take in
    // tile 0, so the result is 0 to 4. A step so small that the division overflows gives false.
    first = std::min(0.0, std::floor((low - start - size) / step) + 1);
    last = std::max(0.0, std::ceil((high - start) / step) - 1);
    return std::isfinite(first) && std::isfinite(last);
}

}  // namespace

void PdfEngine::PushContext(PdfDevice* device, const PdfMatrix* matrix, const v5r::Rect* clip,
                            PdfDirectObj* resources, PdfColorSpace* defaultSpace,
                            std::uint16_t flags) {
    // The stack depth is recorded before the push below, so PopContext() also removes the state
    // that this call adds.
    contexts_.push_back(
        Context{device_,
                clipBox_,
                {colorSpaces_, xObjects_, extGStates_, fonts_, shadings_, patternResources_},
                defaultSpace_,
                flags_,
                matrixChanged_,
                saveBase_,
                saved_.size()});
    device_ = device;
    PushGraphicsState();
    // A Q of the nested content cannot pop below this depth.
    saveBase_ = saved_.size();
    ResetGraphicsState();
    // The device is already the new one here, so a matrix, clip box or default space that the
    // caller leaves out comes from it.
    state_.ctm = matrix ? *matrix : device_->GetPageToDeviceMatrix();
    if (clip) {
        clipBox_ = *clip;
    } else {
        device_->GetClipBox(clipBox_);
    }
    SetResources(resources);
    defaultSpace_ = defaultSpace ? defaultSpace : device_->GetDefaultColorSpace();
    flags_ = flags;
}

void PdfEngine::PopContext() {
    if (contexts_.empty()) return;
    // A copy, since pop_back() destroys the entry before its values are put back.
    const Context context = contexts_.back();
    while (saved_.size() > context.depthBefore) PopGraphicsState();
    contexts_.pop_back();
    device_ = context.device;
    clipBox_ = context.clipBox;
    // The indexes follow the order in which PushContext() lists the dictionaries; change both
    // together.
    colorSpaces_ = context.resources[0];
    xObjects_ = context.resources[1];
    extGStates_ = context.resources[2];
    fonts_ = context.resources[3];
    shadings_ = context.resources[4];
    patternResources_ = context.resources[5];
    defaultSpace_ = context.defaultSpace;
    flags_ = context.flags;
    matrixChanged_ = context.matrixChanged;
    saveBase_ = context.saveBase;
}

// True means the object has been put on active_, and the caller owes exactly one pop: PlayNested()
// does it, or the caller itself when it never gets that far.
bool PdfEngine::EnterNested(PdfDirectObj* object, const std::string& what) {
    // The same object still being played further out means the content draws itself, directly or
    // through others.
    if (std::find(active_.begin(), active_.end(), object) != active_.end()) {
        Warn(what + " - Recursive content skipped");
        return false;
    }
    if (contexts_.size() >= kMaxContextDepth) {
        Warn(what + " - Nesting too deep");
        return false;
    }
    active_.push_back(object);
    return true;
}

void PdfEngine::PlayNested(CmdList& list, const PdfMatrix& matrix, const v5r::Rect& clip,
                           PdfDirectObj* resources, const v5r::Rect* box) {
    // Expects a successful EnterNested() before it. The context and the active_ entry are removed
    // on return and on a throw alike, so an error inside a form leaves the outer content's state
    // intact.
    PushContext(device_, &matrix, &clip, resources, nullptr, 0);
    try {
        // Clipping comes after the push, so the clip belongs to the nested context and ends with
        // it.
        if (box) ClipToRect(*box);
        RenderCommands(list);
    } catch (...) {
        PopContext();
        active_.pop_back();
        throw;
    }
    PopContext();
    active_.pop_back();
}

void PdfEngine::ClipToRect(const v5r::Rect& box) {
    PdfPath path;
    const v5r::Point corners[4] = {{box.x, box.y},
                                   {box.x + box.width, box.y},
                                   {box.x + box.width, box.y + box.height},
                                   {box.x, box.y + box.height}};
    // Corners are transformed one by one, so under a rotating matrix the clip is the turned
    // rectangle and not its larger upright bounds.
    for (int k = 0; k < 4; ++k) {
        const v5r::Point p = state_.ctm.TransformPoint(corners[k]);
        if (k == 0) {
            path.MoveTo(p.x, p.y);
        } else {
            path.LineTo(p.x, p.y);
        }
    }
    path.ClosePath();
    PdfPath* previous = state_.path;
    // ClipPath() takes no arguments, so the path and its nonzero winding rule are handed over
    // through state_. The path is local and the pointer must be put back before returning.
    state_.path = &path;
    state_.clipPending = 1;
    state_.clipEvenOdd = 0;
    state_.paintingCmd = nullptr;
    device_->ClipPath();
    state_.path = previous;
    state_.clipPending = 0;
}

void PdfEngine::RenderForm(const std::string& name) {
    PdfDirectObj* entry = xObjects_ ? xObjects_->Get(name) : nullptr;
    if (!entry) throw V5R_EXCEPTION("PdfEngine::RenderForm()");
    PdfDirectObj* form = entry->GetRefObject(viewId_);
    if (!form || form->GetKind() != PdfDirectObj::kStream)
        throw V5R_EXCEPTION("PdfEngine::RenderForm()");
    PdfMatrix formMatrix;
    ReadMatrix(form->Get("/Matrix"), viewId_, formMatrix);
    // The form's matrix applies first and the current one second, so the form moves with the page
    // content around it.
    const PdfMatrix matrix = formMatrix.Multiply(state_.ctm);
    PdfDirectObj* resources = form->Get("/Resources");
    if (resources) resources = resources->GetRefObject(viewId_);
    v5r::Rect box;
    if (!ReadBox(form->Get("/BBox"), viewId_, box)) throw V5R_EXCEPTION("PdfEngine::RenderForm()");
    const v5r::Rect deviceBox = matrix.TransformRect(box);
    if (clipBox_.IsEmpty()) return;
    const v5r::Rect clip =
        deviceBox.Intersect(clipBox_.x, clipBox_.y, clipBox_.width, clipBox_.height);
    // A form wholly outside the current clip is never parsed or entered.
    if (clip.IsEmpty()) return;
    if (!EnterNested(form, "PdfEngine::RenderForm() " + name)) return;
    // Parsed on the first draw and reused on later ones, since the key is the form object and not
    // its name.
    std::unique_ptr<CmdList>& list = forms_[form];
    if (!list) {
        try {
            ParseCmds(list, form->GetStream(), false);
        } catch (...) {
            // PlayNested() is not reached on this path, so the active_ entry is removed here.
            // Erasing the list entry lets the next draw parse afresh.
            active_.pop_back();
            forms_.erase(form);
            throw;
        }
    }
    PlayNested(*list, matrix, clip, resources, &box);
}

void PdfEngine::FillGrey(std::int32_t patternType, std::int32_t paintType, const char* reason) {
    Warn(std::string("Gray fill used for ") + reason + " " + TypesText(patternType, paintType));
    // Clearing the pattern makes FillPath() see a plain colour fill, with 192 for each of red,
    // green and blue.
    state_.fillPattern = nullptr;
    state_.fillSpace = rgb_.get();
    state_.fillSpaceName = &kRGBName;
    state_.fillColor = PdfColor{{192, 192, 192, 0, 0}};
    device_->FillPath();
}

void PdfEngine::GetPattern() {
    const std::string* name = state_.fillPattern;
    PdfDirectObj* entry = name && patternResources_ ? patternResources_->Get(*name) : nullptr;
    if (!entry) throw V5R_EXCEPTION("PdfPatternMgr::GetPattern()");
    PdfDirectObj* pattern = entry->GetRefObject(viewId_);
    if (!pattern || (pattern->GetKind() != PdfDirectObj::kDict &&
                     pattern->GetKind() != PdfDirectObj::kStream)) {
        throw V5R_EXCEPTION("PdfPatternMgr::GetPattern()");
    }
    const std::int32_t patternType = ReadInteger(pattern, "/PatternType", viewId_);
    const std::int32_t paintType = ReadInteger(pattern, "/PaintType", viewId_);
    // A tiling pattern needs a stream for its cell content; one that is a plain dictionary ends in
    // the grey fill.
    if (patternType == 1 && pattern->GetKind() == PdfDirectObj::kStream)
        return FillTiling(pattern, paintType);
    if (patternType == 2) return FillShading(pattern);
    FillGrey(patternType, paintType, "unsupported pattern colorspace");
}

void PdfEngine::FillTiling(PdfDirectObj* pattern, std::int32_t paintType) {
    PdfMatrix patternMatrix;
    ReadMatrix(pattern->Get("/Matrix"), viewId_, patternMatrix);
    // Placement starts from the page matrix and not the current one, so a cm in the content does
    // not shift the pattern.
    const PdfMatrix placement = patternMatrix.Multiply(device_->GetPageToDeviceMatrix());
    const v5r::Rect region = state_.path->GetBounds();
    PdfDirectObj* resources = pattern->Get("/Resources");
    if (resources) resources = resources->GetRefObject(viewId_);
    double stepX = 0;
    double stepY = 0;
    v5r::Rect box;
    PdfMatrix inverse = placement;
    if (!ReadNumber(pattern, "/XStep", viewId_, stepX) ||
        !ReadNumber(pattern, "/YStep", viewId_, stepY) ||
        !ReadBox(pattern->Get("/BBox"), viewId_, box) || stepX == 0 || stepY == 0 ||
        !inverse.Invert()) {
        return FillGrey(1, paintType, "complex pattern");
    }
    // Stepping backwards reaches the same grid of tiles, and TileRange() needs a positive step.
    stepX = std::fabs(stepX);
    stepY = std::fabs(stepY);
    // The filled region is taken back into pattern space, where tiles lie on a plain grid of
    // steps.
    const v5r::Rect area = inverse.TransformRect(region);
    double firstX = 0, lastX = 0, firstY = 0, lastY = 0;
    if (!TileRange(box.x, box.width, area.x, area.x + area.width, stepX, firstX, lastX) ||
        !TileRange(box.y, box.height, area.y, area.y + area.height, stepY, firstY, lastY) ||
        (lastX - firstX + 1) * (lastY - firstY + 1) > static_cast<double>(kMaxTilingCells)) {
        return FillGrey(1, paintType, "complex pattern");
    }
    if (!EnterNested(pattern, "PdfPatternMgr::GetPattern() " + *state_.fillPattern)) return;
    std::unique_ptr<CmdList>& list = patterns_[pattern];
    if (!list) {
        try {
            ParseCmds(list, pattern->GetStream(), false);
        } catch (...) {
            active_.pop_back();
            patterns_.erase(pattern);
            throw;
        }
    }
    // The entry above guards only the parse; each cell enters again below because PlayNested()
    // removes one entry per call.
    active_.pop_back();
    const auto columns = static_cast<std::int64_t>(lastX - firstX);
    const auto rows = static_cast<std::int64_t>(lastY - firstY);
    // Both loops include their upper bound, as rows and columns hold last minus first.
    for (std::int64_t row = 0; row <= rows; ++row) {
        for (std::int64_t column = 0; column <= columns; ++column) {
            // The shift is made in pattern space, before the placement: tile 2 with a step of 10
            // starts 20 units along, whatever the pattern's scale or rotation.
            const PdfMatrix cell =
                PdfMatrix(1, 0, 0, 1, (firstX + column) * stepX, (firstY + row) * stepY)
                    .Multiply(placement);
            if (!EnterNested(pattern, "PdfPatternMgr::GetPattern()")) return;
            PlayNested(*list, cell, region, resources);
        }
    }
    Warn("Check tiled pattern colorspace " + TypesText(1, paintType));
}

void PdfEngine::FillShading(PdfDirectObj* pattern) {
    PdfMatrix patternMatrix;
    ReadMatrix(pattern->Get("/Matrix"), viewId_, patternMatrix);
    const PdfMatrix placement = patternMatrix.Multiply(device_->GetPageToDeviceMatrix());
    const v5r::Rect region = state_.path->GetBounds();
    std::unique_ptr<CmdList>& list = patterns_[pattern];
    if (!list) {
        PdfDirectObj* shading = pattern->Get("/Shading");
        auto command = std::make_unique<PdfCmd_sh>();
        command->InitShading(this, shading ? shading->GetRefObject(viewId_) : nullptr);
        // The list is stored only after InitShading() returns, so a throw leaves the entry empty
        // and the next fill builds it again.
        list = std::make_unique<CmdList>();
        list->push_back(std::move(command));
    }
    if (!EnterNested(pattern, "PdfPatternMgr::GetPattern()")) return;
    // No resources are passed, because the command received its shading object when it was built.
    PlayNested(*list, placement, region, nullptr);
}
