/*
 * Turns decoded four-byte pixels into toolkit images, which keep colour and alpha in separate
 * blocks. Load decodes a file and passes the picture to ToImage; a failed decode or unfitting
 * dimensions give an image that is not OK.
 */
#include "ui/controls/BookPicture.h"

#include <algorithm>

#include "book/sections/PictureDecoder.h"

namespace MFC_Controls {

namespace {

bool HasTransparency(const Kv::Picture& picture) {
    for (std::size_t at = 3; at < picture.rgba.size(); at += 4) {
        if (picture.rgba[at] != 255) return true;
    }
    return false;
}

}  // namespace

wxImage BookPicture::Load(const std::string& path) {
    const std::optional<Kv::Picture> picture = Kv::PictureDecoder::Read(path);
    return picture ? ToImage(*picture) : wxImage();
}

wxImage BookPicture::ToImage(const Kv::Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0) return wxImage();
    const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
    // The copy loops rely on this size: a picture of 2 by 3 pixels must bring exactly 24 bytes.
    if (picture.rgba.size() != pixels * 4) return wxImage();
    // The new image is not cleared, since the loop below overwrites every pixel.
    wxImage image(picture.width, picture.height, false);
    const std::uint8_t* from = picture.rgba.data();
    unsigned char* rgb = image.GetData();
    for (std::size_t i = 0; i < pixels; ++i) std::copy_n(from + 4 * i, 3, rgb + 3 * i);
    if (!HasTransparency(picture)) return image;
    image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    for (std::size_t i = 0; i < pixels; ++i) alpha[i] = from[4 * i + 3];
    return image;
}

}  // namespace MFC_Controls
