/*
 * Converts tint components to RGB in two steps, first through the tint transform and then through
 * the alternate space. Init only records the definition's elements and drops parts built earlier;
 * Convert and IsRGBCompatible start with BuildParts, which fills in whatever is still missing. The
 * two parts are built independently, so one may be ready while the other waits, and Convert needs
 * both.
 */
#include "pdf/content/color/PdfTintColorSpace.h"

#include <vector>

#include "pdf/content/color/PdfColorSpaceElement.h"
#include "pdf/content/color/PdfColorSpaceNesting.h"
#include "pdf/content/engine/PdfEngine.h"

namespace {

constexpr PdfRGB kWhite{255, 255, 255};

// An output of the tint transform as a component byte: value × 255 truncated, kept within 0 to
// 255 (outputs of a function without /Range may lie anywhere).
std::uint8_t ToByte(double value) {
    const double scaled = value * 255;
    // The negated test also catches NaN, for which every ordering comparison is false, so it gives
    // 0 and never reaches the cast. An output of 0.5 scales to 127.5 and gives 127.
    if (!(scaled > 0)) return 0;
    return scaled >= 255 ? 255 : static_cast<std::uint8_t>(scaled);
}

}  // namespace

void PdfTintColorSpace::Init(PdfEngine* engine, PdfDirectObj* definition) {
    PdfColorSpace::Init(engine, definition);
    alternateObject_ = PdfColorSpaceElement(definition, 2);
    tintObject_ = PdfColorSpaceElement(definition, 3);
    alternate_.reset();
    tintTransform_.reset();
}

void PdfTintColorSpace::BuildParts() {
    PdfEngine* engine = GetEngine();
    if (!engine) return;
    const bool loading = engine->IsLoading();
    if (!alternate_ && alternateObject_ && !PdfIsStillArriving(loading, alternateObject_)) {
        alternate_ = engine->CreatePdfColorSpace(alternateObject_, true);
    }
    if (!tintTransform_ && tintObject_ && !PdfIsStillArriving(loading, tintObject_)) {
        auto function = std::make_unique<PdfFunction>();
        // The function is kept only when its Init succeeds; otherwise tintTransform_ stays null
        // and the next call tries again.
        if (function->Init(engine->GetDevice(), tintObject_, engine->GetViewId(), loading)) {
            tintTransform_ = std::move(function);
        }
    }
}

PdfRGB PdfTintColorSpace::Convert(const std::uint8_t* components, std::size_t count) {
    BuildParts();
    if (!tintTransform_ || !alternate_) return kWhite;
    PdfColor color;
    if (tintTransform_->IsPassThrough()) {
        // The byte goes over as it is, which avoids the rounding of a trip through doubles.
        color[0] = components[0];
    } else {
        std::vector<double> inputs;
        // The factor is 1/255, so bytes 0 to 255 become inputs from 0 to 1: byte 51 gives 0.2.
        for (std::size_t i = 0; i < count; ++i)
            inputs.push_back(components[i] * 0.00392156862745098);
        std::vector<double> outputs;
        tintTransform_->Execute(inputs, outputs);
        for (std::size_t i = 0; i < outputs.size() && i < 4; ++i) color[i] = ToByte(outputs[i]);
    }
    PdfColorSpaceNesting nesting("PdfTintColorSpace::Convert()");
    return alternate_->ColorToRGB(color);
}

bool PdfTintColorSpace::IsRGBCompatible() {
    BuildParts();
    if (!alternate_) return true;
    PdfColorSpaceNesting nesting("PdfTintColorSpace::IsRGBCompatible()");
    return alternate_->IsRGBCompatible();
}
