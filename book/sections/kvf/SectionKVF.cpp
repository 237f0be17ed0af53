/*
 * Ties a section to one page-description document: the constructor builds it, and GetDocument
 * hands out that same shared object whatever its flag.
 */
#include "book/sections/kvf/SectionKVF.h"

#include <utility>

namespace Kv {

SectionKVF::SectionKVF(std::string name, std::string pageFolder, std::int32_t sectionType,
                       std::int16_t firstPage, std::int16_t pageCount, Book* book,
                       std::string fontList, std::string fontFolder, KVF::RgbColour colour)
    : Section(std::move(name), sectionType, book), pageFolder_(std::move(pageFolder)) {
    // Reads the member, since the pageFolder parameter was already moved from in the initialiser
    // list.
    kvfDocument_ = std::make_shared<KVF::KVFDocument>(
        KVF::KVFDocument::Settings{pageFolder_, sectionType, std::move(fontList),
                                   std::move(fontFolder), firstPage, pageCount, colour});
    document_ = kvfDocument_;
}

SectionKVF::~SectionKVF() = default;

bool SectionKVF::MatchesLinkKey(const std::string& key) {
    // An empty key is found at position 0 and so matches.
    return pageFolder_.find(key) != std::string::npos;
}

std::shared_ptr<Document> SectionKVF::GetDocument(bool) { return document_; }

}  // namespace Kv
