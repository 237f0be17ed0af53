#include "pdf/document/PdfPageRef.h"

#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"

std::int32_t PdfPageIndexOfRef(PdfDirectObj* value) {
    PdfDocument* document = value ? value->GetDocument() : nullptr;
    if (!document || value->GetKind() != PdfDirectObj::kRef) return -1;
    // The plain road numbers any object without a /Parent as the first page, so the object
    // must be a page; the linear road finds the page by the hint table's object ranges.
    if (!document->IsLinearRoad()) {
        PdfDirectObj* type = PdfFetchKey(PdfFetch(value, 0), "/Type", 0);
        if (!type || type->GetKind() != PdfDirectObj::kName || type->GetText() != "/Page")
            return -1;
    }
    const std::int32_t index = document->GetPageNumber(value->GetRefNum());
    return index >= 0 && index < document->GetPageCount() ? index : -1;
}
