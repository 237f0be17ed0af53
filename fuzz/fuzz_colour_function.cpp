// Colour spaces and functions from arbitrary bytes: the input is read as a /ColorSpace
// resource dictionary; every entry is made into a colour space by name (so entries may refer
// to each other and to themselves) and converted, and every dictionary or stream entry is also
// read and evaluated as a function.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/engine/PdfFunction.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"

namespace {

void Convert(PdfColorSpace& space, const std::array<std::uint8_t, 32>& components) {
    space.GetComponentCount();
    space.IsRGBCompatible();
    space.ToRGB(components.data());
    PdfColor color;
    for (std::size_t i = 0; i < color.bytes.size(); ++i) color[i] = components[i];
    space.ColorToRGB(color);
    space.RGBToColor(PackRGB({components[0], components[1], components[2]}));
}

void Evaluate(PdfDirectObj* object, const std::array<std::uint8_t, 32>& components) {
    PdfFunction function;
    function.Init(nullptr, object);
    std::vector<double> inputs;
    for (std::uint8_t byte : components) inputs.push_back(byte / 255.0);
    std::vector<double> outputs;
    function.Execute(inputs, outputs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, 32> components{};
    for (std::size_t i = 0; i < components.size() && i < size; ++i)
        components[i] = data[size - 1 - i];
    std::unique_ptr<PdfDirectObj> resources;
    try {
        resources = std::make_unique<PdfDirectObj>(
            "<< /ColorSpace " + std::string(reinterpret_cast<const char*>(data), size) + " >>");
    } catch (const V5R_EXCEPTION&) {
        return 0;
    }
    PdfDirectObj* spaces = resources->Get("/ColorSpace");
    if (!spaces || spaces->GetKind() != PdfDirectObj::kDict) return 0;
    PdfEngine engine;
    engine.SetResources(resources.get());
    for (const auto& [name, value] : spaces->GetEntries()) {
        try {
            std::unique_ptr<PdfColorSpace> space = engine.CreatePdfColorSpace(name, false);
            if (space) Convert(*space, components);
        } catch (const V5R_EXCEPTION&) {
        }
        if (!value ||
            (value->GetKind() != PdfDirectObj::kDict && value->GetKind() != PdfDirectObj::kStream))
            continue;
        try {
            Evaluate(value.get(), components);
        } catch (const V5R_EXCEPTION&) {
        }
    }
    return 0;
}
