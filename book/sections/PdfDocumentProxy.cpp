#include "book/sections/PdfDocumentProxy.h"

#include "pdf/content/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfPageLabels.h"

namespace Kv {

PdfDocumentProxy::PdfDocumentProxy(std::shared_ptr<PdfDocument> document)
    : document_(std::move(document)) {}

PdfDocumentProxy::~PdfDocumentProxy() = default;

PdfPageLabels& PdfDocumentProxy::Labels() {
    if (!labels_ || labelsCatalog_ != document_->GetCatalog()) {
        labelsCatalog_ = document_->GetCatalog();
        labels_ = std::make_unique<PdfPageLabels>(labelsCatalog_);
    }
    return *labels_;
}

std::int32_t PdfDocumentProxy::GetPageLabel(std::int32_t pageIndex, std::string& label) {
    if (!document_->IsInitialized()) return 0;
    return Labels().GetLabel(pageIndex, label) ? 1 : 0;
}

std::int32_t PdfDocumentProxy::FindPageByLabel(const std::string& label, std::int32_t& pageIndex) {
    if (!document_->IsInitialized()) return 0;
    return Labels().FindPage(label, pageIndex) ? 1 : 0;
}

std::int32_t PdfDocumentProxy::GetPageCount() {
    return document_->IsInitialized() ? document_->GetPageCount() : 0;
}

Page* PdfDocumentProxy::GetPage(std::int32_t pageIndex) {
    if (pageIndex < 0 || pageIndex >= GetPageCount()) return nullptr;
    return document_->GetPage(pageIndex);
}

std::int32_t PdfDocumentProxy::GetSpreadMode() {
    if (spreadMode_ == '(') return 0;
    if (spreadMode_ == ')') return 1;
    return 2;
}

std::int32_t PdfDocumentProxy::SetSpreadMode(std::int32_t mode) {
    spreadMode_ = mode == 0 ? '(' : mode == 1 ? ')' : '*';
    return 1;
}

}  // namespace Kv
