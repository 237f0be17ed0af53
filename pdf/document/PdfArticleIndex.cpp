/*
 * Sorts a document's article threads by title and answers lookups by title or by position. The
 * multimap holds the order and positions_ holds an iterator to each entry, so a position is
 * reached without walking the map. Lookups build the index on demand through EnsureIndex. It keeps
 * plain pointers to threads, so Clear has to run when the document closes.
 */
#include "pdf/document/PdfArticleIndex.h"

#include "pdf/document/CompactSpaces.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "support/core/StringUtils.h"

namespace {

constexpr std::int32_t kDocumentView = PdfDirectObj::kDocumentView;

}  // namespace

bool PdfArticleIndex::LessNoCase::operator()(const std::string& a, const std::string& b) const {
    return v5r::CompareNoCase(a.c_str(), b.c_str()) < 0;
}

// Tests only that /Threads is present, so this can be true while GetThreads answers null because
// the entry is not an array.
bool PdfArticleIndex::HasThreads() {
    if (threads_) return true;
    return document_.IsInitialized() && document_.GetCatalog() &&
           document_.GetCatalog()->Get("/Threads") != nullptr;
}

PdfDirectObj* PdfArticleIndex::GetThreads() {
    if (threads_ || !document_.IsInitialized()) return threads_;
    PdfDirectObj* threads = PdfFetchKey(document_.GetCatalog(), "/Threads", kDocumentView);
    // Only an array is remembered; anything else is looked up again on the next call.
    if (threads && threads->GetKind() == PdfDirectObj::kArray) threads_ = threads;
    return threads_;
}

std::int32_t PdfArticleIndex::GetArticleCount() {
    PdfDirectObj* threads = GetThreads();
    return threads ? static_cast<std::int32_t>(threads->GetElementCount()) : 0;
}

bool PdfArticleIndex::BuildArticleIndex() {
    index_.clear();
    positions_.clear();
    PdfDirectObj* threads = GetThreads();
    // built_ is not set here, so a later lookup tries again.
    if (!threads) return false;
    for (std::size_t i = 0; i < threads->GetElementCount(); ++i) {
        PdfDirectObj* thread = PdfFetch(&(*threads)[static_cast<int>(i)], kDocumentView);
        // Skipped entries make the index shorter than GetArticleCount, so an index position is not
        // a /Threads position.
        if (!thread || thread->GetKind() != PdfDirectObj::kDict) continue;
        PdfArticle article(thread);
        std::string title;
        article.GetTitle(title, false);
        index_.emplace(CompactSpaces(title), thread);
    }
    // Taken after the last insertion, so that the vector follows the final sorted order. Map
    // iterators stay valid until their entries are erased.
    for (auto it = index_.cbegin(); it != index_.cend(); ++it) positions_.push_back(it);
    built_ = true;
    return true;
}

void PdfArticleIndex::EnsureIndex() {
    if (!built_) BuildArticleIndex();
}

std::size_t PdfArticleIndex::GetIndexSize() {
    EnsureIndex();
    return positions_.size();
}

bool PdfArticleIndex::FindArticle(std::string_view title, PdfArticle& article) {
    return ArticleFromIterator(GetArticleByName(title), article);
}

std::size_t PdfArticleIndex::GetArticleByName(std::string_view title) {
    EnsureIndex();
    const std::string key(title);
    // The first of equal titles, so that the /Threads order of equal titles is kept.
    auto found = index_.lower_bound(key);
    // lower_bound gives the first title not less than the key, which may be a different one. With
    // "Alpha" and "beta" indexed, "BETA" gives 1, while "Aardvark" stops at 0, compares less and
    // gives 2, the size.
    if (found == index_.end() || LessNoCase()(key, found->first)) return positions_.size();
    return static_cast<std::size_t>(std::distance(index_.begin(), found));
}

bool PdfArticleIndex::ArticleFromIterator(std::size_t position, PdfArticle& article) {
    EnsureIndex();
    // Also catches the not-found answer of GetArticleByName; the caller's article is then left
    // unchanged.
    if (position >= positions_.size()) return false;
    article.SetThread(positions_[position]->second);
    return true;
}

bool PdfArticleIndex::GetArticle(std::size_t position, PdfArticle& article) {
    return ArticleFromIterator(position, article);
}

std::string PdfArticleIndex::GetArticleTitle(std::size_t position) {
    EnsureIndex();
    return position < positions_.size() ? positions_[position]->first : std::string();
}

void PdfArticleIndex::Clear() {
    // Must be dropped with the index, or GetThreads would go on returning the old array.
    threads_ = nullptr;
    index_.clear();
    positions_.clear();
    built_ = false;
}
