/*
 * Converts between component bytes and RGB for the three device spaces, and holds the base class's
 * Init, which stores the engine and definition pointers for later use. Packed RGB values carry red
 * in the low byte. RGB maps one to one in both directions, grey folds three channels into one byte
 * through GreyOf, and CMYK converts towards RGB only.
 */
#include "pdf/content/color/PdfDeviceColorSpaces.h"

#include "support/core/V5R_Exception.h"

void PdfColorSpace::Init(PdfEngine* engine, PdfDirectObj* definition) {
    engine_ = engine;
    definition_ = definition;
}

std::unique_ptr<PdfColorSpace> PdfColorSpace_Gray::Clone() { return CloneAs<PdfColorSpace_Gray>(); }

PdfRGB PdfColorSpace_Gray::ToRGB(const std::uint8_t* components) {
    return {components[0], components[0], components[0]};
}

PdfRGB PdfColorSpace_Gray::ColorToRGB(const PdfColor& color) { return ToRGB(color.bytes.data()); }

std::uint8_t PdfColorSpace_Gray::GreyOf(std::uint32_t rgb) {
    const std::uint32_t r = rgb & 0xFF;
    const std::uint32_t g = (rgb >> 8) & 0xFF;
    const std::uint32_t b = (rgb >> 16) & 0xFF;
    if (r == g && g == b) return static_cast<std::uint8_t>(r);
    // 248 keeps the top five bits, so near-greys fall to one level: 200, 203 and 206 all reduce to
    // 200, which is the result.
    if ((r & 248) == (g & 248) && (g & 248) == (b & 248)) return static_cast<std::uint8_t>(r & 248);
    // The weights 5, 2 and 1 add up to 8, so the shift by 3 divides by their sum and the result
    // cannot pass 255: pure red gives 510 >> 3 = 63.
    return static_cast<std::uint8_t>((5 * g + 2 * r + b) >> 3);
}

PdfColor PdfColorSpace_Gray::RGBToColor(std::uint32_t rgb) {
    PdfColor color;
    color[0] = GreyOf(rgb);
    return color;
}

std::unique_ptr<PdfColorSpace> PdfColorSpace_RGB::Clone() { return CloneAs<PdfColorSpace_RGB>(); }

PdfRGB PdfColorSpace_RGB::ToRGB(const std::uint8_t* components) {
    return {components[0], components[1], components[2]};
}

PdfRGB PdfColorSpace_RGB::ColorToRGB(const PdfColor& color) { return ToRGB(color.bytes.data()); }

PdfColor PdfColorSpace_RGB::RGBToColor(std::uint32_t rgb) {
    const PdfRGB unpacked = UnpackRGB(rgb);
    PdfColor color;
    color[0] = unpacked.red;
    color[1] = unpacked.green;
    color[2] = unpacked.blue;
    return color;
}

std::unique_ptr<PdfColorSpace> PdfColorSpace_CMYK::Clone() { return CloneAs<PdfColorSpace_CMYK>(); }

PdfRGB PdfColorSpace_CMYK::ToRGB(const std::uint8_t* components) {
    const int c = components[0];
    const int m = components[1];
    const int y = components[2];
    const int k = components[3];
    // Ink and black add up and stop at full coverage: c = 100 with k = 50 leaves 105, while c =
    // 200 with k = 100 gives 0 instead of a negative value.
    const int red = c + k <= 255 ? 255 - c - k : 0;
    const int green0 = m + k <= 255 ? 255 - m - k : 0;
    const int blue0 = y + k <= 255 ? 255 - y - k : 0;
    const double r = red * 0.00392156862745098;
    // The red level r, from 0 to 1, corrects the other two channels: low red takes up to about 35%
    // off green, and high red lifts blue towards 255 by up to about 20% of the gap. With c = 255
    // and the rest 0, green drops from 255 to about 165 and blue stays 255.
    const double green = green0 - ((1 - r) * 0.35294117647058826) * green0;
    const double blue = (255 - blue0) * (r * 0.19607843137254902) + blue0;
    return {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
            static_cast<std::uint8_t>(blue)};
}

PdfRGB PdfColorSpace_CMYK::ColorToRGB(const PdfColor& color) { return ToRGB(color.bytes.data()); }

PdfColor PdfColorSpace_CMYK::RGBToColor(std::uint32_t) {
    throw V5R_EXCEPTION("PdfColorSpace_CMYK::RGBToColor");
}
