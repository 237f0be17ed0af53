#pragma once
// How a document hands out its pages. The pages (PdfPage) live in the content layer above the
// document layer, so the document holds its page ring through this interface; the content
// layer installs the maker of rings once at start-up (PdfPageRing::Install).

#include <cstdint>

#include "support/core/Rect.h"
#include "support/core/V5R_Exception.h"

class PdfPage;

class PdfPageServer {
public:
    PdfPageServer() = default;
    PdfPageServer(const PdfPageServer&) = delete;
    PdfPageServer& operator=(const PdfPageServer&) = delete;
    virtual ~PdfPageServer() = default;

    // The page of an index already checked against the page count; owned by the server.
    virtual PdfPage* GetPage(std::int32_t index) = 0;
    // The index of the page the notes of page index pair it with when spreads are paired by
    // notes: the next page for a page noted "LEFT", the one before for a page noted "RIGHT";
    // -1 for none. Only page index itself is read, never the page it names. By default no
    // page pairs.
    virtual std::int32_t GetNotePartner(std::int32_t) { return -1; }
    // Use counts of callers that hold a page beyond the next GetPage.
    virtual void AddRefPage(PdfPage* page) = 0;
    virtual void ReleasePage(PdfPage* page) = 0;
    // The document is closing (no reader runs any more): every page gives its objects back.
    virtual void Close() = 0;
    // Replaces two pages of the ring by one spread over them; throws
    // "PdfDocument::GetDoubleTruck()" when either is not in the ring.
    virtual PdfPage* GetDoubleTruck(PdfPage*, PdfPage*) {
        throw V5R_EXCEPTION("PdfDocument::GetDoubleTruck()");
    }
    // A rectangle on page index, in the coordinates of the page served for that index (from
    // GetPage): a spread served for its right half has the right page placed beside the left.
    // By default pages are served alone and the rectangle stays as it is.
    virtual v5r::Rect ToServedRect(PdfPage*, std::int32_t, const v5r::Rect& rect) { return rect; }
    // The spread mode changed: pages paired by the old rule must not be served again. By
    // default every page gives its objects back as on Close.
    virtual void EmptyRing() { Close(); }
    // Pages were inserted or deleted: pages served before may stand at other indexes now. By
    // default every page gives its objects back as on Close; a server that can renumber the
    // pages it holds may keep them instead.
    virtual void PageTreeChanged() { Close(); }
};
