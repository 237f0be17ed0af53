/*
 * Clones come from CloneAs, which initialises a new space with the same engine and definition.
 */
#include "pdf/content/color/PdfCalColorSpaces.h"

std::unique_ptr<PdfColorSpace> PdfColorSpace_CalGray::Clone() {
    return CloneAs<PdfColorSpace_CalGray>();
}

std::unique_ptr<PdfColorSpace> PdfColorSpace_CalRGB::Clone() {
    return CloneAs<PdfColorSpace_CalRGB>();
}
