#include "pdf/content/PdfDevice.h"

PdfDevice::~PdfDevice() = default;

void PdfDevice::LogMessage(const char* text) {
    if (text) ++messages_[text];
}

void PdfDevice::BeginPage() { messages_.clear(); }

std::int32_t PdfDevice::GetMessageCount(const std::string& text) const {
    auto found = messages_.find(text);
    return found == messages_.end() ? 0 : found->second;
}
