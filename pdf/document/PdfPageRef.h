#pragma once
// Page references found in files (destinations, bead pages) checked before they are used as
// page indexes.

#include <cstdint>

class PdfDirectObj;

// The index of the page a reference names; -1 when the value is not a reference, names no page
// object, or its index lies outside the document.
std::int32_t PdfPageIndexOfRef(PdfDirectObj* value);
