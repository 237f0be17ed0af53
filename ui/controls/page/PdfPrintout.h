#pragma once
// A print job of the PDF page control: one sheet. The page is rendered by a raster print
// device made for the job and bound to the page, and beneath the picture the page's words are
// laid as text (painted over by the picture), so a job printed to a file can be searched.

#include <cstdint>

#include "ui/controls/page/PrintLayout.h"
#include "ui/controls/page/SheetPrintout.h"

class PdfDevice;
class PdfPage;

namespace MFC_Controls {

class PdfPrintout : public SheetPrintout {
public:
    // The page must outlive the printout.
    PdfPrintout(const wxString& title, PdfPage& page);

protected:
    // Renders the page at the scale with its top-left corner at (x, y), clipped to the box,
    // all in the context's logical units; the words go beneath the picture.
    void RenderPage(gdi::DeviceContext& dc, double scale, double x, double y, const PrintBox& clip);
    // Fills the box in black (logical units).
    static void FillBlack(gdi::DeviceContext& dc, const PrintBox& box);
    PdfPage& GetPdfPage() const { return page_; }

private:
    void LayWords(gdi::DeviceContext& dc, PdfDevice& printer, const PrintBox& clip);

    PdfPage& page_;
};

}  // namespace MFC_Controls
