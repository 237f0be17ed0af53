/*
 * Prints one page in a frame on a sheet. PrintSheet first works out the placement, then sets a
 * mapping from placement units to the whole sheet, and draws frame and page in those units. When
 * no placement is found it returns false before touching the device context.
 */
#include "ui/controls/page/PagePrintout.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Pen.h"

namespace MFC_Controls {

PagePrintout::PagePrintout(PdfPage& page, double width, double height)
    : PdfPrintout(wxS("Directory Page"), page), width_(width), height_(height) {}

bool PagePrintout::PrintSheet(gdi::DeviceContext& dc, std::int32_t dotsPerInch, std::int32_t sheetWidth,
                              std::int32_t sheetHeight) {
    if (!PrintLayout::PlacePage(width_, height_, sheetWidth, sheetHeight, dotsPerInch, placement_)) return false;
    // Comes before the extents, because GDI ignores them in its fixed mapping modes.
    dc.SetMapMode(gdi::kMmAnisotropic);
    dc.SetWindowExtEx(placement_.windowWidth, placement_.windowHeight);
    dc.SetViewportExtEx(sheetWidth, sheetHeight);
    DrawFrame(dc);
    RenderPage(dc, placement_.scale, placement_.originX, placement_.originY, placement_.clip);
    return true;
}

void PagePrintout::DrawFrame(gdi::DeviceContext& dc) const {
    const std::unique_ptr<gdi::Pen> pen = gdi::Pen::Create(
        gdi::kPsGeometric | gdi::kPsSolid, static_cast<std::uint32_t>(placement_.margin), {gdi::kBsSolid, 0});
    // Without a pen only the frame is left out; the page is still rendered.
    if (!pen) return;
    const std::int32_t saved = dc.SaveDC();
    dc.SelectPen(pen.get());
    const PrintBox& frame = placement_.frame;
    dc.BeginPath();
    dc.MoveToEx(frame.left, frame.top);
    dc.LineTo(frame.right, frame.top);
    dc.LineTo(frame.right, frame.bottom);
    dc.LineTo(frame.left, frame.bottom);
    // Draws the left side and joins it to the first corner, where a plain line would leave two
    // open ends.
    dc.CloseFigure();
    dc.EndPath();
    dc.StrokePath();
    // Deselects the pen before it is destroyed at the end of the function.
    dc.RestoreDC(saved);
}

}  // namespace MFC_Controls
