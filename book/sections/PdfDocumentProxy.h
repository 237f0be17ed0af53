#pragma once
// The document of a PDF section: forwards to a PdfDocument that the section, the view and any
// exporter share. The page labels are read from the document's catalogue on first use and
// read again when the document was opened anew.

#include <cstdint>
#include <memory>
#include <string>

#include "book/sections/Document.h"

class PdfDirectObj;
class PdfDocument;
class PdfPageLabels;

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
    // The pairing is kept here as its mode character ('(' none, ')' neighbours, '*' notes)
    // until documents pair pages themselves.
    std::int32_t GetSpreadMode() override;
    std::int32_t SetSpreadMode(std::int32_t mode) override;

    const std::shared_ptr<PdfDocument>& GetPdfDocument() const { return document_; }

private:
    PdfPageLabels& Labels();

    std::shared_ptr<PdfDocument> document_;
    std::unique_ptr<PdfPageLabels> labels_;
    PdfDirectObj* labelsCatalog_ = nullptr;
    char spreadMode_ = '(';
};

}  // namespace Kv
