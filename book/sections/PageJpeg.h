#pragma once
// A page of a document saved as a picture the way a user keeps it: the page's visible
// rectangle about 1200 pixels wide (at most twice its size in page units), a page wider than
// 1200 units 2400 pixels wide, recorded at 150 dots per inch with quality 75.

#include <cstdint>
#include <string>

#include "pdf/devices/PdfPageImageExport.h"
#include "support/core/Rect.h"

class PdfDocument;

namespace Kv {

class PageJpeg {
public:
    static constexpr std::int32_t kResolution = 150;
    static constexpr std::int32_t kQuality = 75;

    // The zoom for a visible rectangle, by its width truncated to whole units.
    static double Zoom(const v5r::Rect& visible);
    // Writes page index to path (used as it is), replacing a file there only by a complete
    // new one. Throws "PdfDocument::ExportPageJpeg()" when nothing could be rendered or
    // written, and the exceptions of the document and the interpreter.
    static void Write(PdfDocument& document, std::int32_t index, const std::string& path);
    // Write in two steps: the picture of the page, encoded (never throws: a failure travels in
    // the answer), and its file, which throws as Write does. The picture may be made on another
    // thread, from another copy of the document, than the one that saves it.
    static PdfPagePicture Render(PdfDocument& document, std::int32_t index);
    static void Save(const PdfPagePicture& picture, const std::string& path);
};

}  // namespace Kv
