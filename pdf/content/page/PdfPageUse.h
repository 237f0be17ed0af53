#pragma once
// Holds a page of a document for a scope and gives it back to the document's page ring at the
// end of it.

#include <cstdint>

#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"

class PdfPageUse {
public:
    // Counts a use of the page, so that reading other pages meanwhile cannot take it out of the
    // ring's memory under the holder.
    PdfPageUse(PdfDocument& document, std::int32_t index)
        : document_(document), page_(document.GetPage(index)) {
        document_.AddRefPage(page_);
    }
    ~PdfPageUse() { document_.ReleasePage(page_); }
    PdfPageUse(const PdfPageUse&) = delete;
    PdfPageUse& operator=(const PdfPageUse&) = delete;
    PdfPage* get() const { return page_; }

private:
    PdfDocument& document_;
    PdfPage* page_;
};
