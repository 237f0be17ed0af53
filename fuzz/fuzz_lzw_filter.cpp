// Runs the LZW decoder over arbitrary data. The first byte picks the layout (bit 0: GIF) and
// the early-change value (bit 1); the rest is the data.
#include <cstddef>
#include <cstdint>

#include "pdf/document/LZW_Filter.h"
#include "support/core/V5R_Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto layout = data[0] & 1 ? LZW_Filter::Layout::Gif : LZW_Filter::Layout::Pdf;
    LZW_Filter filter;
    filter.SetOutputLimit(std::size_t{1} << 22);
    filter.Start(data + 1, size - 1, layout, data[0] >> 1 & 1);
    try {
        while (filter.ReadByte() >= 0) {
        }
    } catch (const V5R_EXCEPTION&) {
    }
    return 0;
}
