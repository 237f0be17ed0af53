#pragma once
// The calibrated spaces CalGray and CalRGB. There is no colour management: they convert exactly
// as DeviceGray and DeviceRGB and differ only in their family numbers.

#include "pdf/content/color/PdfDeviceColorSpaces.h"

class PdfColorSpace_CalGray : public PdfColorSpace_Gray {
public:
    std::unique_ptr<PdfColorSpace> Clone() override;
    std::int32_t GetFamily() override { return kCalGray; }
};

class PdfColorSpace_CalRGB : public PdfColorSpace_RGB {
public:
    std::unique_ptr<PdfColorSpace> Clone() override;
    std::int32_t GetFamily() override { return kCalRGB; }
};
