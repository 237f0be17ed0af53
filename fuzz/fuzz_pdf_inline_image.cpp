// Inline images of content streams over arbitrary bytes, decoded like any stream.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/bstreambuf.h"
#include "support/core/V5R_Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    bstreambuf buffer(bytes.data(), bytes.size());
    std::istream in(&buffer);
    try {
        PdfDirectObj image;
        image.ReadImage(in);
        image.GetStream();
    } catch (const V5R_EXCEPTION&) {
    }
    return 0;
}
