// The bitmap reader on arbitrary bytes: the headers are measured as the banner images measure
// them, the bitmap is loaded, read pixel by pixel and tinted.
#include <cstddef>
#include <cstdint>

#include "book/sections/DibImage.h"
#include "book/sections/ImageBMP.h"
#include "fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = varolis::fuzz::WriteInput(data, size);
    Kv::ImageBMP banner(path, "fuzz");
    banner.GetWidth();
    KVF::DibImage image;
    if (!image.Load(path)) return 0;
    for (std::int32_t y = 0; y < image.GetHeight() && y < 64; ++y) {
        for (std::int32_t x = 0; x < image.GetWidth() && x < 64; ++x) image.ColourAt(x, y);
    }
    image.Tint({255, 255, 255}, {0, 0, 255});
    image.ColourAt(image.GetWidth() - 1, image.GetHeight() - 1);
    return 0;
}
