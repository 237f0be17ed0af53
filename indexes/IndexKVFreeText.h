#pragma once
// The free-text index of a section: keyword searches (the keyword panes' multi-field index)
// and phone-number searches (role 9) over the reader of the index's files. The reader looks
// the words up and keeps the matched occurrences; this class opens it on first use, hands out
// the occurrences of the last query as hits numbered by their place in that list, and gives
// each hit its display text, its record text and its place on the page.
//
// Used by one thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/sections/RecordedIndex.h"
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
    // The display text's fields (not the record's).
    std::vector<std::string> GetRecordFields(const IndexHit& hit) override;

    // Opens the reader once; the reader's open result, true when already open.
    bool Open();
    // Opens, then tells whether the whole index is at hand (local, or completely downloaded).
    bool IsReady();
    // The last query as the reader searched it.
    const std::string& GetLastQuery() const { return lastQuery_; }
    // The reader's list of the last query's occurrences.
    std::size_t GetResultCount() const { return results_.size(); }

private:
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
