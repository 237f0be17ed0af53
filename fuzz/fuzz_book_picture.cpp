// The decoder of the pictures in a book's files (GIF, BMP, JPEG) over arbitrary bytes, with the
// pixel and work limits the program decodes them with.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "book/sections/PictureDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto picture = Kv::PictureDecoder::Decode(data, size);
    if (!picture) return 0;
    const std::size_t pixels = static_cast<std::size_t>(picture->width) * picture->height;
    if (picture->width <= 0 || picture->height <= 0 || picture->rgba.size() != pixels * 4) {
        std::abort();
    }
    return 0;
}
