#include "ui/view/ViewSectionReads.h"

#include <string>

#include "book/sections/PdfDocumentProxy.h"
#include "book/sections/Section.h"
#include "book/sections/SectionPDF.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/FileFault.h"
#include "ui/view/BookLoader.h"
#include "ui/view/KvView.h"
#include "ui/view/ViewFailureTexts.h"

std::shared_ptr<Kv::Document> ViewSectionReads::Open(Kv::Section& section) {
    std::shared_ptr<Kv::Document> document = section.GetDocument(false);
    auto* pdf = dynamic_cast<Kv::SectionPDF*>(&section);
    if (!pdf) return document;
    if (!document) throw v5r::FileFault::NotOpened(pdf->GetPdfPath());
    const std::shared_ptr<PdfDocument> file = pdf->GetPdfDocument(false);
    if (file && file->IsNewFile() && document->GetPageCount() <= 0)
        throw v5r::FileFault(pdf->GetPdfPath(), v5r::FileFault::Kind::kDamaged);
    return document;
}

std::int32_t ViewSectionReads::PageToRead(std::int32_t page) const {
    if (page >= 0) return page;
    return ViewCover::For(*view_.book_, *view_.section_, page) ? -1 : 0;
}

bool ViewSectionReads::ReadsPage(std::int32_t page, bool facing) {
    const std::shared_ptr<Kv::Document>& document = view_.sectionDocument_;
    if (!view_.section_ || !document) return true;
    try {
        const std::int32_t index = PageToRead(page);
        if (!ReadsSectionFileAgain(index)) return false;
        if (index < 0 || index >= document->GetPageCount()) return true;
        document->GetPage(index);
        const auto* proxy = dynamic_cast<const Kv::PdfDocumentProxy*>(document.get());
        const std::int32_t beside =
            facing && proxy ? BookLoader::FacingNeighbour(*proxy->GetPdfDocument(), index) : -1;
        if (beside >= 0) document->GetPage(beside);
        return true;
    } catch (...) {
        TellUnreadablePage(std::current_exception());
        return false;
    }
}

bool ViewSectionReads::ReadsShownSection() {
    if (!view_.section_ || !view_.sectionDocument_) return true;
    return ReadsSectionFileAgain(PageToRead(view_.history_.Live().pageIndex));
}

bool ViewSectionReads::ReadsPageParts(std::int32_t page,
                                      const std::function<void(Kv::Page&)>& read) {
    const std::shared_ptr<Kv::Document>& document = view_.sectionDocument_;
    if (!document || page < 0 || page >= document->GetPageCount()) return false;
    try {
        Kv::Page* held = document->GetPage(page);
        if (!held) return false;
        read(*held);
        return true;
    } catch (...) {
        TellUnreadablePage(std::current_exception());
        return false;
    }
}

// A PDF section whose file was changed, cut or replaced since the view's document read it is
// read again before the view shows more of it, and the view goes on with the file as it is
// now. One that cannot be read again, or no longer holds the page of the index, is told (see
// TellChangedFile) and false answered.
bool ViewSectionReads::ReadsSectionFileAgain(std::int32_t index) {
    std::shared_ptr<Kv::Document>& shown = view_.sectionDocument_;
    auto* pdf = dynamic_cast<Kv::SectionPDF*>(view_.section_);
    if (!pdf || pdf->HoldsAsRead(*shown)) return true;
    try {
        std::shared_ptr<Kv::Document> document = Open(*pdf);
        if (document->GetPageCount() > 0) shown = std::move(document);
        if (pdf->HoldsAsRead(*shown) && index < shown->GetPageCount()) return true;
    } catch (...) {
        // Told below: what matters to the user is that the file changed under the view.
    }
    return TellChangedFile();
}

// Tells that the section's file changed while the view had it open, naming the file; the page
// box shows the page shown again. False, for the page asked is not shown.
bool ViewSectionReads::TellChangedFile() {
    const auto* pdf = dynamic_cast<const Kv::SectionPDF*>(view_.section_);
    view_.Tell(v5r::FileFault::Text(pdf ? pdf->GetPdfPath() : std::string(),
                                    v5r::FileFault::Kind::kChanged));
    view_.ShowPageLabel();
    return false;
}

void ViewSectionReads::TellUnreadablePage(const std::exception_ptr& error) {
    const auto* pdf = dynamic_cast<const Kv::SectionPDF*>(view_.section_);
    view_.Tell(pdf ? FileFailureText(error, pdf->GetPdfPath()) : FailureText(error, view_.book_));
    view_.ShowPageLabel();
}
