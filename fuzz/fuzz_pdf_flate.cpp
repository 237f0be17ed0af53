// FlateDecode followed by a predictor whose parameters come from the first input bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzStream.h"
#include "support/core/V5R_Exception.h"

// Builds decode parameters from four bytes and inflates the rest with them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    // Bytes 17, 6, 3, 10 give predictor 1, 1 colour, 8 bits and 30 columns; zero colours or
    // columns can come out too.
    std::string parms = "/DecodeParms << /Predictor " + std::to_string(data[0] % 16) + " /Colors " +
                        std::to_string(data[1] % 5) + " /BitsPerComponent " +
                        std::to_string(1 << (data[2] % 5)) + " /Columns " +
                        std::to_string(data[3] * 3) + " >>";
    try {
        FuzzStream("/Filter /FlateDecode " + parms, data + 4, size - 4).GetStream();
    } catch (const V5R_EXCEPTION&) {
    }
    return 0;
}
