/*
 * Reports the viewed page's rectangle in device space, or a default rectangle when there is no
 * page.
 */
#include "pdf/content/engine/PdfBoundsDevice.h"

#include "pdf/content/page/PdfView.h"

v5r::Rect& PdfBoundsDevice::GetDeviceRect(v5r::Rect& out) {
    PdfView* page = GetPage();
    out = page ? PageToDeviceRect(page->GetViewPageRect()) : v5r::Rect();
    return out;
}
