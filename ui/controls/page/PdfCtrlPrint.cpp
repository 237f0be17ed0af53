// Printing from the PDF page control: the shown page on a sheet, or the strip around the
// caret word.
#include <wx/print.h>
#include <wx/utils.h>

#include "pdf/content/engine/PdfEngine.h"
#include "ui/controls/page/KioskStripPrintout.h"
#include "ui/controls/page/PagePrintout.h"
#include "ui/controls/page/PdfCtrl.h"

namespace MFC_Controls {

std::int32_t PdfCtrl::Print(std::int32_t kind) {
    AfterRepaint();
    return kind == 1 ? PrintPages() : PrintKioskStrip();
}

std::int32_t PdfCtrl::PrintPages() {
    if (!page_) return 0;
    double width = 0;
    double height = 0;
    GetPageBoxSize(width, height);
    PagePrintout printout(*page_, width, height);
    const wxBusyCursor wait;
    return RunPrintJob(printout);
}

std::int32_t PdfCtrl::PrintKioskStrip() {
    v5r::Rect word;
    if (!page_ || !HasSelection() || !device_.GetCaretWordRect(word)) return 0;
    // The word in page-image pixels, wherever the page is scrolled.
    word.x -= OriginX();
    word.y -= OriginY();
    double width = 0;
    double height = 0;
    GetPageBoxSize(width, height);
    KioskStripPrintout printout(*page_, word, GetScale(), height);
    return RunPrintJob(printout);
}

std::int32_t PdfCtrl::RunPrintJob(PdfPrintout& printout) {
    const bool done = RunPrinter(printout);
    // The print device bound the same page; the screen device's engine works its matrix out
    // again at the next paint.
    if (PdfEngine* engine = device_.GetEngine()) engine->InvalidateMatrix();
    Refresh(false);
    return done && printout.IsPrinted() ? 1 : 0;
}

}  // namespace MFC_Controls
