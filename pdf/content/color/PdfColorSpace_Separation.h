#pragma once
// The Separation space: one tint byte through the tint transform into the alternate space. The
// colorant name plays no part in the conversion.

#include "pdf/content/color/PdfTintColorSpace.h"

class PdfColorSpace_Separation : public PdfTintColorSpace {
public:
    std::int32_t GetComponentCount() override { return 1; }
    std::unique_ptr<PdfColorSpace> Clone() override;
    PdfRGB ToRGB(const std::uint8_t* components) override { return Convert(components, 1); }
    PdfRGB ColorToRGB(const PdfColor& color) override { return ToRGB(color.bytes.data()); }
    // The grey rule of DeviceGray, as a tint.
    PdfColor RGBToColor(std::uint32_t rgb) override;
    std::int32_t GetFamily() override { return kSeparation; }
};
