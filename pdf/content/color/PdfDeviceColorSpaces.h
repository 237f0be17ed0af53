#pragma once
// The device colour spaces: DeviceGray, DeviceRGB and DeviceCMYK. CMYK reaches RGB through a
// fixed approximation of the program's own; there is no colour management.

#include "pdf/content/color/PdfColorSpace.h"

class PdfColorSpace_Gray : public PdfColorSpace {
public:
    std::int32_t GetComponentCount() override { return 1; }
    std::unique_ptr<PdfColorSpace> Clone() override;
    PdfRGB ToRGB(const std::uint8_t* components) override;
    PdfRGB ColorToRGB(const PdfColor& color) override;
    PdfColor RGBToColor(std::uint32_t rgb) override;
    std::int32_t GetFamily() override { return kGray; }
    bool IsRGBCompatible() override { return true; }

    // The grey of an RGB value: the common value when red, green and blue are equal, their
    // common top five bits when those agree, else a weighted sum.
    static std::uint8_t GreyOf(std::uint32_t rgb);
};

class PdfColorSpace_RGB : public PdfColorSpace {
public:
    std::int32_t GetComponentCount() override { return 3; }
    std::unique_ptr<PdfColorSpace> Clone() override;
    PdfRGB ToRGB(const std::uint8_t* components) override;
    PdfRGB ColorToRGB(const PdfColor& color) override;
    PdfColor RGBToColor(std::uint32_t rgb) override;
    std::int32_t GetFamily() override { return kRGB; }
    bool IsRGBCompatible() override { return true; }
};

class PdfColorSpace_CMYK : public PdfColorSpace {
public:
    std::int32_t GetComponentCount() override { return 4; }
    std::unique_ptr<PdfColorSpace> Clone() override;
    PdfRGB ToRGB(const std::uint8_t* components) override;
    PdfRGB ColorToRGB(const PdfColor& color) override;
    // Throws: there is no way back from RGB to CMYK.
    PdfColor RGBToColor(std::uint32_t rgb) override;
    std::int32_t GetFamily() override { return kCMYK; }
    bool IsRGBCompatible() override { return false; }
};
