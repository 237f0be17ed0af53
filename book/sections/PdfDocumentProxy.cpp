/*
 * Serves a shared PdfDocument through the Document interface, turning its answers into the
 * interface's integers. Labels, pages, the page count and the open action are read through
 * Reading, which applies the file's fault when there is one; the spread mode is passed on
 * directly.
 */
#include "book/sections/PdfDocumentProxy.h"

#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/FileFault.h"
#include "support/core/FileRead.h"

namespace Kv {

PdfDocumentProxy::PdfDocumentProxy(std::shared_ptr<PdfDocument> document, FaultOfFile faultOfFile)
    : document_(std::move(document)), faultOfFile_(std::move(faultOfFile)) {}

PdfDocumentProxy::~PdfDocumentProxy() = default;

// Stands before its callers because its return type is deduced from the body. Without a fault
// maker, exceptions of the read pass through unchanged.
template <typename Read>
decltype(auto) PdfDocumentProxy::Reading(Read&& read) {
    if (!faultOfFile_) return read();
    return v5r::ReadFile(std::forward<Read>(read), faultOfFile_);
}

std::int32_t PdfDocumentProxy::GetPageLabel(std::int32_t pageIndex, std::string& label) {
    if (!document_->IsInitialized()) return 0;
    return Reading([&] { return document_->GetPageLabel(pageIndex, label) ? 1 : 0; });
}

std::int32_t PdfDocumentProxy::FindPageByLabel(const std::string& label, std::int32_t& pageIndex) {
    if (!document_->IsInitialized()) return 0;
    return Reading([&] { return document_->FindPageByLabel(label, pageIndex) ? 1 : 0; });
}

std::int32_t PdfDocumentProxy::GetPageCount() {
    return document_->IsInitialized() ? Reading([this] { return document_->GetPageCount(); }) : 0;
}

Page* PdfDocumentProxy::GetPage(std::int32_t pageIndex) {
    // The count is 0 for a document that is not initialized, so every index is refused then.
    if (pageIndex < 0 || pageIndex >= GetPageCount()) return nullptr;
    return Reading([&]() -> Page* { return document_->GetPage(pageIndex); });
}

PdfLink* PdfDocumentProxy::GetOpenAction() {
    return Reading([this] { return document_->GetOpenAction(); });
}

std::int32_t PdfDocumentProxy::GetSpreadMode() {
    const char mode = document_->GetDoubleTruckMode();
    if (mode == '(') return 0;
    if (mode == ')') return 1;
    return 2;
}

std::int32_t PdfDocumentProxy::SetSpreadMode(std::int32_t mode) {
    // Any mode but 0 and 1 selects '*', just as GetSpreadMode answers 2 for any character but the
    // two brackets.
    return document_->SetDoubleTruckMode(mode == 0 ? '(' : mode == 1 ? ')' : '*') ? 1 : 0;
}

}  // namespace Kv
