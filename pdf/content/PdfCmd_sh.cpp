/*
 * Prepares the sh operator for painting: it keeps the shading's name or dictionary and turns the
 * current clip area into a rectangular path. Render refreshes the base's state members each pass
 * but rebuilds the area only when needed. Init and InitShading drop the old area, which forces a
 * rebuild on the next render.
 */
#include "pdf/content/PdfCmd_sh.h"

#include "pdf/content/PdfEngine.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"

namespace {

bool SameMatrix(const PdfMatrix& one, const PdfMatrix& other) {
    return one.a() == other.a() && one.b() == other.b() && one.c() == other.c() && one.d() == other.d() &&
           one.e() == other.e() && one.f() == other.f();
}

}  // namespace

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

void PdfCmd_sh::InitShading(PdfEngine* engine, PdfDirectObj* shading) {
    ReleaseShading();
    SetEngine(engine);
    name_.clear();
    shading_ = shading;
}

void PdfCmd_sh::ReleaseShading() {
    clipArea_.reset();
    areaBuilt_ = false;
}

void PdfCmd_sh::Write(std::ostream& out) { out << ' ' << name_ << " sh\n"; }

void PdfCmd_sh::Render() {
    PdfEngine& engine = *GetEngine();
    RenderStateMembers();
    const PdfMatrix& ctm = engine.GetState().ctm;
    // The CTM is compared as well as the changed flag, because the area stays valid only under the
    // matrix it was built with.
    if (areaBuilt_ && !engine.IsMatrixChanged() && SameMatrix(areaCtm_, ctm)) return;
    areaCtm_ = ctm;
    areaBuilt_ = true;
    ComputeClipArea();
}

void PdfCmd_sh::ComputeClipArea() {
    PdfEngine& engine = *GetEngine();
    // Before any path was painted the area is the engine's clip box.
    const PdfPath* last = engine.GetLastPaintedPath();
    // This command's own path is not accepted as the last painted one, since it holds the
    // rectangle built here on an earlier pass.
    v5r::Rect area = last && last != &GetPath() ? last->GetBounds() : engine.GetClipBox();
    clipArea_ = std::make_unique<v5r::Rect>(area);
    PdfPath& path = OwnPath();
    path.Clear();
    path.MoveTo(area.x, area.y);
    path.LineTo(area.x, area.y + area.height);
    path.LineTo(area.x + area.width, area.y + area.height);
    path.LineTo(area.x + area.width, area.y);
    path.ClosePath();
}
