#pragma once
// The document of a PDF section: forwards to a PdfDocument that the section, the view and any
// exporter share, its page labels and spread mode included. A proxy made with the fault of its
// file throws that v5r::FileFault for whatever a read of its pages, labels and open action
// throws (see v5r::ReadFile).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "book/sections/Document.h"

class PdfDocument;

namespace v5r {
class FileFault;
}

namespace Kv {

class PdfDocumentProxy : public Document {
public:
    // The fault the file's reads throw, made when one fails.
    using FaultOfFile = std::function<v5r::FileFault()>;

    explicit PdfDocumentProxy(std::shared_ptr<PdfDocument> document, FaultOfFile faultOfFile = {});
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
    // What read answers, with a failure of the file made its fault when the proxy has one.
    template <typename Read>
    decltype(auto) Reading(Read&& read);

    std::shared_ptr<PdfDocument> document_;
    FaultOfFile faultOfFile_;
};

}  // namespace Kv
