#pragma once
// A section whose pages are page-description files drawn by the program. It owns one
// KVFDocument, made with the section and shared with whoever asks for the document.

#include <cstdint>
#include <memory>
#include <string>

#include "book/sections/kvf/KVFDocument.h"
#include "book/sections/Section.h"

namespace Kv {

class SectionKVF : public Section {
public:
    // pageFolder holds the pages' hundreds sub-folders; fontList is the section's "wp.fnt" and
    // fontFolder the folder of its font files. The colour is kept by the document.
    SectionKVF(std::string name, std::string pageFolder, std::int32_t sectionType,
               std::int16_t firstPage, std::int16_t pageCount, Book* book, std::string fontList,
               std::string fontFolder, KVF::RgbColour colour);
    ~SectionKVF() override;

    bool TestAll() override { return true; }
    bool HasArticles() override { return true; }
    bool IsIncrementalAccess() override { return true; }
    std::shared_ptr<PdfArticle> GetArticleAt(const PageLocation&, bool) override { return {}; }
    // True when the key occurs in the page folder (case-sensitive).
    bool MatchesLinkKey(const std::string& key) override;
    std::string MakeLinkKey(const std::string& link) override { return link; }
    std::string ResolveRelativeLink(const std::string& link) override { return link; }
    bool IsDefaultSection() override { return false; }
    bool IsAggregate() override { return false; }
    std::shared_ptr<Document> GetDocument(bool classicRead) override;

    const std::shared_ptr<KVF::KVFDocument>& GetKvfDocument() const { return kvfDocument_; }
    // The document's page; see KVFDocument::GetPage.
    KVF::KvPage* GetPage(std::int32_t pageIndex) { return kvfDocument_->GetPage(pageIndex); }
    const std::string& GetPageFolder() const { return pageFolder_; }

private:
    std::string pageFolder_;
    std::shared_ptr<KVF::KVFDocument> kvfDocument_;
};

}  // namespace Kv
