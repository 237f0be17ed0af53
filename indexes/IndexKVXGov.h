#pragma once
// The index of a government section: a list file that names every entry printed on the
// section's pages with its page and the rectangle it covers. Prefix searches over the entry
// texts, browsing in text order, and a hit leads to the middle of the entry's rectangle. The
// file also gives the number of the section's first page and its page count.
//
// List file (a local path or URL), one record a line, fields separated by '|':
//   page|left|top|right|bottom|text
// Numbers read as atoi reads them (anything else is 0), a missing text is empty, further
// fields and empty lines are skipped. Records of one page stand together. A file that is
// missing or cannot be read, is empty, or ends inside a record's fields throws v5r::FileFault
// naming it; a list of empty lines is an empty index (page count 0, first page -1). Used on
// one thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "book/sections/RecordedIndex.h"
#include "support/core/FontEncoding.h"

class V5R_Fstream;

namespace Kv {

class IndexKVXGov : public RecordedIndex {
public:
    struct Entry {
        std::int32_t number = 0;
        std::string text;
        // The record's page number minus the first page.
        std::int32_t pageIndex = 0;
        // Page pixels, left <= right and top <= bottom.
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::int32_t right = 0;
        std::int32_t bottom = 0;
    };

    IndexKVXGov(std::string name, std::int32_t roleId, std::int32_t sectionType,
                std::string listFilePath);
    explicit IndexKVXGov(Record record);
    ~IndexKVXGov() override;

    // Makes book files create this class for their government index lines.
    static void Install();

    std::int16_t GetFirstPage();
    std::int16_t GetPageCount();
    // The pages of the government section the list belongs to: its first page and page count,
    // section type 3.
    std::optional<ListedPages> GetListedPages() override;

    // Prefix search over the texts; the query is made plain and upper-cased in place. A query
    // no text begins with is tried shorter, word by word and then letter by letter down to the
    // empty text, which every entry begins with.
    std::vector<IndexHit> FindMatches(std::string& query, bool* exact, bool* truncated) override;
    IndexHit FirstEntry() override;
    IndexHit NextEntry() override;
    // Both throw std::out_of_range for an entry number outside the loaded list.
    std::string GetHitText(const IndexHit& hit) override;
    PageLocation GetHitTarget(const IndexHit& hit) override;
    // Drops the entries; the first page and page count keep their values.
    void Unload() override;

    // Reads the list file unless it is read; throws v5r::FileFault for a file it cannot use.
    void Load();
    const std::vector<Entry>& GetEntries() const { return entries_; }

private:
    void ReadRecords(V5R_Fstream& in);
    // ReadRecordLine; a line too long for any list is damage.
    bool ReadListLine(V5R_Fstream& in, std::string& line);
    // Throws the file's fault: unreadable when the read failed, else damaged.
    [[noreturn]] void Damaged(const V5R_Fstream& in);
    const Entry& EntryOf(const IndexHit& hit) const;

    bool loaded_ = false;
    std::vector<Entry> entries_;
    std::vector<std::string> keys_;
    std::size_t cursor_ = 0;
    std::int16_t firstPage_ = -1;
    std::int16_t pageCount_ = 0;
    v5r::FontEncoding nameEncoding_;
};

}  // namespace Kv
