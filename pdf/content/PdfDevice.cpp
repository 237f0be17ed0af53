#include "pdf/content/PdfDevice.h"

#include "pdf/content/PdfView.h"

PdfDevice::~PdfDevice() { DetachPage(); }

void PdfDevice::AttachPage(PdfView* page) {
    if (page == page_) return;
    DetachPage();
    if (!page) return;
    page_ = page;
    page_->AddDevice(this);
}

void PdfDevice::DetachPage() {
    if (!page_) return;
    page_->RemoveDevice(this);
    page_ = nullptr;
}

void PdfDevice::LogMessage(const char* text) {
    if (text) ++messages_[text];
}

void PdfDevice::BeginPage() { messages_.clear(); }

std::int32_t PdfDevice::GetMessageCount(const std::string& text) const {
    auto found = messages_.find(text);
    return found == messages_.end() ? 0 : found->second;
}
