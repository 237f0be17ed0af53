/*
 * Forwards every colour operation to an alternate space that Alternate() finds from the profile
 * and keeps. Init only notes the profile element, so a malformed profile throws on first use, not
 * while the space is set up. Each forwarding method handles a null alternate first, then holds a
 * nesting guard during the call.
 */
#include "pdf/content/color/PdfColorSpace_ICC.h"

#include "pdf/content/color/PdfColorSpaceElement.h"
#include "pdf/content/color/PdfColorSpaceNesting.h"
#include "pdf/content/engine/PdfEngine.h"
#include "support/core/V5R_Exception.h"

namespace {

constexpr PdfRGB kWhite{255, 255, 255};

const char* DeviceSpaceOf(std::int32_t components) {
    switch (components) {
        case 1:
            return "/DeviceGray";
        case 3:
            return "/DeviceRGB";
        case 4:
            return "/DeviceCMYK";
        default:
            throw V5R_EXCEPTION("PdfColorSpace_ICC::Init()");
    }
}

}  // namespace

// The profile stays a borrowed, unresolved element of the definition. Dropping the old alternate
// makes the next use build one from the new definition.
void PdfColorSpace_ICC::Init(PdfEngine* engine, PdfDirectObj* definition) {
    PdfColorSpace::Init(engine, definition);
    profile_ = PdfColorSpaceElement(definition, 1);
    alternate_.reset();
}

std::unique_ptr<PdfColorSpace> PdfColorSpace_ICC::Clone() { return CloneAs<PdfColorSpace_ICC>(); }

PdfColorSpace* PdfColorSpace_ICC::Alternate() {
    if (alternate_) return alternate_.get();
    PdfEngine* engine = GetEngine();
    // Null means "not yet" or "no profile" and nothing is stored, so the next call tries again; a
    // profile that resolves to the wrong kind throws instead.
    if (!engine || !profile_ || PdfIsStillArriving(engine->IsLoading(), profile_)) return nullptr;
    PdfDirectObj* profile = profile_->GetRefObject(engine->GetViewId());
    if (!profile || (profile->GetKind() != PdfDirectObj::kStream &&
                     profile->GetKind() != PdfDirectObj::kDict)) {
        throw V5R_EXCEPTION("PdfColorSpace_ICC::Init()");
    }
    // /Alternate wins, and /N is then not read at all.
    if (PdfDirectObj* alternate = profile->Get("/Alternate")) {
        alternate_ = engine->CreatePdfColorSpace(alternate, false);
        return alternate_.get();
    }
    PdfDirectObj* n = profile->Get("/N");
    // /N may itself be a reference, so it gets its own arrival check before it is resolved. A
    // value of 3, for example, selects /DeviceRGB.
    if (PdfIsStillArriving(engine->IsLoading(), n)) return nullptr;
    n = n ? n->GetRefObject(engine->GetViewId()) : nullptr;
    if (!n || n->GetKind() != PdfDirectObj::kInteger)
        throw V5R_EXCEPTION("PdfColorSpace_ICC::Init()");
    alternate_ = engine->CreatePdfColorSpace(DeviceSpaceOf(n->GetInteger()), false);
    return alternate_.get();
}

// The answer can change from 1 to, say, 4 once the profile arrives, so a count taken earlier may
// be out of date.
std::int32_t PdfColorSpace_ICC::GetComponentCount() {
    PdfColorSpace* alternate = Alternate();
    if (!alternate) return 1;
    PdfColorSpaceNesting nesting("PdfColorSpace_ICC::GetComponentCount()");
    return alternate->GetComponentCount();
}

PdfRGB PdfColorSpace_ICC::ToRGB(const std::uint8_t* components) {
    PdfColorSpace* alternate = Alternate();
    if (!alternate) return kWhite;
    PdfColorSpaceNesting nesting("PdfColorSpace_ICC::ToRGB()");
    return alternate->ToRGB(components);
}

PdfRGB PdfColorSpace_ICC::ColorToRGB(const PdfColor& color) {
    PdfColorSpace* alternate = Alternate();
    if (!alternate) return kWhite;
    PdfColorSpaceNesting nesting("PdfColorSpace_ICC::ColorToRGB()");
    return alternate->ColorToRGB(color);
}

PdfColor PdfColorSpace_ICC::RGBToColor(std::uint32_t rgb) {
    PdfColorSpace* alternate = Alternate();
    if (!alternate) return PdfColor{{255, 255, 255, 0, 0}};
    PdfColorSpaceNesting nesting("PdfColorSpace_ICC::RGBToColor()");
    return alternate->RGBToColor(rgb);
}

bool PdfColorSpace_ICC::IsRGBCompatible() {
    PdfColorSpace* alternate = Alternate();
    if (!alternate) return true;
    PdfColorSpaceNesting nesting("PdfColorSpace_ICC::IsRGBCompatible()");
    return alternate->IsRGBCompatible();
}
