// Runs the CCITT fax decoder over arbitrary data. The first five bytes give the parameters:
// K (signed), flags (bit 0 EncodedByteAlign, bit 1 EndOfBlock, bit 2 BlackIs1), Columns
// (16-bit, big-endian) and Rows; the rest is the data.
#include <cstddef>
#include <cstdint>

#include "pdf/document/CCITTFaxDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const int k = static_cast<std::int8_t>(data[0]);
    const int flags = data[1];
    const int columns = data[2] << 8 | data[3];
    const int rows = data[4];
    CCITTFaxDecoder decoder;
    decoder.SetOutputLimit(std::size_t{1} << 18);
    decoder.Start(data + 5, size - 5, k, false, flags & 1, columns, rows, flags & 2, flags & 4);
    while (decoder.GetByte() >= 0) {
    }
    return 0;
}
