#include "book/sections/PdfDocumentProxy.h"

#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"

namespace Kv {

PdfDocumentProxy::PdfDocumentProxy(std::shared_ptr<PdfDocument> document)
    : document_(std::move(document)) {}

PdfDocumentProxy::~PdfDocumentProxy() = default;

std::int32_t PdfDocumentProxy::GetPageLabel(std::int32_t pageIndex, std::string& label) {
    if (!document_->IsInitialized()) return 0;
    return document_->GetPageLabel(pageIndex, label) ? 1 : 0;
}

std::int32_t PdfDocumentProxy::FindPageByLabel(const std::string& label, std::int32_t& pageIndex) {
    if (!document_->IsInitialized()) return 0;
    return document_->FindPageByLabel(label, pageIndex) ? 1 : 0;
}

std::int32_t PdfDocumentProxy::GetPageCount() {
    return document_->IsInitialized() ? document_->GetPageCount() : 0;
}

Page* PdfDocumentProxy::GetPage(std::int32_t pageIndex) {
    if (pageIndex < 0 || pageIndex >= GetPageCount()) return nullptr;
    return document_->GetPage(pageIndex);
}

PdfLink* PdfDocumentProxy::GetOpenAction() { return document_->GetOpenAction(); }

std::int32_t PdfDocumentProxy::GetSpreadMode() {
    const char mode = document_->GetDoubleTruckMode();
    if (mode == '(') return 0;
    if (mode == ')') return 1;
    return 2;
}

std::int32_t PdfDocumentProxy::SetSpreadMode(std::int32_t mode) {
    return document_->SetDoubleTruckMode(mode == 0 ? '(' : mode == 1 ? ')' : '*') ? 1 : 0;
}

}  // namespace Kv
