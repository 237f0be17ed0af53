/*
 * Searches a table by several field criteria at once, using the prefix indexes of its columns as
 * far as they help and reading records for the rest. The criterion with the fewest matching keys
 * gives the first set of hits, and other indexed criteria narrow it by entry number. Criteria
 * without an index, or with too many keys, are checked against the text of each remaining record.
 * Callers give field numbers, which are turned into column positions before the indexes are asked.
 * The table is shared with the caller, who may keep it open over several searches.
 */
#include "indexes/IndexPowerSearch.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "indexes/DBTable.h"
#include "indexes/IndexKVMapIndex.h"

namespace Kv {

namespace {

RecordedIndex::Record PowerSearchRecord(std::string name, std::int32_t sectionType) {
    RecordedIndex::Record record;
    record.name = std::move(name);
    record.roleId = IndexPowerSearch::kRoleId;
    record.sectionType = sectionType;
    record.languageCode = "enu";
    record.kind = Index::kPowerSearch;
    return record;
}

// Field position of the record (fields end at every '|'); a field the record lacks reads as
// empty.
std::string_view FieldOf(std::string_view record, std::int32_t position) {
    // For "A|B|C" position 1 gives "B" and position 3 gives an empty view. The result points into
    // the record's text, which has to outlive it.
    if (position < 0) return {};
    for (std::int32_t i = 0; i < position; ++i) {
        const std::size_t bar = record.find('|');
        if (bar == std::string_view::npos) return {};
        record.remove_prefix(bar + 1);
    }
    return record.substr(0, record.find('|'));
}

// Puts hits in order of entry number, which the binary search in Intersect depends on.
void SortByEntry(std::vector<IndexHit>& hits) {
    std::stable_sort(hits.begin(), hits.end(), [](const IndexHit& a, const IndexHit& b) {
        return a.GetEntry() < b.GetEntry();
    });
}

// Keeps the hits whose entry number is also one of the sorted list's.
void Intersect(std::vector<IndexHit>& hits, const std::vector<IndexHit>& sorted) {
    // Hits that stay are the ones from the first list, with its second numbers; the sorted list
    // serves as a filter only.
    std::erase_if(hits, [&sorted](const IndexHit& hit) {
        return !std::binary_search(
            sorted.begin(), sorted.end(), hit,
            [](const IndexHit& a, const IndexHit& b) { return a.GetEntry() < b.GetEntry(); });
    });
}

}  // namespace

IndexPowerSearch::IndexPowerSearch(std::string name, std::int32_t sectionType, DBTable& table)
    : RecordedIndex(PowerSearchRecord(std::move(name), sectionType)), table_(table) {}

std::string IndexPowerSearch::GetRecordText(const IndexHit& hit) {
    std::string text = table_.ReadRecord(hit.GetEntry(), hit.GetSecondNumber());
    if (!GetMachineInfo().UseEncoding2()) return text;
    return GetDataEncoding().ToMacText(text);
}

bool IndexPowerSearch::Validate(std::vector<std::string>& messages) {
    const std::string& path = table_.GetFileName();
    std::error_code error;
    // The error_code form makes a path that cannot be examined count as missing instead of
    // throwing.
    if (!path.empty() && std::filesystem::is_regular_file(path, error)) return true;
    messages.push_back("[63] IndexPowerSearch file missing: " + path + ".");
    return false;
}

// Null means that the position is outside the table or that its column has no index. The table
// keeps ownership of the index returned.
IndexKVMapIndex* IndexPowerSearch::FirstIndexOf(std::int32_t position) const {
    const auto& fields = table_.GetFields();
    if (position < 0 || static_cast<std::size_t>(position) >= fields.size()) return nullptr;
    return fields[static_cast<std::size_t>(position)].first.get();
}

// Takes the indexed criteria by value because their keys are normalised in place. A hit has to
// meet all of them, and also at least one plain criterion if any can be placed.
std::vector<IndexHit> IndexPowerSearch::SearchByCriteria(std::vector<Criterion> indexed,
                                                         bool* exact, bool* truncated,
                                                         const std::vector<Criterion>& plain) {
    if (indexed.empty()) return {};
    for (Criterion& criterion : indexed) NormaliseKey(criterion.value, GetQueryEncoding());

    // The pivot is the most selective index; ties keep the earlier criterion.
    const Criterion* pivot = nullptr;
    std::int32_t pivotCount = 0;
    std::vector<const Criterion*> others;
    // With key counts 500, 20, no index and 300, the first criterion starts as pivot and is moved
    // to others when the second beats it; the last two go to others directly. The pointers refer
    // to elements of indexed, which must not change size from here on.
    for (const Criterion& criterion : indexed) {
        IndexKVMapIndex* index = FirstIndexOf(criterion.field);
        if (!index) {
            others.push_back(&criterion);
            continue;
        }
        const std::int32_t count = index->CountKeysWithPrefix(criterion.value);
        if (pivot && count >= pivotCount) {
            others.push_back(&criterion);
            continue;
        }
        if (pivot) others.push_back(pivot);
        pivot = &criterion;
        pivotCount = count;
    }
    // A count of 0 means that no key begins with the value, so no record can meet all criteria.
    // Without any index there is nothing to start from.
    if (!pivot || pivotCount == 0) return {};

    // FindMatches takes its query by reference and may rewrite it, so it gets a copy and the
    // criterion stays intact.
    std::string query = pivot->value;
    std::vector<IndexHit> hits = FirstIndexOf(pivot->field)->FindMatches(query, exact, truncated);
    SortByEntry(hits);

    std::vector<Criterion> setAside;
    for (const Criterion* criterion : others) {
        if (hits.empty()) break;
        IndexKVMapIndex* index = FirstIndexOf(criterion->field);
        // Fetching and sorting a very long hit list costs more than it narrows, so a broad
        // criterion is checked on the records instead, as is one without an index.
        if (!index || index->CountKeysWithPrefix(criterion->value) > kMaxIntersectedKeys) {
            setAside.push_back(*criterion);
            continue;
        }
        query = criterion->value;
        std::vector<IndexHit> narrowing = index->FindMatches(query, exact, truncated);
        SortByEntry(narrowing);
        Intersect(hits, narrowing);
    }
    // If the indexes have settled every criterion, no record has to be read.
    if (hits.empty() || (setAside.empty() && plain.empty())) return hits;
    return FilterRecords(hits, setAside, plain);
}

std::vector<IndexHit> IndexPowerSearch::FilterRecords(const std::vector<IndexHit>& hits,
                                                      const std::vector<Criterion>& setAside,
                                                      const std::vector<Criterion>& plain) {
    std::vector<Criterion> placed;
    for (const Criterion& criterion : plain) {
        // Plain criteria still carry field numbers, while those set aside already carry positions.
        // Numbers the table does not know are dropped.
        const std::int32_t position = table_.FindFieldPosition(criterion.field);
        if (position >= 0) placed.push_back({position, criterion.value});
    }
    // A search whose caller has not opened the table reads its records in a series of its own.
    const bool ownSeries = !table_.IsOpen();
    if (ownSeries) table_.Open();
    // All reads are queued before the first record is asked for, and inside the open series.
    PrefetchRecords(hits, 0, static_cast<std::int32_t>(hits.size()));
    std::vector<IndexHit> kept;
    for (const IndexHit& hit : hits) {
        if (Passes(hit, setAside, placed)) kept.push_back(hit);
    }
    // Closes only a series opened here; one the caller opened stays open for its further reads.
    if (ownSeries) table_.Close();
    return kept;
}

// Criteria set aside must all hold, but of the plain ones a single match is enough. With "SMITH"
// set aside for one field and "NY" plain for two others, a record needs SMITH and NY in either of
// the two. Fields are compared by prefix, not as a whole.
bool IndexPowerSearch::Passes(const IndexHit& hit, const std::vector<Criterion>& setAside,
                              const std::vector<Criterion>& plain) {
    const std::string text = GetRecordText(hit);
    const auto holds = [&text](const Criterion& criterion) {
        return FieldOf(text, criterion.field).starts_with(criterion.value);
    };
    if (!std::all_of(setAside.begin(), setAside.end(), holds)) return false;
    return plain.empty() || std::any_of(plain.begin(), plain.end(), holds);
}

// True when no indexed criterion has fewer matching keys than the threshold. Criteria without an
// index have no say, so a list of those, or an empty one, also gives true.
bool IndexPowerSearch::CheckCriteria(const std::vector<Criterion>& indexed,
                                     std::int32_t threshold) {
    for (const Criterion& criterion : indexed) {
        IndexKVMapIndex* index = FirstIndexOf(criterion.field);
        if (index && index->CountKeysWithPrefix(criterion.value) < threshold) return false;
    }
    return true;
}

// Stops at the first field number the table does not know. byPosition then holds the criteria
// converted before it.
bool IndexPowerSearch::ToPositions(const std::vector<Criterion>& byNumber,
                                   std::vector<Criterion>& byPosition) const {
    for (const Criterion& criterion : byNumber) {
        const std::int32_t position = table_.FindFieldPosition(criterion.field);
        if (position < 0) return false;
        byPosition.push_back({position, criterion.value});
    }
    return true;
}

std::vector<IndexHit> IndexPowerSearch::FindByCriteria(const std::vector<Criterion>& byNumber,
                                                       bool* exact, bool* truncated) {
    std::vector<Criterion> indexed;
    // An unknown field can match no record, so the whole search is empty rather than run without
    // that criterion.
    if (!ToPositions(byNumber, indexed)) return {};
    return SearchByCriteria(std::move(indexed), exact, truncated, {});
}

bool IndexPowerSearch::IsBroadSearch(const std::vector<Criterion>& byNumber,
                                     std::int32_t threshold) {
    std::vector<Criterion> indexed;
    ToPositions(byNumber, indexed);
    return CheckCriteria(indexed, threshold);
}

// Opening the table around several searches keeps FilterRecords from opening and closing a series
// for each.
void IndexPowerSearch::OpenTable() { table_.Open(); }

void IndexPowerSearch::CloseTable() { table_.Close(); }

// Queues the hits from first up to but not including last, cut to the list: with 5 hits, -2 and 9
// queue hits 0 to 4. A range past the end queues nothing.
void IndexPowerSearch::PrefetchRecords(const std::vector<IndexHit>& hits, std::int32_t first,
                                       std::int32_t last) {
    const auto end =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(last, 0)), hits.size());
    for (auto i = static_cast<std::size_t>(std::max(first, 0)); i < end; ++i)
        table_.QueueRead(hits[i].GetEntry(), hits[i].GetSecondNumber());
}

}  // namespace Kv
