/*
 * Prints one strip of a page inside a black frame. The sheet's pixels are mapped one to one,
 * PrintLayout::PlaceStrip works out box, margin and scale into placement_, and the frame and page
 * are drawn from those. When it finds no placement, nothing is drawn and the result is false.
 */
#include "ui/controls/page/KioskStripPrintout.h"

#include "platform/gdi/DeviceContext.h"

namespace MFC_Controls {

KioskStripPrintout::KioskStripPrintout(PdfPage& page, const v5r::Rect& word, double scale, double pageHeight)
    : PdfPrintout(wxS("Kiosk Strip"), page), word_(word), scale_(scale), pageHeight_(pageHeight) {}

bool KioskStripPrintout::PrintSheet(gdi::DeviceContext& dc, std::int32_t dotsPerInch, std::int32_t sheetWidth,
                                    std::int32_t sheetHeight) {
    // The strip spans the print device's rectangle, which on a printer is the viewport.
    dc.SetMapMode(gdi::kMmAnisotropic);
    dc.SetWindowExtEx(sheetWidth, sheetHeight);
    dc.SetViewportExtEx(sheetWidth, sheetHeight);
    if (!PrintLayout::PlaceStrip(word_, scale_, pageHeight_, dc.GetViewportExt().cx, dotsPerInch, placement_))
        return false;
    const PrintBox& box = placement_.box;
    const PrintBox outer = box.Grown(placement_.margin);
    // The top and bottom bands span the outer width, the side bands only the box's height, so no
    // two overlap.
    FillBlack(dc, {outer.left, outer.top, outer.right, box.top});
    FillBlack(dc, {outer.left, box.bottom, outer.right, outer.bottom});
    FillBlack(dc, {outer.left, box.top, box.left, box.bottom});
    FillBlack(dc, {box.right, box.top, outer.right, box.bottom});
    const StripPlacement& p = placement_;
    // The offsets are the strip's corner in printer pixels, negated: at scale 2 a strip at x 50
    // gives -100.
    RenderPage(dc, p.scale, -p.scale * p.strip.x, -p.scale * p.strip.y, box);
    return true;
}

}  // namespace MFC_Controls
