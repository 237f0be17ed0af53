#pragma once
// Pictures of one page of a document: a region of the page rendered by the off-screen image
// device at four times the asked zoom, reduced to its final size and written as a JPEG or GIF
// file, or handed over as its pixels.
//
// The picture is written beside its path first and moved over it only when it is complete, so
// a failed export leaves an earlier file at the path as it was. Everything runs on the
// caller's thread.

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "support/core/Rect.h"

class PdfColorSpace_Indexed;
class PdfDocument;

// A page's picture encoded for its file, or what stopped it: a failure found before the
// picture's work file is made (the page, its region or zoom), or one while it was drawn.
struct PdfPagePicture {
    std::vector<std::uint8_t> bytes;
    std::exception_ptr failure;
    bool failedEarly = false;
};

// A page's picture as pixels: width x height, rows from the top, three bytes (red, green, blue)
// a pixel.
struct PdfPagePixels {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgb;
};

class PdfPageImageExport {
public:
    // Makes these the picture exports that pages call (PdfPageExport::SetImageExports).
    static void Install();
    // Writes the region of page index (page units; an empty rectangle is the whole crop box, a
    // larger one is cut to it) as a JPEG of region size times zoom pixels, with the resolution
    // (dots per inch, -1 for none) and quality (1..100) given. Throws
    // "PdfDocument::ExportPageJpeg()" when nothing could be rendered or written, and passes on
    // the exceptions of the document and the interpreter.
    static void ExportPageJpeg(PdfDocument& document, const std::string& path, double zoom,
                               std::int32_t index, v5r::Rect region, std::int32_t resolution,
                               std::int32_t quality);
    // The two halves of ExportPageJpeg: the picture encoded (never throws: what stopped it is
    // in the answer), and the picture written to path, which throws what stopped it, and
    // "PdfDocument::ExportPageJpeg()" when the file cannot be written. A page's document may
    // be rendered on one thread while pictures of another document are saved on another.
    static PdfPagePicture EncodePageJpeg(PdfDocument& document, double zoom, std::int32_t index,
                                         v5r::Rect region, std::int32_t resolution,
                                         std::int32_t quality);
    static void SavePageJpeg(const PdfPagePicture& picture, const std::string& path);
    // The picture ExportPageJpeg encodes, as its pixels. Throws "PdfDocument::RenderPage()"
    // when nothing could be rendered, and passes on the exceptions of the document and the
    // interpreter.
    static PdfPagePixels RenderPage(PdfDocument& document, double zoom, std::int32_t index,
                                    v5r::Rect region);
    // The same picture as a GIF through the palette (made from the picture when none is
    // given), dithered or mapped to its nearest colours. Throws
    // "PdfDocument::ExportPageGif()" as the JPEG export does.
    static void ExportPageGif(PdfDocument& document, const std::string& path, double zoom,
                              std::int32_t index, v5r::Rect region, PdfColorSpace_Indexed* palette,
                              bool dither);
};
