#pragma once
// The free-text index of a section: keyword searches (the keyword panes' multi-field index)
// and phone-number searches (role 9) over the reader of the index's files. The reader looks
// the words up and keeps the matched occurrences; this class opens it on first use, hands out
// the occurrences of the last query as hits numbered by their place in that list, and gives
// each hit its display text, its record text and its place on the page.
//
// Used by one thread at a time.

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "book/sections/RecordedIndex.h"
#include "indexes/ResultGroup.h"
#include "support/keyed/V5R_FreeTextIndex.h"

class V5R_MultiIndex;

namespace Kv {

class Section;

class IndexKVFreeText : public RecordedIndex {
public:
    // The role of phone-number indexes; every other role searches keywords.
    static constexpr std::int32_t kPhoneRole = 9;
    // The role of the keyword index a section searches its keyword panes with.
    static constexpr std::int32_t kKeywordRole = 8;

    explicit IndexKVFreeText(Record record);
    ~IndexKVFreeText() override;

    // Makes the book reader build this class for free-text index records.
    static void Install();
    // The section's first role-8 index when it is a free-text index; null otherwise (also
    // when a later role-8 index is one).
    static IndexKVFreeText* OfSection(const Section& section);

    // The words of the query (or, with '|' in it, the parts between the bars) in one listing;
    // exact tells that every word was used, truncated that the reader's hit limit cut the list.
    std::vector<IndexHit> FindMatches(std::string& query, bool* exact, bool* truncated) override;
    // The query run by one of the numbered kinds of the keyword panes; an all-digit query is
    // also tried as a phone number grouped by the country's pattern. Kinds outside 1..13 and
    // phone indexes search as FindMatches does.
    virtual std::vector<IndexHit> FindByKind(std::string& query, bool* exact, bool* truncated,
                                             std::int32_t kind, const std::string& country);

    // The index offers no browsing: both give entry 0.
    IndexHit FirstEntry() override;
    IndexHit NextEntry() override;
    // Announces the records of hits [first, last] so that an online flat file sends them in
    // one batch of byte ranges.
    void PrefetchHits(const std::vector<IndexHit>& hits, std::int32_t first,
                      std::int32_t last) override;
    void ReadAheadHits(const std::vector<IndexHit>& hits, std::int32_t first,
                       std::int32_t last) override;
    // Keep the reader's files open between the reads of a walk over many hits.
    void BeginAccess() override;
    void EndAccess() override;
    // An entry number at or past the end of the last query's list throws std::out_of_range.
    std::string GetHitText(const IndexHit& hit) override;
    PageLocation GetHitTarget(const IndexHit& hit) override;
    std::string GetRecordText(const IndexHit& hit) override;
    void Unload() override;
    bool Validate(std::vector<std::string>& problems) override;
    // Every entry in page order with its page's reading position and its box in output
    // pixels, into the index export file, which is replaced only when the whole export
    // succeeded. An entry on a page the section lacks throws v5r::SubtaskFailedException.
    void ExportToText(const std::string& folder, const std::string& caption1,
                      const std::string& caption2, const std::string& prefix,
                      std::int32_t resolution, Section& section, bool force,
                      const std::shared_ptr<v5r::TaskProgress>& progress) override;
    // The display text's fields (not the record's).
    std::vector<std::string> GetRecordFields(const IndexHit& hit) override;

    // The keyword panes' result trees. Each builder takes the hit list of this index's last
    // query, appends its groups to `groups` and returns the number the pane adds to its count
    // of results; the records are read in one batch. A hit list of an older query throws
    // std::out_of_range.
    //
    // Headings (field 0 equal to field 1) with the listings after each; the number of
    // headings.
    std::int32_t AddCategoryHits(const std::vector<IndexHit>& hits,
                                 std::vector<ResultGroup>& groups);
    // A group per business name, an item per distinct second field; the number of items.
    std::int32_t AddBusinessNameHits(const std::vector<IndexHit>& hits,
                                     std::vector<ResultGroup>& groups);
    // A group per listing name (the heading in sections of type 4), an item per page, titled
    // with the page word and the page's label; the number of hits.
    std::int32_t AddListingHits(const std::vector<IndexHit>& hits, std::vector<ResultGroup>& groups,
                                Section& section, const std::string& pageWord);
    // As AddListingHits, a guide's name cut to what follows its first '-'.
    std::int32_t AddGuideHits(const std::vector<IndexHit>& hits, std::vector<ResultGroup>& groups,
                              Section& section, const std::string& pageWord);
    // A group per second field, an item per first field and record kind; the number of items.
    std::int32_t AddMultiListingHits(const std::vector<IndexHit>& hits,
                                     std::vector<ResultGroup>& groups);
    // AddMultiListingHits for indexes of the newer layout, else AddListingHits.
    std::int32_t AddTextHits(const std::vector<IndexHit>& hits, std::vector<ResultGroup>& groups,
                             Section& section, const std::string& pageWord);
    // Two levels as AddBusinessNameHits (the number of items), or one group per run of equal
    // names counting the run in its title (the number of hits).
    std::int32_t AddWhitePageHits(const std::vector<IndexHit>& hits,
                                  std::vector<ResultGroup>& groups, bool twoLevels);

    // Opens the reader once; the reader's open result, true when already open.
    bool Open();
    // Opens, then tells whether the whole index is at hand (local, or completely downloaded).
    bool IsReady();
    // The last query as the reader searched it.
    const std::string& GetLastQuery() const { return lastQuery_; }
    // The page index and the record kind of a hit's occurrence; an entry number at or past the
    // end of the last query's list throws std::out_of_range.
    std::int32_t GetHitPage(const IndexHit& hit);
    std::int32_t GetHitRecordKind(const IndexHit& hit);
    // Opens, then tells whether the index file has the newer layout, whose occurrences carry a
    // record kind.
    bool HasRecordKinds();
    // The reader's list of the last query's occurrences.
    std::size_t GetResultCount() const { return results_.size(); }

private:
    // Runs a builder over the hits inside one access bracket with the records read ahead.
    template <typename Build>
    std::int32_t Grouped(const std::vector<IndexHit>& hits, Build build);
    std::int32_t AddPageHits(const std::vector<IndexHit>& hits, std::vector<ResultGroup>& groups,
                             Section& section, const std::string& pageWord, bool guides);
    V5R_FreeTextHit& Entry(const IndexHit& hit);
    // Runs one query of the reader. A failed query leaves no result, and the reader is made
    // anew on next use; a block of the index file that could not be read fails the query
    // instead of passing for a word the index does not hold.
    template <typename Query>
    void Guarded(Query query);
    std::vector<IndexHit> RunQuery(std::string& query, bool* exact, bool* truncated);
    // One run of the multi-field reader with a selector pair.
    void RunKind(std::string& query, int which, int order, bool& exact, bool& truncated);
    std::vector<IndexHit> Finish(bool exact, bool truncated, bool* exactOut, bool* truncatedOut);
    // The two passes of ExportToText over one count of steps.
    struct Progress {
        std::shared_ptr<v5r::TaskProgress> progress;
        std::int32_t step;
        std::int32_t total;
    };
    void SortEntriesByPage(const std::string& workPath, std::int32_t pageCount, Progress& steps);
    void WriteSortedEntries(const std::string& workPath, std::ostream& out,
                            const std::array<std::string, 3>& captions, std::int32_t resolution,
                            Section& section, Progress& steps);
    // A field read in the standard code, as the display encoding shows it.
    std::string Displayed(std::string field);

    V5R_FreeTextIndex::Hits results_;
    std::string lastQuery_;
    std::unique_ptr<V5R_FreeTextIndex> reader_;
    // The same reader as a multi-field reader; null for phone indexes.
    V5R_MultiIndex* multi_ = nullptr;
    bool opened_ = false;
};

}  // namespace Kv
