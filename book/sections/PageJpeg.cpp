#include "book/sections/PageJpeg.h"

#include <algorithm>
#include <cmath>

#include "pdf/content/page/PdfPageUse.h"
#include "pdf/devices/PdfPageImageExport.h"

namespace Kv {

double PageJpeg::Zoom(const v5r::Rect& visible) {
    const double width = std::trunc(visible.width);
    if (width > 1200) return 2400 / width;
    return std::min(1200 / width, 2.0);
}

void PageJpeg::Write(PdfDocument& document, std::int32_t index, const std::string& path) {
    v5r::Rect visible;
    {
        PdfPageUse page(document, index);
        visible = page.get()->GetCropBox();
    }
    PdfPageImageExport::ExportPageJpeg(document, path, Zoom(visible), index, visible, kResolution,
                                       kQuality);
}

}  // namespace Kv
