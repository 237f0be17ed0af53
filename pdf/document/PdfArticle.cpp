/*
 * Reads an article's title and first bead from its thread dictionary. Titles are fetched on first
 * request and kept in both spellings until SetThread drops them, while bead and page lookups go
 * back to the dictionary each time. The thread is a plain pointer that is not owned here.
 */
#include "pdf/document/PdfArticle.h"

#include <algorithm>
#include <cctype>

#include "pdf/document/CompactSpaces.h"
#include "pdf/document/PdfBead.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfFetch.h"

namespace {

constexpr std::int32_t kDocumentView = PdfDirectObj::kDocumentView;

}  // namespace

PdfArticle& PdfArticle::operator=(const PdfArticle& other) {
    // Only the thread is carried over; the titles are loaded again when asked for.
    if (this != &other) SetThread(other.thread_);
    return *this;
}

PdfArticle::~PdfArticle() = default;

void PdfArticle::SetThread(PdfDirectObj* thread) {
    thread_ = thread;
    title_.reset();
    titleUpper_.reset();
}

// Fills both caches together, so callers need to test only title_.
void PdfArticle::LoadTitles() {
    PdfDirectObj* info = PdfFetchKey(thread_, "/I", kDocumentView);
    PdfDirectObj* title = PdfFetchKey(info, "/Title", kDocumentView);
    title_ = CompactSpaces(title ? title->GetText() : std::string());
    titleUpper_ = *title_;
    std::transform(titleUpper_->begin(), titleUpper_->end(), titleUpper_->begin(), [](char c) {
        // The cast to unsigned char is required, as toupper is undefined for negative char values.
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
}

void PdfArticle::GetTitle(std::string& out, bool upper) {
    if (!title_) LoadTitles();
    out = upper ? *titleUpper_ : *title_;
}

const std::string& PdfArticle::GetTitleUpper() {
    if (!title_) LoadTitles();
    return *titleUpper_;
}

std::string PdfArticle::GetFirstBeadRef() const {
    // Get is used instead of PdfFetchKey because the reference itself is wanted, not the bead
    // dictionary.
    PdfDirectObj* first = thread_ ? thread_->Get("/F") : nullptr;
    if (!first || first->GetKind() != PdfDirectObj::kRef) return {};
    return std::to_string(first->GetRefNum());
}

std::unique_ptr<PdfBead> PdfArticle::GetFirstBead() const {
    PdfDirectObj* first = PdfFetchKey(thread_, "/F", kDocumentView);
    if (!first || first->GetKind() != PdfDirectObj::kDict) return nullptr;
    // The PdfBead constructor throws when the bead has no usable /R, and that passes through here
    // and through both page lookups below.
    return std::make_unique<PdfBead>(first);
}

std::int32_t PdfArticle::GetFirstBeadPageNumber() const {
    std::unique_ptr<PdfBead> first = GetFirstBead();
    return first ? first->GetPageNumber() : -1;
}

PdfPage* PdfArticle::GetFirstBeadPage() const {
    std::unique_ptr<PdfBead> first = GetFirstBead();
    return first ? first->GetPage() : nullptr;
}
