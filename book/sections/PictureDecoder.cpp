/*
 * Turns the bytes of a GIF, bitmap or JPEG into RGBA pixels. Read collects a file's bytes up to
 * the size limit and gives them to Decode, which picks a decoder by the leading bytes. Bitmaps and
 * JPEGs are copied into a picture from EmptyPicture, while GifPicture makes its own. Refusals come
 * back as an empty optional.
 */
#include "book/sections/PictureDecoder.h"

#include <cstring>
#include <sstream>

#include "book/sections/DibImage.h"
#include "book/sections/GifPicture.h"
#include "pdf/document/JpegLibDecoder.h"
#include "support/streams/V5R_Fstream.h"

namespace Kv {

namespace {

// The length is compared first, so data shorter than the signature is never read past its end.
// strlen measures the signature, which therefore cannot contain a zero byte.
bool StartsWith(const std::uint8_t* data, std::size_t size, const char* signature) {
    const std::size_t length = std::strlen(signature);
    return size >= length && std::memcmp(data, signature, length) == 0;
}

bool IsBitmap(const std::uint8_t* data, std::size_t size) {
    return size >= 2 && (data[0] == 'B' || data[0] == 'b') && (data[1] == 'M' || data[1] == 'm');
}

Picture EmptyPicture(std::int32_t width, std::int32_t height) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    // Filling with 255 makes each pixel opaque; the decoders below write only the three colour
    // bytes and rely on this alpha. The factors are widened before multiplying, so the product is
    // not formed in 32 bits.
    picture.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4,
                        255);
    return picture;
}

std::optional<Picture> DecodeBitmap(const std::uint8_t* data, std::size_t size,
                                    std::int64_t maxPixels) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    KVF::DibImage bitmap;
    // The product is taken in 64 bits: 65536 by 65536 would not fit in 32.
    if (!bitmap.Load(in) || std::int64_t{bitmap.GetWidth()} * bitmap.GetHeight() > maxPixels) {
        return std::nullopt;
    }
    Picture picture = EmptyPicture(bitmap.GetWidth(), bitmap.GetHeight());
    std::uint8_t* pixel = picture.rgba.data();
    for (std::int32_t y = 0; y < picture.height; ++y) {
        for (std::int32_t x = 0; x < picture.width; ++x, pixel += 4) {
            const KVF::RgbColour colour = bitmap.ColourAt(x, y);
            pixel[0] = colour.red;
            pixel[1] = colour.green;
            pixel[2] = colour.blue;
        }
    }
    return picture;
}

// CMYK samples as red, green and blue; Adobe's programs store them inverted.
void FromCmyk(const std::uint8_t* cmyk, bool inverted, std::uint8_t* rgb) {
    // Both forms are brought to the light left over, 255 for no ink and 0 for full ink, and the
    // two are multiplied. Adding 127 rounds to the nearest: samples of 55 that are not inverted
    // give 200 and 200, and (40000 + 127) / 255 is 157.
    const int k = inverted ? cmyk[3] : 255 - cmyk[3];
    for (int i = 0; i < 3; ++i) {
        const int ink = inverted ? cmyk[i] : 255 - cmyk[i];
        rgb[i] = static_cast<std::uint8_t>((ink * k + 127) / 255);
    }
}

std::optional<Picture> DecodeJpeg(const std::uint8_t* data, std::size_t size,
                                  std::int64_t maxPixels) {
    const std::optional<JpegFrame> frame =
        DecodeJpegFrame(data, size, JpegBounds::ForPixels(maxPixels));
    if (!frame) return std::nullopt;
    // The loop below has a conversion for 1, 3 and 4 components only.
    if (frame->components != 1 && frame->components != 3 && frame->components != 4) {
        return std::nullopt;
    }
    Picture picture = EmptyPicture(frame->width, frame->height);
    const auto* sample = reinterpret_cast<const std::uint8_t*>(frame->samples.data());
    const std::size_t pixels = static_cast<std::size_t>(frame->width) * frame->height;
    std::uint8_t* pixel = picture.rgba.data();
    for (std::size_t i = 0; i < pixels; ++i, pixel += 4, sample += frame->components) {
        if (frame->components == 1) {
            // A grey sample is repeated as red, green and blue.
            std::memset(pixel, sample[0], 3);
        } else if (frame->components == 3) {
            std::memcpy(pixel, sample, 3);
        } else {
            FromCmyk(sample, frame->adobeInverted, pixel);
        }
    }
    return picture;
}

}  // namespace

std::optional<Picture> PictureDecoder::Decode(const std::uint8_t* data, std::size_t size,
                                              std::int64_t maxPixels) {
    if (!data) return std::nullopt;
    // These four bytes begin both GIF87a and GIF89a.
    if (StartsWith(data, size, "GIF8")) return GifPicture::Decode(data, size, maxPixels);
    if (StartsWith(data, size, "\xFF\xD8\xFF")) return DecodeJpeg(data, size, maxPixels);
    if (IsBitmap(data, size)) return DecodeBitmap(data, size, maxPixels);
    return std::nullopt;
}

std::optional<Picture> PictureDecoder::Read(const std::string& path) {
    V5R_Fstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open() || !in) return std::nullopt;
    std::string bytes;
    char piece[64 * 1024];
    // A short last piece makes read fail but leaves its length in gcount, so it is still appended;
    // the next round gets nothing and ends the loop.
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        bytes.append(piece, static_cast<std::size_t>(in.gcount()));
        // Checked after each piece, so at most one piece beyond the limit is held.
        if (bytes.size() > kMaxFileBytes) return std::nullopt;
    }
    // Tells a read error from the ordinary end of the file.
    if (in.bad()) return std::nullopt;
    return Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace Kv
