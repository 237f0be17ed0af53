/*
 * Turns a go-to link into a page index and a point on that page, which the bead tests and word
 * lookups then take as input. Nothing is kept between calls: where a page mapping is needed, a
 * local device is attached to the target page, asked and detached again before the answer is
 * returned.
 */
#include "export/LinkTarget.h"

#include <cmath>

#include "export/PdfDevice_Null.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageExport.h"
#include "pdf/devices/PdfDevice_Interactive.h"
#include "pdf/document/PdfBead.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfLink.h"

bool LinkTarget::PageIndex(PdfLink& link, PdfDocument& document, std::int32_t& index) {
    PdfDirectObj* destination = link.GetDestObject();
    if (!destination) return false;
    if (destination->GetKind() == PdfDirectObj::kInteger) {
        index = destination->GetInteger();
    } else if (destination->GetKind() == PdfDirectObj::kRef) {
        index = document.GetPageNumber(destination->GetRefNum());
    } else {
        return false;
    }
    // The index has already been written here, so after a false answer it may hold a value outside
    // the document.
    return index >= 0 && index < document.GetPageCount();
}

v5r::Point LinkTarget::Point(PdfLink& link, PdfPage& target, double zoom) {
    v5r::Rect destination = link.GetDestRect();
    const std::int32_t kind = link.GetDestKind();
    if (kind == PdfLink::kFit || kind == PdfLink::kFitV || kind == PdfLink::kFitB ||
        kind == PdfLink::kFitBV) {
        PdfDevice_Null device;
        device.AttachPage(&target);
        device.SetZoom(zoom);
        const v5r::Point corner = device.DeviceToPagePoint({0, 0});
        device.DetachPage();
        // Only the position is replaced; a destination that has a width still ends at its centre
        // below.
        destination.x = corner.x;
        destination.y = corner.y;
    }
    // Page y grows upward, so a corner at (0, 792) gives (10, 782), just inside the page.
    if (destination.width == 0) return {destination.x + 10, destination.y - 10};
    return destination.GetCenter();
}

bool LinkTarget::IsInArticleAt(PdfView& view, v5r::Point point) {
    PdfBead* bead = view.GetBeadAt(point);
    return bead && bead->IsArticle();
}

bool LinkTarget::IsDisplayAdAt(PdfView& view, v5r::Point point) {
    PdfBead* bead = view.GetBeadAt(point);
    return bead && bead->IsDisplayAd();
}

bool LinkTarget::IsSideMarked(PdfView& view) {
    return view.HasNoteByAuthor("LEFT") || view.HasNoteByAuthor("RIGHT");
}

v5r::Rect LinkTarget::WordRect(PdfPage& target, v5r::Point point, double zoom) {
    PdfDevice_Interactive device;
    device.AttachPage(&target);
    device.SetZoom(zoom);
    device.SetOrigin(0, 0);
    // The point is converted with the zoom and origin set above, so those calls must come first.
    device.SetCaretAt(device.PageToDevicePoint(point));
    v5r::Rect word;
    // A miss resets the rectangle, whatever the lookup left in it.
    if (!device.GetCaretWordRect(word)) word = v5r::Rect();
    device.DetachPage();
    return word;
}

v5r::Rect LinkTarget::WordShareOfWidth(PdfPage& target, v5r::Point point) {
    const v5r::Rect word = WordRect(target, point, 1);
    // Turning the page can make the width negative, hence the absolute value.
    const double width =
        std::fabs(target.GetRotationMatrix().TransformRect(target.GetPageRect()).width);
    if (word.IsEmpty() || width <= 0) return {};
    // On a page 612 wide, a word at x 153 and 61.2 wide becomes 25 and 10. The y and height are
    // divided by the width too, not by the page's height.
    const double scale = 100 / width;
    v5r::Rect share;
    share.Set(word.x * scale, word.y * scale, word.width * scale, word.height * scale);
    return share;
}

v5r::Rect LinkTarget::MirroredAd(const v5r::Rect& spread, const v5r::Rect& ad, bool rightPage) {
    const double spreadRight = spread.x + spread.width;
    const double adRight = ad.x + ad.width;
    v5r::Rect area;
    // With a spread from 0 to 1000, a right-page ad from 600 to 900 gives x 100 and width 800; a
    // left-page ad starting at 100 gives the same area.
    if (rightPage) {
        const double x = spreadRight - adRight;
        area.Set(x, ad.y, adRight - x, ad.height);
    } else {
        area.Set(ad.x, ad.y, spreadRight - 2 * ad.x, ad.height);
    }
    return area;
}

std::string LinkTarget::PageFileLabel(PdfDocument& document, std::int32_t target, bool spread) {
    return PdfPageExport::CleanFileName(document.GetPageLabelText(target, spread));
}
