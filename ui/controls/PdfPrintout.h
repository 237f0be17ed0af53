#pragma once
// A print job of the PDF page control: one sheet, drawn through a printer device of its own
// on the print job's Cairo context. The job's context is wrapped in a printer device context
// in printer pixels; the page is rendered by a raster print device made for the job and
// bound to the page, and beneath the picture the page's words are laid as text (painted over
// by the picture), so a job printed to a file can be searched. The page count, one, is known
// before the job starts.

#include <wx/print.h>

#include <cstdint>

#include "ui/controls/PrintLayout.h"

class PdfDevice;
class PdfPage;
typedef struct _cairo cairo_t;

namespace gdi {
class DeviceContext;
}

namespace MFC_Controls {

class PdfPrintout : public wxPrintout {
public:
    // The page must outlive the printout.
    PdfPrintout(const wxString& title, PdfPage& page);

    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool HasPage(int page) override { return page == 1; }
    bool OnPrintPage(int page) override;

    // Whether the sheet was drawn.
    bool IsPrinted() const { return printed_; }

protected:
    // Draws the sheet: dc is in printer pixels of sheetWidth × sheetHeight at dotsPerInch.
    virtual bool PrintSheet(gdi::DeviceContext& dc, std::int32_t dotsPerInch, std::int32_t sheetWidth,
                            std::int32_t sheetHeight) = 0;
    // Renders the page at the scale with its top-left corner at (x, y), clipped to the box,
    // all in the context's logical units; the words go beneath the picture.
    void RenderPage(gdi::DeviceContext& dc, double scale, double x, double y, const PrintBox& clip);
    // Fills the box in black (logical units).
    static void FillBlack(gdi::DeviceContext& dc, const PrintBox& box);
    PdfPage& GetPdfPage() const { return page_; }

private:
    void LayWords(gdi::DeviceContext& dc, PdfDevice& printer, const PrintBox& clip);

    PdfPage& page_;
    cairo_t* job_ = nullptr;
    bool printed_ = false;
};

}  // namespace MFC_Controls
