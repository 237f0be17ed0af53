#pragma once
// The DeviceN space: one byte per input of the tint transform, through the transform into the
// alternate space. The names array plays no part in the conversion or the component count.
//
// A PdfColor holds four component bytes, so a colour of a space with more components is
// converted from its four bytes and zeros; no byte beyond the colour is read.

#include "pdf/content/color/PdfTintColorSpace.h"

class PdfColorSpace_DeviceN : public PdfTintColorSpace {
public:
    // The tint transform's input count, else the alternate space's count, else 1.
    std::int32_t GetComponentCount() override;
    std::unique_ptr<PdfColorSpace> Clone() override;
    PdfRGB ToRGB(const std::uint8_t* components) override;
    PdfRGB ColorToRGB(const PdfColor& color) override;
    // Throws: there is no way back from RGB to colorants.
    PdfColor RGBToColor(std::uint32_t rgb) override;
    std::int32_t GetFamily() override { return kDeviceN; }
};
