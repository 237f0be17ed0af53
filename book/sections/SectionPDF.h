#pragma once
// A section whose pages are the pages of one PDF file or URL. The document is opened on first
// use and shared in two forms: the PdfDocument itself for code that works on PDF objects, and a
// PdfDocumentProxy for code that needs only pages and labels. A brochure or tear-page section
// starts with a new, empty document and gets its file when it is saved.

#include <cstdint>
#include <memory>
#include <string>

#include "book/sections/PdfDocumentProxy.h"
#include "book/sections/Section.h"

class PdfDocument;

namespace Kv {

class SectionPDF : public Section {
public:
    // A brochure or tear-page section: open from the start, with an empty document.
    SectionPDF(std::string name, std::int32_t sectionType, Book* book, std::int32_t recordNumber);
    // A section of the book file, opened on first use.
    SectionPDF(std::string name, std::int32_t sectionType, Book* book, std::string pdfPath,
               std::string pdfFileName, std::int32_t recordNumber, bool aggregate);
    ~SectionPDF() override;

    // True when the document is open; false when there is no path or the file cannot be
    // opened. A damaged file throws the document's V5R_EXCEPTION and stays closed.
    bool Open(bool classicRead);
    std::shared_ptr<PdfDocument> GetPdfDocument(bool classicRead);
    std::shared_ptr<Document> GetDocument(bool classicRead) override;
    // Unloads the indexes and lets the document go; the next access opens it again.
    void Unload() override;
    bool TestAll() override { return false; }

    // Gives a new, empty document. The file at the PDF path is deleted only when this section
    // wrote it as a new file and it lies inside the book's folder.
    void ResetDocument() override;

    // Page edits: each takes a copy of a PDF page (a page of any other kind is ignored) and
    // tells every index after the document changed; a deletion tells them before. Positions
    // outside the document move to its nearest end; a deletion or title outside it does nothing.
    void AppendPage(Page* page, const std::string& title) override;
    void InsertPageBefore(Page* page, std::int32_t position, const std::string& title) override;
    void InsertPageAfter(Page* page, std::int32_t position, const std::string& title) override;
    void DeletePage(std::int32_t pageIndex) override;
    void SetPageTitle(std::int32_t pageIndex, const std::string& title) override;

    std::shared_ptr<PdfArticle> GetArticleAt(const PageLocation& location,
                                             bool searchEarlier) override;
    bool HasArticles() override;
    bool MatchesLinkKey(const std::string& key) override;
    std::string MakeLinkKey(const std::string& link) override;
    std::string ResolveRelativeLink(const std::string& link) override;

    bool IsDefaultSection() override { return defaultSection_; }
    void SetDefaultSection(bool on) { defaultSection_ = on; }
    bool IsAggregate() override { return aggregate_; }
    void SetAggregate(bool on) { aggregate_ = on; }
    bool IsIncrementalAccess() override { return incrementalAccess_; }
    void SetIncrementalAccess(bool on) { incrementalAccess_ = on; }

    // "[64]" when the PDF file is missing, "[65]" when the popular-heading file is.
    bool Validate(std::vector<std::string>& errors) override;
    bool IsExportOutOfDate(const std::string& target, bool force) override;

    // Writes the open document: an update of its own file, or the whole document to the PDF
    // path (given paths replace the section's own first). False when there is no path.
    bool SaveDocument(const std::string& pdfPath, const std::string& pdfFileName);
    const std::string& GetPdfPath() const { return pdfPath_; }
    const std::string& GetPdfFileName() const { return pdfFileName_; }
    void SetPaths(const std::string& pdfPath, const std::string& pdfFileName);
    bool IsOpened() const { return opened_; }

private:
    void MakeEmptyDocument();
    // Opens the document; its page count, 0 when it cannot be opened.
    std::int32_t OpenedPageCount();
    void ReleaseDocument();
    bool MayDeleteFile() const;

    std::string pdfPath_;
    std::string pdfFileName_;
    bool opened_ = false;
    std::shared_ptr<PdfDocument> pdf_;
    bool defaultSection_ = false;
    bool aggregate_ = false;
    bool incrementalAccess_ = true;
    // The file this section wrote as a new file, the only one ResetDocument may delete.
    std::string createdFile_;
};

}  // namespace Kv
