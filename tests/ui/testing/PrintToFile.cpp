/*
 * Plays the part of a print job for one printout: it makes a PDF surface, scales it to printer
 * pixels, tells the printout its resolution and sheet size, and walks the pages through the
 * printing callbacks. A false answer from OnBeginDocument or OnPrintPage stops the page loop and
 * becomes the result, as does a surface that ends in an error state.
 */
#include "tests/ui/testing/PrintToFile.h"

#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/print.h>

#include <cairo-pdf.h>
#include <cairo.h>

namespace varolis::testing {

namespace {

constexpr double kPointsPerInch = 72;
// US letter in points.
constexpr double kSheetWidth = 612;
constexpr double kSheetHeight = 792;

}  // namespace

bool PrintToFile(wxPrintout& printout, const std::filesystem::path& pdf, int dotsPerInch) {
    cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), kSheetWidth, kSheetHeight);
    cairo_t* cr = cairo_create(surface);
    // Printer pixels, as the GTK printer context sets them up when a page starts.
    cairo_scale(cr, kPointsPerInch / dotsPerInch, kPointsPerInch / dotsPerInch);
    wxGraphicsContext* context = wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cr);
    bool printed = context != nullptr;
    if (context) {
        wxGCDC dc(context);
        // Points to printer pixels, rounded to the nearest: at 300 dots per inch, 612 points give
        // 2550 and 792 give 3300.
        const int width = static_cast<int>(kSheetWidth * dotsPerInch / kPointsPerInch + 0.5);
        const int height = static_cast<int>(kSheetHeight * dotsPerInch / kPointsPerInch + 0.5);
        printout.SetDC(&dc);
        printout.SetPPIPrinter(dotsPerInch, dotsPerInch);
        printout.SetPageSizePixels(width, height);
        printout.SetPaperRectPixels(wxRect(0, 0, width, height));
        printout.SetPageSizeMM(216, 279);
        printout.OnPreparePrinting();
        int minPage = 0;
        int maxPage = 0;
        int from = 0;
        int to = 0;
        printout.GetPageInfo(&minPage, &maxPage, &from, &to);
        printout.OnBeginPrinting();
        printed = printout.OnBeginDocument(from, to);
        for (int page = from; printed && page <= to && printout.HasPage(page); ++page) {
            // Saved and restored around each page, so that a transform or clip one page leaves
            // behind does not reach the next.
            cairo_save(cr);
            printed = printout.OnPrintPage(page);
            cairo_restore(cr);
            cairo_show_page(cr);
        }
        printout.OnEndDocument();
        printout.OnEndPrinting();
        printout.SetDC(nullptr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    // Read after the finish, which writes out the rest of the file and can still fail.
    printed = printed && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return printed;
}

}  // namespace varolis::testing
