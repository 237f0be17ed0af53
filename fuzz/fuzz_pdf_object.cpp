// The lexer over arbitrary bytes: every value is read or refused, and streams are decoded.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/bstreambuf.h"
#include "support/core/V5R_Exception.h"

// Reads values one after another from a single stream until it is no longer good, 10000 have been
// read or a V5R_EXCEPTION ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    bstreambuf buffer(bytes.data(), bytes.size());
    std::istream in(&buffer);
    try {
        for (int i = 0; i < 10000 && in.good(); ++i) {
            PdfDirectObj value;
            value.Read(in);
            if (value.GetKind() == PdfDirectObj::kStream) value.GetStream();
            if (value.GetKind() == PdfDirectObj::kHexString) value.GetHexString();
            if (value.IsNumber()) value.GetInteger();
            // Copied after the calls above, so a stream is copied once GetStream has already run
            // on it.
            PdfDirectObj copy(value);
        }
    } catch (const V5R_EXCEPTION&) {
    }
    return 0;
}
