// Encodes arbitrary bytes as GIF image data and checks that the decoder gives them back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pdf/document/GifLzwEncoder.h"
#include "pdf/document/LZW_Filter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::vector<std::uint8_t> out;
    GifLzwEncoder encoder;
    encoder.Begin(out);
    for (std::size_t i = 0; i < size; ++i) encoder.Put(data[i]);
    if (encoder.End() != out.size() || out[0] != 8) std::abort();

    LZW_Filter filter;
    filter.Start(out.data() + 1, out.size() - 1, LZW_Filter::Layout::Gif);
    for (std::size_t i = 0; i < size; ++i) {
        if (filter.ReadByte() != data[i]) std::abort();
    }
    if (filter.ReadByte() != -1) std::abort();
    return 0;
}
