/*
 * Makes a JPEG of one page: Render measures the page's crop box, derives the zoom from it and
 * encodes, and Save puts the result in a file. Write runs both in turn.
 */
#include "book/sections/PageJpeg.h"

#include <algorithm>
#include <cmath>

#include "pdf/content/page/PdfPageUse.h"
#include "pdf/devices/PdfPageImageExport.h"

namespace Kv {

double PageJpeg::Zoom(const v5r::Rect& visible) {
    const double width = std::trunc(visible.width);
    // A width of 1600 gives 1.5 and 1000 gives 1.2, while 500 would give 2.4 and is held at 2.
    if (width > 1200) return 2400 / width;
    return std::min(1200 / width, 2.0);
}

void PageJpeg::Write(PdfDocument& document, std::int32_t index, const std::string& path) {
    Save(Render(document, index), path);
}

PdfPagePicture PageJpeg::Render(PdfDocument& document, std::int32_t index) {
    v5r::Rect visible;
    try {
        PdfPageUse page(document, index);
        visible = page.get()->GetCropBox();
    } catch (...) {
        // The exception is stored in the picture, so it can be passed on to the thread that saves.
        PdfPagePicture picture;
        picture.failure = std::current_exception();
        picture.failedEarly = true;
        return picture;
    }
    return PdfPageImageExport::EncodePageJpeg(document, Zoom(visible), index, visible, kResolution,
                                              kQuality);
}

void PageJpeg::Save(const PdfPagePicture& picture, const std::string& path) {
    PdfPageImageExport::SavePageJpeg(picture, path);
}

}  // namespace Kv
