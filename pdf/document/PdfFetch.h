#pragma once
// The one road by which the page model reaches objects of a document's table: links,
// destinations, article threads, beads, notes and page labels resolve every value through these
// helpers, so a change in how the table hands out objects is one edit here.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdf/document/PdfDirectObj.h"

// The value itself, or the object a reference names loaded for the view; null for none.
inline PdfDirectObj* PdfFetch(PdfDirectObj* value, std::int32_t viewId) {
    return value ? value->GetRefObject(viewId) : nullptr;
}

// A dictionary entry resolved for the view; null when the dictionary or the entry is absent.
inline PdfDirectObj* PdfFetchKey(PdfDirectObj* dictionary, std::string_view key,
                                 std::int32_t viewId) {
    if (!dictionary) return nullptr;
    const auto kind = dictionary->GetKind();
    if (kind != PdfDirectObj::kDict && kind != PdfDirectObj::kStream) return nullptr;
    return PdfFetch(dictionary->Get(key), viewId);
}

// True when the value is not a reference or its object is already loaded.
inline bool PdfIsFetched(PdfDirectObj* value) { return !value || value->IsRefObjectAvail(); }

// The first `count` elements of an array as numbers, the array and each element given directly
// or by reference; false unless there are that many numbers.
inline bool PdfFetchNumbers(PdfDirectObj* array, std::int32_t viewId, double* out,
                            std::size_t count) {
    PdfDirectObj* resolved = PdfFetch(array, viewId);
    if (!resolved || resolved->GetKind() != PdfDirectObj::kArray ||
        resolved->GetElementCount() < count) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        PdfDirectObj* element = PdfFetch(resolved->GetElements()[i].get(), viewId);
        if (!element || !element->IsNumber()) return false;
        out[i] = element->GetReal();
    }
    return true;
}
