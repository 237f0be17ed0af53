/*
 * Supplies the copy of a Pattern space and refuses, by throwing, to choose a colour from RGB.
 */
#include "pdf/content/color/PdfColorSpace_Pattern.h"

#include "support/core/V5R_Exception.h"

std::unique_ptr<PdfColorSpace> PdfColorSpace_Pattern::Clone() {
    return CloneAs<PdfColorSpace_Pattern>();
}

PdfColor PdfColorSpace_Pattern::RGBToColor(std::uint32_t) {
    throw V5R_EXCEPTION("PdfColorSpace_Pattern::RGBToColor");
}
