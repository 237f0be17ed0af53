#pragma once
// Colour values of the interpreter. A PdfColor holds up to four component bytes in the order of
// its colour space's components (grey; red, green, blue; cyan, magenta, yellow, black; an index;
// a tint) and a fifth byte carried along unchanged. Every colour space turns colours into a
// PdfRGB, and all drawing is 8-bit RGB.

#include <array>
#include <cstdint>

struct PdfColor {
    std::array<std::uint8_t, 5> bytes{};

    std::uint8_t& operator[](std::size_t index) { return bytes[index]; }
    std::uint8_t operator[](std::size_t index) const { return bytes[index]; }
    bool operator==(const PdfColor&) const = default;
};

struct PdfRGB {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const PdfRGB&) const = default;
};

// A colour reference as the windowing layer packs it: red in the low byte, then green, then
// blue; the top byte is ignored.
inline std::uint32_t PackRGB(PdfRGB rgb) {
    return rgb.red | (std::uint32_t{rgb.green} << 8) | (std::uint32_t{rgb.blue} << 16);
}
inline PdfRGB UnpackRGB(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16)};
}
