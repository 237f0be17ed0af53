#pragma once
// The keyed listing map-file index: name, heading, business-name, community and code searches
// over one keyed data file (V5R_MapFile) whose records are listings. A record's key is the
// searchable text (a name or a heading); its data says, in fields separated by '|', where the
// listing stands on which page and what else to show. A hit's entry number is its record
// number (1 to the record count).
//
// The file is attached on first use and read record by record; Unload detaches it. Searches
// walk the file in key order from one found position and stop at the first key that does not
// match, so a search reads the blocks of one run. The cluster memory of the repeated listing
// search is process-wide: searches run on one thread at a time.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/sections/RecordedIndex.h"
#include "indexes/MapRecords.h"
#include "indexes/ResultGroup.h"

class V5R_MapFile;

namespace Kv {

class IndexKVMapFile : public RecordedIndex {
public:
    // Records of the listing search's clusters that one short-prefix search takes at most.
    static constexpr std::size_t kMaxClusterRecords = 500;
    // A sequence number more than this above the previous one starts a new cluster.
    static constexpr std::int32_t kClusterGap = 10;

    // A section's index.
    IndexKVMapFile(std::string name, std::int32_t roleId, std::int32_t sectionType,
                   std::string languageCode, std::string mapFilePath, std::string writtenFileName,
                   bool aggregate);
    // A catalogue-wide index: section type 0, language "enu", no aggregate layout.
    IndexKVMapFile(std::string name, std::int32_t roleId, std::string mapFilePath,
                   std::string writtenFileName);
    explicit IndexKVMapFile(Record record);
    ~IndexKVMapFile() override;

    // Makes book files create this class for their map-file index lines, and catalogues
    // for their index lines.
    static void Install();

    std::vector<IndexHit> FindMatches(std::string& query, bool* exact, bool* truncated) override;
    IndexHit FirstEntry() override;
    IndexHit NextEntry() override;
    std::string GetHitText(const IndexHit& hit) override;
    PageLocation GetHitTarget(const IndexHit& hit) override;
    std::string GetRecordText(const IndexHit& hit) override;
    void Unload() override;
    bool Validate(std::vector<std::string>& messages) override;
    // Role 12 writes the five listing files, role 13 the cross-reference file, every other
    // role the page-ordered index export file; each file replaces its earlier one only when
    // the whole export succeeded. Throws V5R_EXCEPTION for a listing record of fewer than
    // five fields and v5r::SubtaskFailedException for a listing on a page the section lacks.
    void ExportToText(const std::string& folder, const std::string& caption1,
                      const std::string& caption2, const std::string& prefix,
                      std::int32_t resolution, Section& section, bool force,
                      const std::shared_ptr<v5r::TaskProgress>& progress) override;

    const std::string& GetMapFilePath() const { return GetFiles().main; }
    std::string GetWrittenFileName() const { return GetFiles().Written(); }
    // Records whose key begins with the text; throws v5r::FileFault when a block it reads is
    // damaged.
    std::int32_t CountKeysWithPrefix(const std::string& text);
    // Whether a listing hit shows a text of its own instead of its key.
    bool HasDisplayText(const IndexHit& hit);
    // Attaches the map file unless it is attached.
    virtual void Open();

    // Keyword mode: name and listing searches list every key that begins with the normalised
    // query (and with its names swapped) instead of choosing a cluster. Once set it stays set.
    bool IsKeywordMode() const { return keywordMode_; }
    void SetKeywordMode(bool on) { keywordMode_ = on; }

    MapListingRecord ReadListingRecord(std::int32_t record);
    MapListingRecord ReadShortListingRecord(std::int32_t record);
    MapHeadingRecord ReadHeadingRecord(std::int32_t record);
    MapTextRecord ReadTextRecord(std::int32_t record);
    // Leading characters in which the two texts agree, compared in upper case.
    static std::size_t CountCommonPrefix(const std::string& a, const std::string& b);

    // The search variants that FindMatches chooses by role id and section type.
    std::vector<IndexHit> FindName(const std::string& query, bool* exact, bool* truncated);
    std::vector<IndexHit> FindListing(const std::string& query, bool* exact, bool* truncated);
    std::vector<IndexHit> FindHeading(const std::string& query, bool normalise, bool* exact,
                                      bool* truncated);
    std::vector<IndexHit> FindCommunity(const std::string& query, bool* exact, bool* truncated);
    std::vector<IndexHit> FindCode(const std::string& query, bool* exact, bool* truncated);
    // JOHN SMITH becomes SMITH JOHN, JOHN A SMITH becomes SMITH JOHN A.
    static void SwapNameOrder(std::string& text);

    // Appends the white-pages keyword groups of a hit list of this index: grouped by name
    // with an item per address when the index has the aggregate layout, else one group per
    // run of a name, counted by lines. Returns the items appended, or the groups appended and
    // retitled.
    std::int32_t AddWhitePageHits(const std::vector<IndexHit>& hits,
                                  std::vector<ResultGroup>& groups);

protected:
    V5R_MapFile& Reader();
    // Makes the keyed file object and attaches it to the index file; kinds whose files point
    // into a second file make their own.
    virtual std::unique_ptr<V5R_MapFile> AttachReader();

private:
    struct DataRecord;
    DataRecord ReadData(std::int32_t record);
    std::string NormalisedKey(std::int32_t record);
    // Where the text stands in key order: true with the first record that begins with it,
    // else false with its neighbour. Throws when the file cannot answer.
    bool Locate(const std::string& text, std::int32_t& record);
    std::string Recoded(std::string text);

    std::vector<IndexHit> CollectRun(std::int32_t start, const std::string& query, bool* truncated);
    std::vector<IndexHit> CollectNormalisedRun(std::int32_t start, const std::string& query,
                                               bool* truncated);
    std::vector<IndexHit> BackOff(const std::string& query, bool* truncated);
    std::vector<IndexHit> FindBestCluster(std::size_t prefix, std::int32_t start, bool repeat);
    std::vector<IndexHit> FindByKey(const std::string& query, bool normalise, bool* exact,
                                    bool* truncated);
    // Keyword mode: the keys that begin with the normalised query (names normalised as names
    // or as listings) and, with swap, with its words swapped.
    std::vector<IndexHit> FindKeywords(const std::string& query, bool names, bool swap, bool* exact,
                                       bool* truncated);
    // The cluster of the record nearest to the query in key order (record is where the query
    // was looked up).
    std::vector<IndexHit> FindNearestCluster(const std::string& query, std::int32_t record,
                                             bool repeat, bool names, bool* exact);
    std::vector<IndexHit> FindPlainName(const std::string& query, bool* exact);
    void Normalise(std::string& text) const;

    // The branches of ExportToText; prefix is the cleaned file-name prefix.
    void ExportListings(const std::string& folder, const std::string& prefix,
                        const std::shared_ptr<v5r::TaskProgress>& progress);
    void ExportCrossReferences(const std::string& folder, const std::string& prefix,
                               const std::shared_ptr<v5r::TaskProgress>& progress);
    void ExportByPage(const std::string& folder, const std::string& prefix,
                      const std::array<std::string, 3>& captions, std::int32_t resolution,
                      Section& section, const std::shared_ptr<v5r::TaskProgress>& progress);

    std::int32_t AddGroupedWhitePageHits(const std::vector<IndexHit>& hits,
                                         std::vector<ResultGroup>& groups);
    std::int32_t AddFlatWhitePageHits(const std::vector<IndexHit>& hits,
                                      std::vector<ResultGroup>& groups);

    bool keywordMode_ = false;
    std::unique_ptr<V5R_MapFile> reader_;
    bool opened_ = false;
    std::int32_t browsePosition_ = 0;
};

}  // namespace Kv
