#include "ui/view/ViewOnlineReads.h"

#include "book/Archive.h"
#include "book/sections/PdfDocumentProxy.h"
#include "book/sections/Section.h"
#include "pdf/content/page/PdfPageReader.h"
#include "pdf/content/page/PdfPlainPageReader.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfLink.h"
#include "support/core/Paths.h"
#include "support/core/V5R_Exception.h"
#include "ui/view/KvView.h"

namespace {

// True when showing the page reads nothing from the network, or when the worker's readers
// cannot tell and the window's thread reads it as before (hint tables that do not reach it).
bool PageLoaded(PdfDocument& document, std::int32_t page) {
    if (!document.IsLinearRoad()) return PdfPlainPageReader(document).PageLoaded(page);
    try {
        return PdfPageReader(document).PageLoaded(page);
    } catch (const V5R_EXCEPTION&) {
        return true;
    }
}

}  // namespace

ViewOnlineReads::ViewOnlineReads(KvView& view, std::function<void()> waiting,
                                 std::function<void(const std::exception_ptr&)> unreadable)
    : view_(view), loader_(view, std::move(waiting)), unreadable_(std::move(unreadable)) {}

// PageThen below, facing as the shown section's pages are.
void ViewOnlineReads::PageThen(std::int32_t page, std::function<void()> then) {
    const std::shared_ptr<PdfDocument> document = OnlinePdf();
    PageThen(page, document && document->GetDoubleTruckMode() == ')', std::move(then));
}

// Runs then at once when showing the page of the shown section reads nothing from the
// network; else reads the pages still to come (with facing on, the page beside it in its
// spread too) on the loader's worker, then runs then on the window's thread. Nothing runs
// while an earlier read runs, as page turns are not taken meanwhile, nor when the page
// cannot be read (ViewSectionReads::ReadsPage tells it).
void ViewOnlineReads::PageThen(std::int32_t page, bool facing, std::function<void()> then) {
    if (IsBusy()) return;
    auto readable = [this, page, facing, then = std::move(then)] {
        if (view_.GetSectionReads().ReadsPage(page, facing)) then();
    };
    std::vector<std::int32_t> pages = PagesToRead(page, facing);
    if (pages.empty()) return NotePartnerThen(page, std::move(readable));
    loader_.StartPageRead(OnlinePdf(), std::move(pages),
                          [this, page, readable = std::move(readable)]() mutable {
                              NotePartnerThen(page, std::move(readable));
                          });
}

// With spreads paired by notes (facing pages off), the page that the notes of the page, read
// already, pair it with is read on the loader's worker when it is not in yet; then runs on
// the window's thread once it is (at once when there is nothing to read).
void ViewOnlineReads::NotePartnerThen(std::int32_t page, std::function<void()> then) {
    const std::shared_ptr<PdfDocument> document = OnlinePdf();
    if (!document || page < 0 || page >= document->GetPageCount() || !PageLoaded(*document, page))
        return then();
    std::int32_t partner = -1;
    try {
        partner = document->GetNotePartner(page);
    } catch (const V5R_EXCEPTION&) {
        // Showing the page meets the failure again and tells it.
    }
    if (partner < 0 || PageLoaded(*document, partner)) return then();
    loader_.StartPageRead(document, {partner}, std::move(then));
}

// PageThen for a state of the history: a state of another section of an online catalogue
// has its section and page read on the worker first.
void ViewOnlineReads::StateThen(const Kv::KvStateItem& target, std::function<void()> then) {
    if (IsBusy()) return;
    const Kv::KvStateItem::Target found = target.Resolve(view_.GetDocumentCatalogue());
    // A state that cannot be shown any more is passed over as it always was.
    if (!found.Found()) return then();
    if (found.section == view_.GetSection()) return PageThen(target.pageIndex, std::move(then));
    if (!ReadsInBackground(found.catalogue)) return then();
    loader_.Start({target.GetHeldCatalogue(),
                   found.catalogue,
                   target.bookIndex,
                   {},
                   target.sectionIndex,
                   target.pageIndex,
                   {},
                   target.facingPages == 1},
                  std::move(then));
}

// PageThen for a section of the live book and its page (with the page beside it when facing
// pages are on): in an online catalogue both are read on the worker first.
void ViewOnlineReads::SectionThen(std::int32_t section, std::int32_t page,
                                  std::function<void()> then) {
    if (IsBusy()) return;
    Kv::Archive* catalogue = view_.GetCurrentCatalogue();
    if (!ReadsInBackground(catalogue)) return then();
    const Kv::KvStateItem& live = view_.GetHistory().GetCurrent();
    loader_.Start({live.GetHeldCatalogue(),
                   catalogue,
                   live.bookIndex,
                   {},
                   section,
                   page,
                   {},
                   live.facingPages == 1},
                  std::move(then));
}

// The section's PDF document when it is read from the network; null for any other.
std::shared_ptr<PdfDocument> ViewOnlineReads::OnlinePdf() const {
    if (!ReadsInBackground(view_.GetCurrentCatalogue())) return nullptr;
    const auto* proxy = dynamic_cast<const Kv::PdfDocumentProxy*>(view_.GetSectionDocument());
    if (!proxy) return nullptr;
    const std::shared_ptr<PdfDocument>& document = proxy->GetPdfDocument();
    return document && document->IsUrl() ? document : nullptr;
}

// The pages of the section's online document whose objects are still to be read before
// the page shows, facing pages on or off: the page, then the page beside it in its spread.
std::vector<std::int32_t> ViewOnlineReads::PagesToRead(std::int32_t page, bool facing) const {
    const std::shared_ptr<PdfDocument> document = OnlinePdf();
    if (!document || page < 0 || page >= document->GetPageCount()) return {};
    std::vector<std::int32_t> pages;
    const std::int32_t beside = facing ? BookLoader::FacingNeighbour(*document, page) : -1;
    for (const std::int32_t shown : {page, beside}) {
        if (shown >= 0 && !PageLoaded(*document, shown)) pages.push_back(shown);
    }
    return pages;
}

// The page control's link page reader: a go-to link of the shown section's online document
// has what finds its page's index (on the plain road) and then that page read on the
// loader's worker before turn runs.
void ViewOnlineReads::LinkPageThen(PdfLink& link, std::function<void()> turn) {
    if (IsBusy()) return;
    const std::shared_ptr<PdfDocument> document = OnlinePdf();
    PdfDirectObj* target = link.GetDestObject();
    const std::int32_t number =
        target && target->GetKind() == PdfDirectObj::kRef ? target->GetRefNum() : 0;
    if (!document || document->IsLinearRoad() || number <= 0 ||
        PdfPlainPageReader(*document).PageNumberLoaded(number))
        return LinkTargetThen(link, std::move(turn));
    loader_.StartPageNumberRead(document, number,
                                [this, copy = PdfLink(link), turn = std::move(turn)]() mutable {
                                    LinkTargetThen(copy, std::move(turn));
                                });
}

void ViewOnlineReads::LinkTargetThen(PdfLink& link, std::function<void()> turn) {
    std::int32_t index = 0;
    v5r::Rect ignored;
    try {
        if (!link.GetDestPageIndex(index, ignored)) return turn();
    } catch (...) {
        // The page the link names cannot be read: nothing turns.
        return unreadable_(std::current_exception());
    }
    PageThen(index, std::move(turn));
}

// Whether places of the catalogue are read on the loader's worker before they show.
// Where the bytes come from decides, never the catalogue's own "Protocol2" record: a server that
// leaves it out must not make the window wait for the network. A catalogue's books lie in its
// folder, so a catalogue behind a URL has its books there too.
bool ViewOnlineReads::ReadsInBackground(Kv::Archive* catalogue) {
    return catalogue && v5r::IsUrl(catalogue->GetFilePath());
}
