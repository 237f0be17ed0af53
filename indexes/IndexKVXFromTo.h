#pragma once
// The name index of a page-description section: a list file that gives, for every page, the
// first and the last listing name printed on it, like the guide words of a printed directory.
// A search finds the page whose name range holds the query, asks that page for the listing
// that matches best and returns one hit at that listing. The file also gives the section's
// type, its page count and the number of its first page.
//
// List file (a local path or URL): the section type ("RESIDENCE", "BUSINESS", "BUS/RES" or
// "RES/BUS", any case), the page count, then two lines per page, "page|first name" and
// "page|last name"; empty lines between records are skipped, further fields ignored. The file
// is read on first use. A file that is missing or cannot be read, or that ends before its
// header's second line has ended or inside a record, throws v5r::FileFault naming it; a list
// without records is an empty index (first page -1), and a search of it finds nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/sections/RecordedIndex.h"
#include "indexes/ListingPages.h"
#include "support/core/FontEncoding.h"

class V5R_Fstream;

namespace Kv {

class IndexKVXFromTo : public RecordedIndex {
public:
    static constexpr std::int32_t kResidence = 5;
    static constexpr std::int32_t kBusiness = 6;
    static constexpr std::int32_t kMixed = 7;

    struct Entry {
        std::int32_t number = 0;
        // The page's number minus the first page.
        std::int32_t pageIndex = 0;
        std::string firstName;
        std::string lastName;
    };

    IndexKVXFromTo(std::string name, std::int32_t roleId, std::int32_t sectionType,
                   std::string listFilePath);
    explicit IndexKVXFromTo(Record record);
    ~IndexKVXFromTo() override;

    // Makes book files create this class for their page-range index lines.
    static void Install();

    // The pages a search asks for listings; not owned. Without them a search leads to the
    // page whose range holds the query.
    void SetListingPages(ListingPages* pages) { pages_ = pages; }

    std::int16_t GetFirstPage();
    std::int16_t GetPageCount();
    // The section type as the list file's first line gives it (else the constructor's).
    std::int32_t GetListSectionType();
    std::optional<ListedPages> GetListedPages() override;
    // A page-description section's pages become the pages a search asks for listings.
    void SetSection(Section* section) override;

    // One hit at the best listing; none when the list is empty. The query is upper-cased in
    // place; the exact flag tells whether a listing begins with it.
    std::vector<IndexHit> FindMatches(std::string& query, bool* exact, bool* truncated) override;
    IndexHit FirstEntry() override { return IndexHit(0); }
    IndexHit NextEntry() override { return IndexHit(0); }
    std::string GetHitText(const IndexHit& hit) override { return hit.GetText(); }
    PageLocation GetHitTarget(const IndexHit& hit) override { return hit.GetLocation(); }
    void Unload() override;

    // Reads the list file unless it is read; throws v5r::FileFault for a file it cannot use.
    void Load();
    const std::vector<Entry>& GetEntries() const { return entries_; }
    // The position of the entry whose page should hold the name; the list must not be empty.
    std::size_t FindPageEntry(const std::string& name) const;
    // Compares the first name.size() bytes of a stored name with the name, as unsigned bytes:
    // 0 when the stored name begins with it, negative when it is less or ends first.
    static int ComparePrefix(const std::string& stored, const std::string& name);

private:
    struct Candidate {
        std::int32_t page = 0;
        ListingPages::Match match;
    };

    void SetSectionTypeFromText(const std::string& line);
    void ReadRecords(V5R_Fstream& in);
    // ReadRecordLine; a line too long for any list is damage.
    bool ReadListLine(V5R_Fstream& in, std::string& line);
    // Throws the file's fault: unreadable when the read failed, else damaged.
    [[noreturn]] void Damaged(const V5R_Fstream& in);
    // On the page whose range holds pageName, the listing that matches text best.
    Candidate Find(const std::string& pageName, const std::string& text, bool replacePrefixes);
    Candidate FindOnPage(std::int32_t page, const std::string& text, bool replacePrefixes);
    // True when the listing begins with the whole text as a word.
    bool BeginsWithWord(const Candidate& candidate, const std::string& text);
    IndexHit MakeHit(const Candidate& candidate);
    IndexHit FindResidence(const std::string& query, bool* exact);
    IndexHit FindBusiness(const std::string& query, bool* exact);

    bool loaded_ = false;
    std::vector<Entry> entries_;
    ListingPages* pages_ = nullptr;
    std::unique_ptr<ListingPages> sectionPages_;
    std::int16_t firstPage_ = -1;
    std::int16_t pageCount_ = 0;
    v5r::FontEncoding nameEncoding_;
};

}  // namespace Kv
