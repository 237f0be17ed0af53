/*
 * Looks up a query in a keyed file and turns the matching index records into places in a table's
 * flat file. FindMatches locates the first record, FindMatchSet walks on from there, and HitOf
 * converts each record number into an offset and a length. GetHitText takes index record numbers
 * instead, so the hits of a search must not be passed to it. All of them rely on AttachReader
 * having supplied a V5R_Index as the reader.
 */
#include "indexes/IndexKVMapIndex.h"

#include <cstring>

#include "indexes/DBTable.h"
#include "support/core/V5R_Exception.h"
#include "support/keyed/V5R_Index.h"

namespace Kv {

namespace {

// Keeps the index file open between the reads of one search.
class AccessSeries {
public:
    explicit AccessSeries(V5R_MapFile& file) : file_(file) { file_.BeginAccess(); }
    // Runs on exceptions too, so an interrupted walk or a damaged file still ends the access.
    ~AccessSeries() { file_.EndAccess(); }
    AccessSeries(const AccessSeries&) = delete;
    AccessSeries& operator=(const AccessSeries&) = delete;

private:
    V5R_MapFile& file_;
};

}  // namespace

// Only the table's file name is kept, so this object holds no reference to the table.
IndexKVMapIndex::IndexKVMapIndex(std::string name, std::int32_t roleId, std::int32_t sectionType,
                                 std::string indexPath, std::string indexName, const DBTable& table)
    : IndexKVMapFile(std::move(name), roleId, sectionType, "enu", std::move(indexPath),
                     std::move(indexName), false),
      recordFilePath_(table.GetFileName()) {}

IndexKVMapIndex::~IndexKVMapIndex() = default;

std::unique_ptr<V5R_MapFile> IndexKVMapIndex::AttachReader() {
    auto file = std::make_unique<V5R_Index>();
    file->Open(GetMapFilePath(), recordFilePath_, v5r::FontEncoding::kWinAnsi);
    return file;
}

V5R_Index& IndexKVMapIndex::IndexFile() {
    // AttachReader made the reader, so it is a V5R_Index.
    return static_cast<V5R_Index&>(Reader());
}

IndexHit IndexKVMapIndex::HitOf(std::int32_t record) {
    V5R_Index& file = IndexFile();
    return IndexHit(file.GetDataOffset(record), file.GetDataLen(record));
}

// Unlike the inherited search, this one does not normalise the query: its bytes must already have
// the form of the keys.
std::vector<IndexHit> IndexKVMapIndex::FindMatches(std::string& query, bool* exact,
                                                   bool* truncated) {
    if (exact) *exact = true;
    if (truncated) *truncated = false;
    V5R_Index& file = IndexFile();
    const AccessSeries series(file);
    if (file.GetRecordCountOfFile() == 0) {
        if (exact) *exact = false;
        return {};
    }
    // Starts as an invalid number, so a lookup that sets no record is caught by the check below.
    int record = -1;
    const bool found = file.Find(static_cast<int>(query.size()), query.data(), record);
    // A read that fails throws on its own: no record found is a block that does not decode.
    if (!file.IsValidRecord(record)) throw V5R_MapFile::Damaged(GetMapFilePath());
    if (found) return FindMatchSet(record, query);
    if (exact) *exact = false;
    return {HitOf(record)};
}

std::vector<IndexHit> IndexKVMapIndex::FindMatchSet(std::int32_t first, const std::string& query) {
    V5R_Index& file = IndexFile();
    std::vector<IndexHit> hits{HitOf(first)};
    // Walks forward only, so first must be the start of the run. No result limit applies.
    for (std::int32_t record = first + 1; file.IsValidRecord(record); ++record) {
        if (GetMachineInfo().IsEscapePressed())
            throw v5r::V5R_INTERRUPT_EXCEPTION("IndexKVMapIndex::FindMatchSet()");
        const auto length = static_cast<std::size_t>(file.GetKeyLen(record));
        // The length is tested first, which keeps memcmp from reading past the end of a shorter
        // key.
        if (length < query.size() || std::memcmp(file.GetKey(record), query.data(), query.size()))
            break;
        hits.push_back(HitOf(record));
    }
    return hits;
}

std::string IndexKVMapIndex::GetHitText(const IndexHit& hit) {
    V5R_Index& file = IndexFile();
    const std::int32_t record = hit.GetEntry();
    const int length = file.GetKeyLen(record);
    return std::string(file.GetKey(record), static_cast<std::size_t>(length));
}

}  // namespace Kv
