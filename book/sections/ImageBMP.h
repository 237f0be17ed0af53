#pragma once
// A Windows bitmap image of a book, shown in the banner strip through a small HTML page from
// a local copy, at its own size.

#include <memory>
#include <string>

#include "book/sections/Image.h"
#include "book/sections/LocalImageFiles.h"

namespace Kv {

class ImageBMP : public Image {
public:
    ImageBMP(std::string path, std::string text) : Image(std::move(path), std::move(text)) {}

    std::string GetDisplayFile() override;
    // A new local copy of the bitmap.
    std::string GetSourceFile() override;

protected:
    // Reads the size from the bitmap headers; a file that cannot be read, or whose headers
    // fail the checks of KVF::DibImage, leaves the size unread.
    void ReadSize() override;

private:
    LocalImageFiles files_;
};

}  // namespace Kv
