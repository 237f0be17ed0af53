/*
 * Forwards interpreter warnings to the device and takes over a page's resource dictionaries.
 * Warnings are dropped outside a render, when there is no device.
 */
#include "pdf/content/PdfEngine.h"

#include "pdf/content/PdfDevice.h"
#include "pdf/document/PdfDirectObj.h"

PdfEngine::PdfEngine() = default;

PdfEngine::~PdfEngine() = default;

void PdfEngine::Warn(const char* text) const {
    if (device_ && device_->GetWarnings()) device_->LogMessage(text);
}

void PdfEngine::SetResources(PdfDirectObj* resources) {
    if (!resources) return;
    struct Slot {
        const char* key;
        PdfDirectObj*& target;
    };
    // Each target is a reference to an engine member, so the assignment in the loop sets the
    // member itself.
    const Slot slots[] = {{"/ColorSpace", colorSpaces_}, {"/XObject", xObjects_},
                          {"/ExtGState", extGStates_},   {"/Font", fonts_},
                          {"/Shading", shadings_},       {"/Pattern", patterns_}};
    for (const Slot& slot : slots) {
        PdfDirectObj* entry = resources->Get(slot.key);
        if (entry) slot.target = ResolveResource(entry);
    }
}
