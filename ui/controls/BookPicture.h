#pragma once
// A picture of a book's file (or one the program rendered from a book's page) as the toolkit's
// image, decoded by the program's own decoders (Kv::PictureDecoder): the toolkit's decoders
// never read a book's bytes.

#include <wx/image.h>

#include <string>

#include "book/sections/Picture.h"

namespace MFC_Controls {

class BookPicture {
public:
    // The file's picture; not OK when the file cannot be read or holds no picture the program
    // decodes. Transparent pixels come with an alpha channel.
    static wxImage Load(const std::string& path);
    static wxImage ToImage(const Kv::Picture& picture);
};

}  // namespace MFC_Controls
