/*
 * Serves each request by opening the cover file anew as a PdfDocument that lives only for that
 * call, so no document is held between calls. A cover that cannot be opened is treated in two
 * ways: measuring gives up quietly and can be repeated, while the exports and the drawing throw.
 */
#include "book/sections/ImagePDF.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

#include "book/sections/PageJpeg.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/devices/PdfPageImageExport.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/Ascii.h"
#include "support/core/Paths.h"
#include "support/core/V5R_Exception.h"

namespace Kv {

namespace {

constexpr std::int16_t kPageRingSize = 1;

// The ending is compared without regard to ASCII case: "Cover.PDF" stays as it is, "cover" becomes
// "cover.pdf".
std::string WithExtension(const std::string& path, const std::string& extension) {
    const std::string ending = v5r::AsciiUpperCopy(extension);
    if (v5r::AsciiUpperCopy(path).ends_with(ending)) return path;
    return path + extension;
}

std::int32_t Truncated(double value) {
    // Both tests are negated so that a NaN ends as 0 here, and the conversion below sees only
    // values that fit: 612.9 gives 612.
    if (!(value > 0)) return 0;
    if (!(value < 2147483647.0)) return 2147483647;
    return static_cast<std::int32_t>(std::trunc(value));
}

}  // namespace

void ImagePDF::ReadSize() {
    PdfDocument cover;
    // The page count is asked only after a successful Init, and page 0 is touched only when there
    // is one.
    if (!cover.Init(GetFileName(), false, kPageRingSize) || cover.GetPageCount() < 1) {
        ForgetSize();
        return;
    }
    const v5r::Rect visible = cover.GetPage(0)->GetPageRect();
    SetPixelSize(Truncated(visible.width), Truncated(visible.height));
}

void ImagePDF::ExportAsPdf(const std::string& path) {
    PdfDocument cover;
    if (!cover.Init(GetFileName(), false, kPageRingSize)) {
        throw V5R_EXCEPTION("Kv::ImagePDF::ExportAsPdf(). Could not open: " + GetFileName());
    }
    std::unique_ptr<PdfDocument> page = cover.ExtractPage(0);
    page->SaveAs(WithExtension(path, ".pdf"), false);
}

void ImagePDF::ExportAsJpeg(const std::string& path) {
    PdfDocument cover;
    if (!cover.Init(GetFileName(), false, kPageRingSize) || cover.GetPageCount() < 1) {
        throw V5R_EXCEPTION("Kv::ImagePDF::ExportAsJpeg(). Could not open: " + GetFileName());
    }
    PageJpeg::Write(cover, 0, WithExtension(path, ".jpg"));
}

std::optional<Picture> ImagePDF::RenderPicture(std::int32_t width, std::int32_t height) {
    PdfDocument cover;
    if (!cover.Init(GetFileName(), false, kPageRingSize) || cover.GetPageCount() < 1) {
        throw V5R_EXCEPTION("Kv::ImagePDF::RenderPicture(). Could not open: " + GetFileName());
    }
    // The temporary PdfPageUse ends with this statement, so only a copy of the box is kept.
    const v5r::Rect visible = PdfPageUse(cover, 0).get()->GetCropBox();
    // The smaller ratio makes both sides fit: a page of 612 x 792 in 300 x 300 gets 300 / 792,
    // about 0.379, and comes out about 232 wide.
    const double zoom = std::min(width / visible.width, height / visible.height);
    const PdfPagePixels pixels = PdfPageImageExport::RenderPage(cover, zoom, 0, visible);
    Picture picture;
    picture.width = pixels.width;
    picture.height = pixels.height;
    // Three bytes a pixel become four. Filling with 255 first makes every pixel opaque, as the
    // loop below copies only the colours.
    picture.rgba.assign(pixels.rgb.size() / 3 * 4, 255);
    for (std::size_t from = 0, to = 0; from < pixels.rgb.size(); from += 3, to += 4) {
        std::copy_n(pixels.rgb.data() + from, 3, picture.rgba.data() + to);
    }
    return picture;
}

}  // namespace Kv
