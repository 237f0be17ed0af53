#pragma once
// The program's own decoding of the pictures in a book's files (covers, banners, logos, section
// images) and of the cover pictures it renders itself, for the windows: GIF through
// Kv::GifPicture, Windows bitmaps through KVF::DibImage, JPEG through libjpeg with its errors
// caught, told apart by their first bytes, whatever the file is called. The toolkit's own
// decoders never see a book's bytes: a damaged picture is refused here, never handed on.
//
// A picture of more than kMaxPixels pixels, or a file of more than kMaxFileBytes, is refused
// before its pixels are allocated; a JPEG's decoding is given up past a bound on its work (see
// JpegBounds::kMaxDecodePasses), which keeps the costliest picture's decode to a moment of the
// window's thread (bench_cover_picture measures it).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "book/sections/Picture.h"

namespace Kv {

class PictureDecoder {
public:
    static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 24;
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

    // The picture of the bytes; empty when they are no GIF, BMP or JPEG picture, or a damaged,
    // cut or larger one than the limit.
    static std::optional<Picture> Decode(const std::uint8_t* data, std::size_t size,
                                         std::int64_t maxPixels = kMaxPixels);
    // The picture of a file read through the program's streams (stored kinds decoded, an
    // address read as any file of a book is); empty when the file cannot be read or its bytes
    // are no picture.
    static std::optional<Picture> Read(const std::string& path);
};

}  // namespace Kv
