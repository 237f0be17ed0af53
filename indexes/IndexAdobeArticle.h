#pragma once
// The article threads of a PDF section's document as a searchable list: one entry per thread,
// its title the text searched and listed, sorted by the title's normalised key. Titles that
// begin with '*' are left out unless they carry "** GUIDE". A hit leads to the middle of the
// thread's first bead, 4 units below its top. The section's index export writes one line per
// entry with the word found there.
//
// The document is taken from the section on first use and kept until Unload. Like every
// index it is used on the user-interface thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "book/sections/RecordedIndex.h"
#include "pdf/devices/PdfDevice_Interactive.h"

class PdfDocument;

namespace Kv {

class SectionPDF;

class IndexAdobeArticle : public RecordedIndex {
public:
    struct Entry {
        std::int32_t number = 0;
        // Position of the thread in the document's /Threads.
        std::int32_t threadIndex = 0;
        std::string title;
        std::string key;
    };

    IndexAdobeArticle(std::string name, std::int32_t roleId, std::int32_t sectionType,
                      std::string languageCode, SectionPDF* section);
    // From a book-file record; the owner must be a PDF section (else the list stays empty).
    explicit IndexAdobeArticle(Record record);
    ~IndexAdobeArticle() override;

    // Makes book files create this class for their article index lines.
    static void Install();

    // Prefix search over the keys; the query is normalised in place. A query no key begins
    // with is tried word by word shorter, then letter by letter down to one letter.
    std::vector<IndexHit> FindMatches(std::string& query, bool* exact, bool* truncated) override;
    IndexHit FirstEntry() override;
    IndexHit NextEntry() override;
    // Both throw std::out_of_range for an entry number outside the loaded list.
    std::string GetHitText(const IndexHit& hit) override;
    PageLocation GetHitTarget(const IndexHit& hit) override;
    void Unload() override;
    // One line per entry whose title has no "**": the captions, the page label, the position
    // key, the title and the word's rectangle at the hit. A hit beyond the document's pages
    // ends the export with v5r::SubtaskFailedException.
    void ExportToText(const std::string& folder, const std::string& caption1,
                      const std::string& caption2, const std::string& prefix,
                      std::int32_t resolutionWidth, Section& section, bool force,
                      const std::shared_ptr<v5r::TaskProgress>& progress) override;

    // Reads the list when it is not loaded; errors of the document propagate.
    void Load();
    const std::vector<Entry>& GetEntries() const { return entries_; }
    bool IsLoaded() const { return loaded_; }

private:
    // Where the export puts its hits: the section's pages measured by one screen device.
    struct ExportPlace {
        ExportPlace(Section& s, std::int32_t pages, bool inArticles, std::int32_t width)
            : section(s), pageCount(pages), articles(inArticles), resolutionWidth(width) {}

        Section& section;
        std::int32_t pageCount;
        bool articles;
        std::int32_t resolutionWidth;
        PdfDevice_Interactive device;
        std::int32_t attachedPage = -1;

        // Throws v5r::SubtaskFailedException for a page the section lacks.
        HitPlace Locate(const PageLocation& location);
    };

    const Entry& EntryOf(const IndexHit& hit) const;
    // Where a hit on the entry's thread leads: its first bead on its page.
    PageLocation BeadTarget(const Entry& entry) const;
    void ExportEntries(std::ostream& out, const std::array<std::string, 3>& captions,
                       std::int32_t resolutionWidth, Section& section,
                       const std::shared_ptr<v5r::TaskProgress>& progress);

    bool loaded_ = false;
    SectionPDF* section_;
    std::vector<Entry> entries_;
    // The keys in list order, for the prefix search.
    std::vector<std::string> keys_;
    std::size_t cursor_ = 0;
    std::shared_ptr<PdfDocument> document_;
};

}  // namespace Kv
