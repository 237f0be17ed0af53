// How the engine makes colour spaces from names and objects of the page's resources.
#include <string>

#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/color/PdfColorSpaceTable.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"

namespace {

// Turns a colour space name or object into an initialised PdfColorSpace. The object overload
// resolves a reference, sends an array to CreateFromTable under its first element, and sends a
// name to the name overload when colorSpaces_ is set. That overload searches colorSpaces_ before
// falling back on the table, trying /DefaultRGB ahead of /DeviceRGB if substitution is asked for.
// While the document loads, an object that has not arrived leads to RaiseRetry() and a null
// result, so callers must expect null.
std::string_view SubstituteName(std::string_view name) {
    if (name == "/DeviceGray") return "/DefaultGray";
    if (name == "/DeviceRGB") return "/DefaultRGB";
    if (name == "/DeviceCMYK") return "/DefaultCMYK";
    return name;
}

}  // namespace

bool PdfEngine::IsStillLoading(PdfDirectObj* object) {
    return IsLoading() && object->GetKind() == PdfDirectObj::kRef && !object->IsRefObjectAvail();
}

PdfDirectObj* PdfEngine::ResolveResource(PdfDirectObj* entry) {
    return entry ? entry->GetRefObject(viewId_) : nullptr;
}

std::unique_ptr<PdfColorSpace> PdfEngine::CreatePdfColorSpace(PdfDirectObj* object, bool substitute) {
    if (!object) throw V5R_EXCEPTION("PdfEngine::CreatePdfColorSpace()");
    if (IsStillLoading(object)) {
        RaiseRetry();
        return nullptr;
    }
    object = object->GetRefObject(viewId_);
    if (!object) throw V5R_EXCEPTION("PdfEngine::CreatePdfColorSpace()");
    // An empty array falls through to the kind test below and throws.
    if (object->GetKind() == PdfDirectObj::kArray && object->GetElementCount() > 0) {
        return CreateFromTable((*object)[0].GetText(), object);
    }
    if (object->GetKind() != PdfDirectObj::kName) throw V5R_EXCEPTION("PdfEngine::CreatePdfColorSpace()");
    if (colorSpaces_) return CreatePdfColorSpace(object->GetText(), substitute);
    return CreateFromTable(object->GetText(), nullptr);
}

std::unique_ptr<PdfColorSpace> PdfEngine::CreatePdfColorSpace(std::string_view name, bool substitute) {
    if (!colorSpaces_) return CreateFromTable(name, nullptr);
    PdfDirectObj* entry = colorSpaces_->Get(substitute ? SubstituteName(name) : name);
    // Without a /Default entry, the page may still define the plain name itself.
    if (!entry && substitute) entry = colorSpaces_->Get(name);
    if (!entry) return CreateFromTable(name, nullptr);
    if (IsStillLoading(entry)) {
        RaiseRetry();
        return nullptr;
    }
    PdfDirectObj* resolved = ResolveResource(entry);
    if (!resolved) return CreateFromTable(name, nullptr);
    // A name found here goes to the table without another lookup, so an entry that names itself
    // cannot loop.
    if (resolved->GetKind() == PdfDirectObj::kName) return CreateFromTable(resolved->GetText(), nullptr);
    if (resolved->GetKind() == PdfDirectObj::kArray && resolved->GetElementCount() > 0) {
        return CreateFromTable((*resolved)[0].GetText(), resolved);
    }
    return CreateFromTable(name, nullptr);
}

std::unique_ptr<PdfColorSpace> PdfEngine::CreateFromTable(std::string_view name, PdfDirectObj* definition) {
    std::unique_ptr<PdfColorSpace> space = MakeColorSpaceOfName(name);
    if (!space) {
        Warn("PdfEngine::CreatePdfColorSpace() - Unsupported colorspace = " + std::string(name));
        space = MakeColorSpaceOfName("/DeviceRGB");
        space->Init(this, nullptr);
        return space;
    }
    // Init() runs only when no direct element of the array is a reference still to arrive;
    // references nested deeper are not looked at here.
    if (definition && IsLoading()) {
        for (std::size_t i = 0; i < definition->GetElementCount(); ++i) {
            if (!IsStillLoading(&(*definition)[static_cast<int>(i)])) continue;
            RaiseRetry();
            return nullptr;
        }
    }
    space->Init(this, definition);
    return space;
}
