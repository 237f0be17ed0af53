// ASCII85Decode over arbitrary bytes.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzStream.h"
#include "support/core/V5R_Exception.h"

// Decodes the input as a stream with this one filter; a V5R_EXCEPTION counts as a refusal, not a
// failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        FuzzStream("/Filter /ASCII85Decode", data, size).GetStream();
    } catch (const V5R_EXCEPTION&) {
    }
    return 0;
}
