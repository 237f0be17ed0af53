#pragma once
// The article threads of one document (/Threads of the catalogue) and their index sorted by
// title ignoring case, built on first use. Equal titles are all kept, in /Threads order.
//
// Thread lookups run on the user-interface thread, the thread that opened the document.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/document/PdfArticle.h"

class PdfDirectObj;
class PdfDocument;

class PdfArticleIndex {
public:
    explicit PdfArticleIndex(PdfDocument& document) : document_(document) {}

    bool HasThreads();
    // The /Threads array, or null when the document is not open or has none.
    PdfDirectObj* GetThreads();
    std::int32_t GetArticleCount();
    // False when there is no /Threads.
    bool BuildArticleIndex();
    bool FindArticle(std::string_view title, PdfArticle& article);
    // The index position of the first thread with the title; GetIndexSize() when none.
    std::size_t GetArticleByName(std::string_view title);
    bool ArticleFromIterator(std::size_t position, PdfArticle& article);
    bool GetArticle(std::size_t position, PdfArticle& article);
    // The cleaned title at a position; empty outside the index.
    std::string GetArticleTitle(std::size_t position);
    std::size_t GetIndexSize();
    // Forgets the threads and the index (the document was closed).
    void Clear();

private:
    struct LessNoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Index = std::multimap<std::string, PdfDirectObj*, LessNoCase>;

    void EnsureIndex();

    PdfDocument& document_;
    PdfDirectObj* threads_ = nullptr;
    Index index_;
    std::vector<Index::const_iterator> positions_;
    bool built_ = false;
};
