/*
 * Chooses a tint from RGB with GreyOf alone, without consulting the tint transform or the
 * alternate space.
 */
#include "pdf/content/color/PdfColorSpace_Separation.h"

#include "pdf/content/color/PdfDeviceColorSpaces.h"

std::unique_ptr<PdfColorSpace> PdfColorSpace_Separation::Clone() {
    return CloneAs<PdfColorSpace_Separation>();
}

PdfColor PdfColorSpace_Separation::RGBToColor(std::uint32_t rgb) {
    PdfColor color;
    color[0] = PdfColorSpace_Gray::GreyOf(rgb);
    return color;
}
