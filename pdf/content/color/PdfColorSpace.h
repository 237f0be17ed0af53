#pragma once
// Base of the colour-space kinds. A space turns component bytes (one per component, 0 to 255)
// and PdfColor values into 8-bit RGB and finds the colour of the space nearest to an RGB value.
// Spaces are made by PdfEngine::CreatePdfColorSpace and initialised with the engine and their
// definition object (an array such as [/Indexed base hival lookup], or none for a named
// space); neither is owned. Parts a kind needs beyond its definition (tables, alternate spaces,
// tint transforms) are built on first use and owned by the space.

#include <cstdint>
#include <memory>

#include "pdf/content/color/PdfColor.h"

class PdfDirectObj;
class PdfEngine;

class PdfColorSpace {
public:
    // Family numbers answered by GetFamily.
    enum Family : std::int32_t {
        kGray = 1,
        kCalGray = 2,
        kCMYK = 3,
        kRGB = 4,
        kCalRGB = 5,
        kIndexed = 6,
        kPattern = 7,
        kSeparation = 8,
        kICC = 9,
        kDeviceN = 10,
    };

    PdfColorSpace() = default;
    PdfColorSpace(const PdfColorSpace&) = delete;
    PdfColorSpace& operator=(const PdfColorSpace&) = delete;
    virtual ~PdfColorSpace() = default;

    virtual std::int32_t GetComponentCount() = 0;
    virtual void Init(PdfEngine* engine, PdfDirectObj* definition);
    // A new space of the same kind over the same engine and definition.
    virtual std::unique_ptr<PdfColorSpace> Clone() = 0;
    virtual PdfRGB ToRGB(const std::uint8_t* components) = 0;
    virtual PdfRGB ColorToRGB(const PdfColor& color) = 0;
    // rgb packs red in the low byte, then green, then blue.
    virtual PdfColor RGBToColor(std::uint32_t rgb) = 0;
    virtual std::int32_t GetFamily() { return 0; }
    // False when drawing the space means a conversion from CMYK.
    virtual bool IsRGBCompatible() = 0;

    PdfEngine* GetEngine() const { return engine_; }
    PdfDirectObj* GetDefinition() const { return definition_; }

protected:
    // What Clone gives for a kind: a new Space initialised with this space's engine and
    // definition.
    template <class Space>
    std::unique_ptr<PdfColorSpace> CloneAs() {
        auto copy = std::make_unique<Space>();
        copy->Init(engine_, definition_);
        return copy;
    }

private:
    PdfEngine* engine_ = nullptr;
    PdfDirectObj* definition_ = nullptr;
};
