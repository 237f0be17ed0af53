// Runs the baseline JPEG decoder over arbitrary data until it reports its end.
#include <cstddef>
#include <cstdint>

#include "pdf/document/JpegDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    JpegDecoder decoder;
    decoder.SetOutputLimit(std::size_t{1} << 22);
    decoder.Start(data, size);
    while (decoder.GetByte() >= 0) {
    }
    return 0;
}
