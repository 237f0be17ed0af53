// Runs the CFF to Type 1 converter over arbitrary programs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pdf/devices/CffConverter.h"
#include "support/core/FontEncoding.h"
#include "support/core/V5R_Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static v5r::FontEncoding encoding;
    // The encoding outlives the call, so its mode is set again before each conversion, while the
    // output vector starts empty each time.
    encoding.SetMode(v5r::FontEncoding::kWinAnsi);
    std::vector<std::uint8_t> out;
    try {
        ConvertCffToType1(encoding, data, size, out, nullptr);
    } catch (const V5R_EXCEPTION&) {
    }
    return 0;
}
