#include "ui/controls/page/SheetPrintout.h"

#include <cairo.h>
#include <wx/dc.h>

#include <exception>
#include <memory>

#include "platform/gdi/DeviceContext.h"
#include "ui/controls/page/PrinterMargins.h"

namespace MFC_Controls {

void SheetPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
    *minPage = 1;
    *maxPage = 1;
    *pageFrom = 1;
    *pageTo = 1;
}

bool SheetPrintout::OnPrintPage(int page) {
    wxDC* dc = GetDC();
    // The toolkit's printer context and a graphics context on Cairo both hand out their Cairo
    // context as the handle.
    job_ = dc && page == 1 ? static_cast<cairo_t*>(dc->GetHandle()) : nullptr;
    if (!job_) return false;
    int dpi = 0;
    int dpiY = 0;
    GetPPIPrinter(&dpi, &dpiY);
    int width = 0;
    int height = 0;
    GetPageSizePixels(&width, &height);
    const PrintBox margins = jobData_ ? PrinterMargins::OfJob(*jobData_, dpi) : PrintBox{};
    width -= margins.left + margins.right;
    height -= margins.top + margins.bottom;
    if (dpi <= 0 || width <= 0 || height <= 0) return false;
    cairo_save(job_);
    // The printer context takes the job's matrix as it is now: from the printable corner.
    cairo_translate(job_, margins.left, margins.top);
    std::unique_ptr<gdi::DeviceContext> printer =
        gdi::DeviceContext::CreatePrinterOn(job_, width, height, dpi);
    if (!printer) {
        cairo_restore(job_);
        return false;
    }
    try {
        printed_ = PrintSheet(*printer, dpi, width, height);
    } catch (const std::exception&) {
        // A page that cannot be drawn leaves the sheet as far as it got.
        printed_ = false;
    }
    cairo_restore(job_);
    return printed_;
}

}  // namespace MFC_Controls
