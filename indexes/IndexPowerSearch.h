#pragma once
// The multi-field search over one table of a power-search database (the reverse search). A
// search takes criteria on several fields: the most selective field index (fewest keys with
// the value as prefix) gives the first hit list, other selective field indexes narrow it by
// sorted intersection in memory, and the remaining criteria are checked on the records read
// from the table's flat file, whose byte ranges are announced together first. A hit carries
// the record's byte offset as entry number and its length as second number.
//
// The table owns the index. Plain FindMatches queries find nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "book/sections/RecordedIndex.h"

namespace Kv {

class DBTable;
class IndexKVMapIndex;

class IndexPowerSearch : public RecordedIndex {
public:
    static constexpr std::int32_t kRoleId = 7;
    static constexpr std::int32_t kSectionType = 10;
    // An index with at most this many keys for a value narrows the hits by intersection;
    // a less selective one is checked on the records.
    static constexpr std::int32_t kMaxIntersectedKeys = 500;

    // A value for one field: by its position in the table's fields (indexed criteria) or by
    // its field number (plain criteria).
    struct Criterion {
        std::int32_t field = 0;
        std::string value;
    };

    IndexPowerSearch(std::string name, std::int32_t sectionType, DBTable& table);

    std::vector<IndexHit> FindMatches(std::string&, bool*, bool*) override { return {}; }
    IndexHit FirstEntry() override { return IndexHit(0); }
    IndexHit NextEntry() override { return IndexHit(0); }
    // The record of the hit.
    std::string GetRecordText(const IndexHit& hit) override;
    // True when the table's flat file exists.
    bool Validate(std::vector<std::string>& messages) override;

    // The records that match every indexed criterion and, when plain criteria name fields of
    // the table, at least one of those. A record too short for a criterion's field reads that
    // field as empty. Errors of the field index files propagate.
    std::vector<IndexHit> SearchByCriteria(std::vector<Criterion> indexed, bool* exact,
                                           bool* truncated, const std::vector<Criterion>& plain);
    // True when every indexed field has at least threshold keys beginning with its value.
    bool CheckCriteria(const std::vector<Criterion>& indexed, std::int32_t threshold);

    // The reverse search's criteria name fields by number. The records that satisfy every
    // criterion; none when a criterion names a field the table does not have.
    std::vector<IndexHit> FindByCriteria(const std::vector<Criterion>& byNumber, bool* exact,
                                         bool* truncated);
    // True unless the search index of some criterion's field has fewer than threshold keys
    // beginning with its value.
    bool IsBroadSearch(const std::vector<Criterion>& byNumber, std::int32_t threshold);

    // The reverse-search pane reads the records of its hits between these two.
    void OpenTable();
    void CloseTable();
    // Announces the records of hits [first, last) to the flat file.
    void PrefetchRecords(const std::vector<IndexHit>& hits, std::int32_t first, std::int32_t last);

    DBTable& GetTable() const { return table_; }

private:
    // The criteria by field position; false when a field is not in the table.
    bool ToPositions(const std::vector<Criterion>& byNumber, std::vector<Criterion>& byPosition) const;
    IndexKVMapIndex* FirstIndexOf(std::int32_t position) const;
    // The records of the hits that pass the checks of set-aside and plain criteria.
    std::vector<IndexHit> FilterRecords(const std::vector<IndexHit>& hits,
                                        const std::vector<Criterion>& setAside,
                                        const std::vector<Criterion>& plain);
    bool Passes(const IndexHit& hit, const std::vector<Criterion>& setAside,
                const std::vector<Criterion>& plain);

    DBTable& table_;
};

}  // namespace Kv
