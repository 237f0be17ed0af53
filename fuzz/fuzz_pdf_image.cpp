// Image dictionaries with arbitrary sample data through PdfImage: the input is a dictionary, a
// line "ID", the decoded samples, and the last six bytes choose a placement matrix. Every
// failure must be the system's exception; nothing may be read past the samples or allocated
// beyond the caps.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/content/engine/PdfDevice.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/NullDevice.h"

namespace {

// A matrix entry from one byte: scales from -32 to 32 in steps, with zero and small values.
double Entry(std::uint8_t byte) { return (static_cast<int>(byte) - 128) / 4.0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find("\nID\n");
    if (split == std::string::npos || input.size() < split + 4 + 6) return 0;
    const std::string dictionary = input.substr(0, split);
    const std::string samples = input.substr(split + 4, input.size() - split - 4 - 6);
    const auto* matrix = reinterpret_cast<const std::uint8_t*>(input.data() + input.size() - 6);
    varolis::testing::NullDevice device;
    device.SetWarnings(1);
    try {
        PdfDirectObj object(dictionary);
        if (object.GetKind() != PdfDirectObj::kDict) return 0;
        PdfImage image;
        image.Init(&device, &object, samples);
        image.Transform(1, 1,
                        PdfMatrix(Entry(matrix[0]), Entry(matrix[1]), Entry(matrix[2]),
                                  Entry(matrix[3]), Entry(matrix[4]), Entry(matrix[5])));
        image.ReleaseRGB();
        image.MakeRGB(std::max(1, image.GetWidth() / 3), -std::max(1, image.GetHeight() / 2));
    } catch (const V5R_EXCEPTION&) {
    }
    return 0;
}
