#pragma once
// The ICCBased space [/ICCBased profile]: there is no colour management, so the space acts as
// its alternate space, the profile's /Alternate or else the device space its /N names. The
// alternate is made on first use; until it can be (the profile still arriving) conversions give
// white and the space counts one component.

#include <memory>

#include "pdf/content/color/PdfColorSpace.h"

class PdfColorSpace_ICC : public PdfColorSpace {
public:
    std::int32_t GetComponentCount() override;
    void Init(PdfEngine* engine, PdfDirectObj* definition) override;
    std::unique_ptr<PdfColorSpace> Clone() override;
    PdfRGB ToRGB(const std::uint8_t* components) override;
    PdfRGB ColorToRGB(const PdfColor& color) override;
    PdfColor RGBToColor(std::uint32_t rgb) override;
    std::int32_t GetFamily() override { return kICC; }
    bool IsRGBCompatible() override;

private:
    // Makes the alternate space when there is none yet; throws "PdfColorSpace_ICC::Init()" for
    // a profile with neither /Alternate nor an /N of 1, 3 or 4.
    PdfColorSpace* Alternate();

    PdfDirectObj* profile_ = nullptr;
    std::unique_ptr<PdfColorSpace> alternate_;
};
