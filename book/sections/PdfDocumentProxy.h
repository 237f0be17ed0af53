#pragma once
// The document of a PDF section: forwards to a PdfDocument that the section, the view and any
// exporter share, its page labels and spread mode included.

#include <cstdint>
#include <memory>
#include <string>

#include "book/sections/Document.h"

class PdfDocument;

namespace Kv {

class PdfDocumentProxy : public Document {
public:
    explicit PdfDocumentProxy(std::shared_ptr<PdfDocument> document);
    ~PdfDocumentProxy() override;

    bool IsPageDescription() override { return false; }
    std::int32_t GetPageLabel(std::int32_t pageIndex, std::string& label) override;
    std::int32_t FindPageByLabel(const std::string& label, std::int32_t& pageIndex) override;
    std::int32_t GetPageCount() override;
    Page* GetPage(std::int32_t pageIndex) override;
    // 0 no spreads, 1 neighbours paired by geometry, 2 pages paired by their LEFT and RIGHT
    // notes: the document's mode characters '(', ')' and '*'.
    std::int32_t GetSpreadMode() override;
    std::int32_t SetSpreadMode(std::int32_t mode) override;
    PdfLink* GetOpenAction() override;

    const std::shared_ptr<PdfDocument>& GetPdfDocument() const { return document_; }

private:
    std::shared_ptr<PdfDocument> document_;
};

}  // namespace Kv
