#pragma once
// The outline (bookmarks) of a PDF section's document as a flat list in reading order, each
// entry indented by six blanks a level; a document without an outline lists its article
// threads instead (titles beginning with '*' left out). It is browsed, not searched. The
// outline of a tear-page collection (role id 5) is also edited through the page edits of its
// section: each edit changes the document's first-level outline items first and the list
// only once that edit went through, so the list never shows what the document lacks.
//
// The document is taken from the section on first use and kept until Unload. Like every
// index it is used on the user-interface thread only.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "book/sections/RecordedIndex.h"
#include "pdf/document/PdfLink.h"

class PdfDirectObj;
class PdfDocument;
class PdfOutlineItem;

namespace Kv {

class SectionPDF;

class IndexAdobeOutline : public RecordedIndex {
public:
    // Role id of a tear-page collection's outline, the only one that takes edits.
    static constexpr std::int32_t kEditableRole = 5;
    // Blanks a nesting level indents an entry's title.
    static constexpr std::size_t kIndent = 6;
    // Deeper outline levels than this are not listed.
    static constexpr std::size_t kMaxDepth = 64;

    struct Entry {
        std::int32_t number = 0;
        // Indented title, as listed.
        std::string title;
        // The title without indentation, normalised as a key.
        std::string key;
        PdfLink link;
    };

    IndexAdobeOutline(std::string name, std::int32_t roleId, std::int32_t sectionType,
                      std::string languageCode, SectionPDF* section);
    // From a book-file record; the owner must be a PDF section (else the list stays empty).
    explicit IndexAdobeOutline(Record record);
    ~IndexAdobeOutline() override;

    // Makes book files create this class for their outline index lines.
    static void Install();

    // Outlines are browsed only: no query finds anything.
    std::vector<IndexHit> FindMatches(std::string& query, bool* exact, bool* truncated) override;
    IndexHit FirstEntry() override;
    IndexHit NextEntry() override;
    // Both throw std::out_of_range for an entry number outside the list.
    std::string GetHitText(const IndexHit& hit) override;
    PageLocation GetHitTarget(const IndexHit& hit) override;
    void Unload() override;
    void DeleteEntry(std::int32_t position) override;
    void InsertEntryBefore(std::int32_t position, const std::string& title) override;
    void InsertEntryAfter(std::int32_t position, const std::string& title) override;
    void RenameEntry(std::int32_t position, const std::string& title) override;

    // Reads the list when it is not loaded; errors of the document propagate.
    void Load();
    const std::vector<Entry>& GetEntries() const { return entries_; }
    bool IsLoaded() const { return loaded_; }

private:
    void WalkOutline(PdfOutlineItem& parent, std::int32_t& counter, std::size_t depth,
                     std::set<PdfDirectObj*>& visited);
    void LoadThreads();
    void Renumber();
    void Insert(std::int32_t position, const std::string& title, bool after);
    // The first-level outline item at a position; invalid when the outline has fewer.
    PdfOutlineItem FirstLevelItem(std::int32_t position);
    const Entry& EntryOf(const IndexHit& hit) const;
    bool IsEditable() const { return GetRoleId() == kEditableRole; }

    bool loaded_ = false;
    SectionPDF* section_;
    std::vector<Entry> entries_;
    std::size_t cursor_ = 0;
    std::shared_ptr<PdfDocument> document_;
};

}  // namespace Kv
