#pragma once
// The keyed index of one field of a power-search table: a keyed file (V5R_Index) whose keys are
// the field's normalised values and whose records point into the table's flat file by byte
// offset and length. A search answers every record whose key begins with the query; its hits
// carry the flat-file offset as entry number and the record length as second number, and the
// table reads them. Browsing (inherited) gives index record numbers, which GetHitText serves.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "indexes/IndexKVMapFile.h"

class V5R_Index;

namespace Kv {

class DBTable;

class IndexKVMapIndex : public IndexKVMapFile {
public:
    // Role id and section type of the field indexes that schema and book lines make.
    static constexpr std::int32_t kFieldRoleId = 6;
    static constexpr std::int32_t kFieldSectionType = 10;

    // Nothing is opened until the first search.
    IndexKVMapIndex(std::string name, std::int32_t roleId, std::int32_t sectionType,
                    std::string indexPath, std::string indexName, const DBTable& table);
    ~IndexKVMapIndex() override;

    // All records whose key begins with the query, in key order; with none, the nearest record
    // alone and the exact flag clear. Never truncated. Throws v5r::V5R_INTERRUPT_EXCEPTION when
    // Escape stops the walk.
    std::vector<IndexHit> FindMatches(std::string& query, bool* exact, bool* truncated) override;
    // The key of the index record the hit numbers.
    std::string GetHitText(const IndexHit& hit) override;

    const std::string& GetRecordFilePath() const { return recordFilePath_; }

protected:
    std::unique_ptr<V5R_MapFile> AttachReader() override;

private:
    V5R_Index& IndexFile();
    IndexHit HitOf(std::int32_t record);
    std::vector<IndexHit> FindMatchSet(std::int32_t first, const std::string& query);

    std::string recordFilePath_;
};

}  // namespace Kv
