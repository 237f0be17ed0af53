/*
 * Picks the cover that stands before the pages and loads it ahead of the view's move. Read drops
 * what an earlier call left, resolves the request through For and fills at most one of two
 * members, a document for a PDF cover or a page for a picture, which the Take calls then hand
 * over. A failure while loading becomes a text for tellLater_ and the opening page as the answer.
 */
#include "ui/view/ViewCover.h"

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "book/sections/Image.h"
#include "book/sections/PdfDocumentProxy.h"
#include "book/sections/Section.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/FileFault.h"
#include "ui/view/ViewIds.h"

namespace {

constexpr std::int16_t kCoverRingSize = 3;

}  // namespace

ViewCover::ViewCover(V5R_CacheMgr& cache, std::function<void(const std::string&)> tellLater)
    : cache_(cache), tellLater_(std::move(tellLater)) {}

std::shared_ptr<Kv::Image> ViewCover::For(Kv::Book& book, const Kv::Section& section,
                                          std::int32_t& page) {
    if (page == ViewIds::kBookCover) {
        const std::shared_ptr<Kv::BookImages> images = book.GetImages();
        if (images && images->cover) return images->cover;
        page = ViewIds::kSectionCover;
    }
    if (page == ViewIds::kSectionCover) {
        if (std::shared_ptr<Kv::Image> cover = section.GetSectionImage()) return cover;
        page = ViewIds::kOpeningPage;
    }
    return nullptr;
}

std::int32_t ViewCover::Read(Kv::Book& book, const Kv::Section& section, std::int32_t page) {
    document_.reset();
    page_.clear();
    std::int32_t shown = page;
    // For moves its argument on, so it gets a copy: when the section's cover stands in for a
    // missing book cover, the answer is still the page asked.
    const std::shared_ptr<Kv::Image> cover = For(book, section, shown);
    if (!cover) return page;
    const bool pdf = cover->GetKind() == Kv::Image::kPdfCover;
    const std::string path = pdf ? cover->GetSourceFile() : cover->GetFileName();
    std::string text;
    try {
        if (pdf) {
            document_ = Open(path);
        } else {
            page_ = cover->GetDisplayFile();
        }
        return page;
    } catch (const v5r::FileFault& fault) {
        text = fault.what();
    } catch (...) {
        // Other exceptions need not name the file, so the text is built from the path.
        text = v5r::FileFault::Text(path, v5r::FileFault::Kind::kDamaged);
    }
    tellLater_(text);
    return ViewIds::kOpeningPage;
}

std::shared_ptr<Kv::Document> ViewCover::Open(const std::string& path) {
    auto pdf = std::make_shared<PdfDocument>();
    pdf->SetCacheMgr(&cache_);
    pdf->SetAltCacheMgr(nullptr);
    if (!pdf->Init(path, false, kCoverRingSize)) throw v5r::FileFault::NotOpened(path);
    auto document = std::make_shared<Kv::PdfDocumentProxy>(std::move(pdf));
    if (document->GetPageCount() <= 0) {
        throw v5r::FileFault(path, v5r::FileFault::Kind::kDamaged);
    }
    // The page is read now so that a failure in it is caught by Read.
    document->GetPage(0);
    return document;
}
