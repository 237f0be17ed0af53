#include "pdf/document/PdfDocument.h"

PdfDocument::StreamUse::StreamUse(PdfDocument& document) : document_(document) {
    if (!document_.stream_.is_open()) {
        if (document_.path_.empty()) return;
        document_.stream_.open(document_.path_, std::ios::in | std::ios::binary);
        if (!document_.stream_.is_open()) return;
        openedHere_ = true;
    }
    stream_ = &document_.stream_;
}

PdfDocument::StreamUse::~StreamUse() {
    if (openedHere_) document_.stream_.close();
}

PdfDocument::PdfDocument() : xref_(this) {}

PdfDocument::~PdfDocument() = default;

void PdfDocument::RequestRange(std::int64_t, std::int64_t) {}

void PdfDocument::ReportProgress(const char* message, std::int32_t position, std::int32_t range) {
    if (progress_) progress_(message, position, range);
}
