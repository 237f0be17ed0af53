#pragma once
// The Pattern space: colours are names of patterns, painted by the pattern code; as a colour
// every value is light grey.

#include "pdf/content/color/PdfColorSpace.h"

class PdfColorSpace_Pattern : public PdfColorSpace {
public:
    static constexpr PdfRGB kGrey{192, 192, 192};

    std::int32_t GetComponentCount() override { return 0; }
    std::unique_ptr<PdfColorSpace> Clone() override;
    PdfRGB ToRGB(const std::uint8_t*) override { return kGrey; }
    PdfRGB ColorToRGB(const PdfColor&) override { return kGrey; }
    // Throws: a pattern cannot be chosen by colour.
    PdfColor RGBToColor(std::uint32_t rgb) override;
    std::int32_t GetFamily() override { return kPattern; }
    bool IsRGBCompatible() override { return true; }
};
