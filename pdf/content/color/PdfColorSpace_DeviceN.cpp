/*
 * Sizes a colour for the tint transform and passes its bytes to Convert, which both conversions
 * share. ToRGB takes the bytes as the caller laid them out, so the caller must supply
 * GetComponentCount() of them; ColorToRGB first copies a PdfColor into a wider zeroed buffer.
 */
#include "pdf/content/color/PdfColorSpace_DeviceN.h"

#include <algorithm>
#include <array>

#include "pdf/content/color/PdfColorSpaceNesting.h"
#include "support/core/V5R_Exception.h"

std::int32_t PdfColorSpace_DeviceN::GetComponentCount() {
    BuildParts();
    if (PdfFunction* function = GetTintTransform()) return std::max(function->GetInputCount(), 1);
    if (PdfColorSpace* alternate = GetAlternate()) {
        PdfColorSpaceNesting nesting("PdfColorSpace_DeviceN::GetComponentCount()");
        return alternate->GetComponentCount();
    }
    return 1;
}

std::unique_ptr<PdfColorSpace> PdfColorSpace_DeviceN::Clone() {
    return CloneAs<PdfColorSpace_DeviceN>();
}

PdfRGB PdfColorSpace_DeviceN::ToRGB(const std::uint8_t* components) {
    return Convert(components, static_cast<std::size_t>(GetComponentCount()));
}

PdfRGB PdfColorSpace_DeviceN::ColorToRGB(const PdfColor& color) {
    std::array<std::uint8_t, PdfFunction::kMaxArity> components{};
    std::copy_n(color.bytes.begin(), 4, components.begin());
    // Keeps the count within the buffer: a transform with six inputs reads the four colour bytes
    // and two zeros.
    const auto count = std::clamp<std::size_t>(static_cast<std::size_t>(GetComponentCount()), 1,
                                               components.size());
    return Convert(components.data(), count);
}

PdfColor PdfColorSpace_DeviceN::RGBToColor(std::uint32_t) {
    throw V5R_EXCEPTION("PdfColorSpace_DeviceN::RGBToColor()");
}
