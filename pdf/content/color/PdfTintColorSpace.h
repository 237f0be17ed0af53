#pragma once
// Common part of the Separation and DeviceN spaces, [/Separation name alternate tintTransform]
// and [/DeviceN names alternate tintTransform]: component bytes go through the tint transform
// (a PdfFunction) into the alternate space. Both are built on first use, and not while the
// objects they come from are still arriving; until then colours are white.

#include <memory>

#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/engine/PdfFunction.h"

class PdfTintColorSpace : public PdfColorSpace {
public:
    void Init(PdfEngine* engine, PdfDirectObj* definition) override;
    // The alternate space's answer; true while there is no alternate space.
    bool IsRGBCompatible() override;

protected:
    // Builds the alternate space and the tint transform when they are missing and can be built.
    void BuildParts();
    // The RGB of `count` component bytes, each an input of the tint transform.
    PdfRGB Convert(const std::uint8_t* components, std::size_t count);
    PdfColorSpace* GetAlternate() const { return alternate_.get(); }
    PdfFunction* GetTintTransform() const { return tintTransform_.get(); }

private:
    PdfDirectObj* alternateObject_ = nullptr;
    PdfDirectObj* tintObject_ = nullptr;
    std::unique_ptr<PdfColorSpace> alternate_;
    std::unique_ptr<PdfFunction> tintTransform_;
};
