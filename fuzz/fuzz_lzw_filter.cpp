// Runs the LZW decoder over arbitrary data. The first byte picks the layout (bit 0: GIF), the
// early-change value (bit 1) and, for GIF data, the minimum code size (8 less bits 2 to 4); the
// rest is the data.
#include <cstddef>
#include <cstdint>

#include "pdf/document/LZW_Filter.h"
#include "support/core/V5R_Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    LZW_Filter filter;
    filter.SetOutputLimit(std::size_t{1} << 22);
    if (data[0] & 1) {
        filter.StartGif(data + 1, size - 1, 8 - (data[0] >> 2 & 7));
    } else {
        filter.Start(data + 1, size - 1, LZW_Filter::Layout::Pdf, data[0] >> 1 & 1);
    }
    try {
        while (filter.ReadByte() >= 0) {
        }
    } catch (const V5R_EXCEPTION&) {
    }
    return 0;
}
