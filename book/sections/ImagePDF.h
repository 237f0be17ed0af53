#pragma once
// A cover of a book given as a one-page PDF file: measured by its first page and exported as a
// PDF file of that page or as a picture of it, or drawn as a picture of a size asked.

#include <string>

#include "book/sections/Image.h"

namespace Kv {

class ImagePDF : public Image {
public:
    ImagePDF(std::string path, std::string text)
        : Image(std::move(path), std::move(text), kPdfCover) {}

    // Saves the first page as a PDF file; ".pdf" is appended unless the path ends in it (any
    // case). Throws V5R_EXCEPTION when the cover cannot be opened or the file not written.
    void ExportAsPdf(const std::string& path) override;
    // Renders the first page as a JPEG file; ".jpg" is appended unless the path ends in it (any
    // case). Throws V5R_EXCEPTION when the cover cannot be opened or the picture not written.
    void ExportAsJpeg(const std::string& path) override;
    // Renders the first page to fit within width x height pixels, as the JPEG export renders
    // it but without its file. Throws V5R_EXCEPTION when the cover cannot be opened, or gives
    // no picture at that size, and passes on the exceptions of the document and the
    // interpreter.
    std::optional<Picture> RenderPicture(std::int32_t width, std::int32_t height) override;

protected:
    // The visible rectangle of the first page, truncated; a cover that cannot be opened leaves
    // the size unread.
    void ReadSize() override;
};

}  // namespace Kv
