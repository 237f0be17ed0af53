#pragma once
// Reading the elements of a colour-space array such as [/Indexed base hival lookup].

#include "pdf/document/PdfDirectObj.h"

// Element `index` of a definition array, unresolved; null when the definition is absent, not an
// array, or too short.
inline PdfDirectObj* PdfColorSpaceElement(PdfDirectObj* definition, int index) {
    if (!definition || definition->GetKind() != PdfDirectObj::kArray) return nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= definition->GetElementCount())
        return nullptr;
    return definition->GetElements()[static_cast<std::size_t>(index)].get();
}

// True while an element cannot be used yet: objects may still be loading and it is a reference
// to an object that has not arrived.
inline bool PdfIsStillArriving(bool mayBeLoading, PdfDirectObj* element) {
    return mayBeLoading && element && !element->IsRefObjectAvail();
}
