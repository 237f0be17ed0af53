#pragma once
// A picture decoded from a book's file: its size and its pixels, rows from the top, four bytes
// a pixel (red, green, blue, and alpha: 0 transparent, 255 opaque).

#include <cstdint>
#include <vector>

namespace Kv {

struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

}  // namespace Kv
