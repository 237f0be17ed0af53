#include "ui/view/BookLoader.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/sections/Document.h"
#include "book/sections/PdfDocumentProxy.h"
#include "book/sections/Section.h"
#include "pdf/content/page/PdfPageReader.h"
#include "pdf/content/page/PdfPlainPageReader.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfLink.h"
#include "platform/inet/CancelSwitch.h"
#include "support/core/V5R_Exception.h"

namespace {

constexpr std::chrono::milliseconds kWaitingStep{20};

// What drawing the page needs, read on the worker rather than when the window first paints the
// page. A linearised document's page ring reads it on readers of its own.
void ReadPageObjects(Kv::Document& document, std::int32_t index) {
    auto* proxy = dynamic_cast<Kv::PdfDocumentProxy*>(&document);
    PdfDocument* pdf = proxy ? proxy->GetPdfDocument().get() : nullptr;
    if (pdf && pdf->IsUrl() && !pdf->IsLinearRoad())
        PdfPlainPageReader(*pdf).ReadInBackground(index);
}

// The page beside the page in its spread; -1 for a document that pairs no pages.
std::int32_t PageBeside(Kv::Document& document, std::int32_t page) {
    auto* proxy = dynamic_cast<Kv::PdfDocumentProxy*>(&document);
    PdfDocument* pdf = proxy ? proxy->GetPdfDocument().get() : nullptr;
    return pdf ? BookLoader::FacingNeighbour(*pdf, page) : -1;
}

// The page a document's open action turns to; -1 for none.
std::int32_t OpeningPage(Kv::Document& document) {
    PdfLink* action = document.GetOpenAction();
    std::int32_t index = -1;
    v5r::Rect ignored;
    if (!action || action->GetActionType() != PdfLink::kGoTo ||
        !action->GetDestPageIndex(index, ignored))
        return -1;
    return index;
}

// The page, and with facing pages on the page beside it in its spread.
void ReadShownPage(Kv::Document& document, std::int32_t page, bool facing) {
    document.GetPage(page);
    ReadPageObjects(document, page);
    const std::int32_t beside = facing ? PageBeside(document, page) : -1;
    if (beside < 0) return;
    document.GetPage(beside);
    ReadPageObjects(document, beside);
}

}  // namespace

BookLoader::~BookLoader() {
    if (!worker_.joinable()) return;
    // Nothing the worker reads is wanted any more: its reads end at their next wait for the
    // server, and quietly.
    cancel_->Cancel();
    while (!finished_.load()) {
        if (waiting_) waiting_();
        std::this_thread::sleep_for(kWaitingStep);
    }
    worker_.join();
}

bool BookLoader::StartWork(std::function<void()> work, std::function<void()> then) {
    if (IsBusy()) return false;
    Run(std::move(work), std::move(then));
    return true;
}

bool BookLoader::Start(Place place, std::function<void()> then) {
    return StartWork([place = std::move(place)] { Read(place); }, std::move(then));
}

bool BookLoader::StartPageRead(const std::shared_ptr<PdfDocument>& document,
                               std::vector<std::int32_t> pages, std::function<void()> then) {
    const auto reader =
        document->IsLinearRoad() ? &PdfPageReader::RunReader : &PdfPlainPageReader::RunReader;
    const std::size_t count = pages.size();
    return StartReaders(
        document, count,
        [pages = std::move(pages), reader](PdfDocument* raw) {
            for (const std::int32_t page : pages) reader(raw, page);
        },
        std::move(then));
}

bool BookLoader::StartPageNumberRead(const std::shared_ptr<PdfDocument>& document,
                                     std::int32_t objectNumber, std::function<void()> then) {
    return StartReaders(
        document, 1,
        [objectNumber](PdfDocument* raw) {
            PdfPlainPageReader::RunPageNumberReader(raw, objectNumber);
        },
        std::move(then));
}

bool BookLoader::StartReaders(const std::shared_ptr<PdfDocument>& document, std::size_t readers,
                              std::function<void(PdfDocument*)> read, std::function<void()> then) {
    if (IsBusy()) return false;
    // Each reader is counted before the worker starts, so no wait of the window's thread sees
    // the read ended while a reader is still to come; each reader ends its own count. The
    // continuation holds the document, so its last owner lets it go on the window's thread.
    for (std::size_t i = 0; i < readers; ++i) document->BeginAsyncRead();
    try {
        Run([raw = document.get(), read = std::move(read)] { read(raw); },
            [document, then = std::move(then)] { then(); });
    } catch (...) {
        for (std::size_t i = 0; i < readers; ++i) document->EndAsyncRead();
        throw;
    }
    return true;
}

void BookLoader::Run(std::function<void()> work, std::function<void()> then) {
    finished_ = false;
    cancel_ = std::make_shared<platform::inet::CancelSwitch>();
    worker_ = std::thread(
        [this, cancel = cancel_, work = std::move(work), then = std::move(then)]() mutable {
            platform::inet::CancelSwitch::Hold(std::move(cancel));
            try {
                work();
            } catch (...) {
                // The window's thread meets the failure again when it shows the place and tells
                // the user as it always does.
            }
            owner_.CallAfter([this, then = std::move(then)] {
                worker_.join();
                then();
            });
            finished_ = true;
        });
}

void BookLoader::Read(const Place& place) {
    Kv::Book* book = place.catalogue->GetBook(static_cast<std::size_t>(place.book));
    if (!book) return;
    if (place.programVersion && book->IsNewerAppRequired(*place.programVersion)) return;
    const std::size_t index = place.sectionName.empty()
                                  ? static_cast<std::size_t>(place.section)
                                  : book->FindSectionByName(place.sectionName);
    if (index >= book->GetSectionCount()) return;
    auto* section = dynamic_cast<Kv::Section*>(book->GetSection(index));
    if (!section) return;
    const std::shared_ptr<Kv::Document> document = section->GetDocument(false);
    if (!document) return;
    const std::int32_t count = document->GetPageCount();
    if (count <= 0) return;
    ReadShownPage(*document, std::clamp(place.page, 0, count - 1), place.facing);
    // A place before the first page shows the page the document opens at.
    const std::int32_t opening = place.page < 0 ? OpeningPage(*document) : -1;
    if (opening >= 0) ReadShownPage(*document, opening, place.facing);
}

std::int32_t BookLoader::FacingNeighbour(PdfDocument& document, std::int32_t page) {
    try {
        const std::int32_t neighbour = document.IsRightPage(page) ? page - 1 : page + 1;
        return neighbour >= 0 && neighbour < document.GetPageCount() ? neighbour : -1;
    } catch (const V5R_EXCEPTION&) {
        // Labels that cannot be read pair no pages.
        return -1;
    }
}
