// The page model over a document opened from bytes: every page's label, links, notes and
// beads, and the article index, are read or refused; then every page comes through the page
// ring (on the caller's thread) with its boxes, links, notes, beads and keys.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "fuzz/FuzzFile.h"
#include "pdf/content/page/PdfNote.h"
#include "pdf/content/page/PdfPage.h"
#include "indexes/Libraries.h"
#include "pdf/document/PdfArticleIndex.h"
#include "pdf/document/PdfBead.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "pdf/document/PdfLink.h"
#include "pdf/document/PdfPageLabels.h"
#include "support/core/V5R_Exception.h"

namespace {

// Opens the input as a document, builds its article index and labels, then takes up to eight pages
// through two routes: ReadPage works on the raw page object and its arrays, FetchPage on the
// PdfPage the document hands out. Exceptions are caught at three levels, so a bad element costs
// only itself, a bad page only the rest of that route, and a failure in opening or indexing the
// whole input.
constexpr std::int32_t kDocumentView = PdfDirectObj::kDocumentView;

void ReadElement(PdfDirectObj* element, bool bead) {
    if (bead) {
        PdfBead(element).IsMarkerThread();
        return;
    }
    PdfDirectObj* subtype = PdfFetchKey(element, "/Subtype", kDocumentView);
    const std::string name = subtype ? subtype->GetText() : std::string();
    if (name == "/Link") {
        PdfLink link(element);
        std::int32_t page = 0;
        v5r::Rect rect;
        link.GetDestPageIndex(page, rect);
        link.GetURI();
    } else if (name == "/Text" || name == "/Square") {
        PdfNote(element).GetSection("** NAME **");
    }
}

void ReadPage(PdfDocument& document, PdfPageLabels& labels, std::int32_t index) {
    std::string label;
    // The label found for the index is looked up again as text; the page it leads to is not
    // compared with the index.
    labels.GetLabel(index, label);
    std::int32_t found = 0;
    labels.FindPage(label, found);
    std::unique_ptr<PdfDirectObj> page = document.GetPageObj(index);
    for (const char* key : {"/Annots", "/B"}) {
        PdfDirectObj* list = PdfFetchKey(page.get(), key, kDocumentView);
        if (!list || list->GetKind() != PdfDirectObj::kArray) continue;
        for (std::size_t i = 0; i < list->GetElementCount() && i < 64; ++i) {
            try {
                // The second character tells the keys apart: 'B' for "/B", whose elements are read
                // as beads, and 'A' for "/Annots", whose elements are sorted by /Subtype.
                ReadElement(PdfFetch(&(*list)[static_cast<int>(i)], kDocumentView), key[1] == 'B');
            } catch (const V5R_EXCEPTION&) {
            }
        }
    }
}

void FetchPage(PdfDocument& document, std::int32_t index) {
    PdfPage* page = document.GetPage(index);
    page->GetTrimBox();
    page->CountNotes("");
    page->GetPageKey({10, 10});
    page->EnableThreadBeads();
    page->GetBeadCount();
    for (std::int32_t k = 0; k < page->GetLinkCount() && k < 16; ++k) {
        PdfPage* target = nullptr;
        v5r::Rect rect;
        // The page is held by a reference while the link's target page is looked up, as it is used
        // again on the next round.
        document.AddRefPage(page);
        document.GetLinkDestination(*page->GetLink(k), target, rect);
        document.ReleasePage(page);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The document reads through its file stream, so the bytes go into a scratch file.
    const std::string& path = varolis::fuzz::WriteInput(data, size);
    // The static initialiser runs once per process, on the first input, and so before any document
    // is opened.
    static const bool installed = [] {
        Kv::Libraries::Start();
        PdfDocument::SetReadCharacter('4');
        return true;
    }();
    (void)installed;
    PdfDocument document;
    try {
        if (!document.Init(path, false, 4)) return 0;
        PdfArticleIndex articles(document);
        articles.BuildArticleIndex();
        PdfPageLabels labels(document.GetCatalog());
        const std::int32_t pages = document.GetPageCount();
        for (std::int32_t i = 0; i < pages && i < 8; ++i) {
            try {
                ReadPage(document, labels, i);
            } catch (const V5R_EXCEPTION&) {
            }
            // Has its own try, so a page that ReadPage refuses is still fetched.
            try {
                FetchPage(document, i);
            } catch (const V5R_EXCEPTION&) {
            }
        }
    } catch (const V5R_EXCEPTION&) {
    }
    return 0;
}
