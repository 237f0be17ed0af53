#pragma once
// Keyword and phrase searches over the listings of a section.
//
// The index is a keyed data file of word occurrences (key: the word in upper case, a NUL and
// the word's position as a 4-byte big-endian number) and a separate data file of listing
// records. A query's words must occur one after the other in one listing; the last word may
// be the beginning of a word. Each hit carries the boxes of the matched words on the page.

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/core/ProcessSetting.h"
#include "support/core/Rect.h"
#include "support/keyed/V5R_MapFile.h"
#include "support/keyed/V5R_OccurrenceSummary.h"

class V5R_CacheMgr;

namespace v5r {
// Process-wide download cache of the free-text indexes; null for the keyed-data default.
void SetIndexCacheMgr(V5R_CacheMgr* manager);
V5R_CacheMgr* GetIndexCacheMgr();
}  // namespace v5r

// One hit of a free-text search.
struct V5R_FreeTextHit {
    std::uint32_t position = 0;  // position of the phrase's first word
    std::int8_t byte = 0;        // the signed byte of occurrence layout B
    std::uint32_t number = 0;
    std::vector<v5r::Rect> rects;  // rectangle i is the box of query word i
    std::string keyText;           // the occurrence's text
    std::uint32_t dataLength = 0;
    std::uint32_t dataOffset = 0;
    std::string text;  // the listing's record, loaded on demand
    bool textLoaded = false;

    bool HasNoRect() const { return rects.empty() || rects[0].IsEmpty(); }
    void AppendRects(const V5R_FreeTextHit& other);
    void SetPlace(std::uint32_t newNumber, const v5r::Rect& rect);
    bool operator<(const V5R_FreeTextHit& other) const { return position < other.position; }
};

class V5R_FreeTextIndex : public V5R_MapFile {
public:
    using Hits = std::vector<V5R_FreeTextHit>;
    using Words = std::vector<std::string>;

    // Most hits a search collects (one more is kept to tell that there were too many). Set by
    // the application at start-up; any thread may read or set it, and a search reads it once.
    static v5r::ProcessSetting<int> hitLimit;

    V5R_FreeTextIndex();
    ~V5R_FreeTextIndex() override;

    virtual int HitByte(const V5R_FreeTextHit& hit) const { return hit.byte; }
    virtual int HitNumber(const V5R_FreeTextHit& hit) const { return static_cast<int>(hit.number); }
    virtual std::vector<v5r::Rect> HitRects(const V5R_FreeTextHit& hit) const { return hit.rects; }
    virtual int HitDataLength(const V5R_FreeTextHit& hit) const {
        return static_cast<int>(hit.dataLength);
    }
    virtual int HitDataOffset(const V5R_FreeTextHit& hit) const {
        return static_cast<int>(hit.dataOffset);
    }
    using V5R_MapFile::GetData;
    // length bytes of the data file at offset.
    virtual std::string GetData(std::uint32_t offset, std::uint32_t length);
    // The hit's listing record, loaded into the hit on first use.
    virtual std::string GetHitText(V5R_FreeTextHit& hit);
    virtual int GetRecordCount() const { return static_cast<int>(recordCount_); }
    virtual std::string HitKeyText(const V5R_FreeTextHit& hit) const { return hit.keyText; }
    virtual void ReadHitOf(int record, V5R_FreeTextHit& hit) { ReadHit(record, 0, hit); }
    // Announces the records of hits [first, last) so that a URL source fetches them together.
    virtual void PrefetchHits(Hits& hits, std::size_t first, std::size_t last);
    virtual void PrefetchAll(Hits& hits) { PrefetchHits(hits, 0, hits.size()); }
    virtual bool Open(const std::string& occurrencePath, const std::string& dataPath,
                      const std::string& downloadUrl);
    virtual void Close();
    virtual void Evaluate(Words& words, Hits& hits, bool& allUsed, bool& tooMany);
    // Searches the query; the query becomes the normalised words that were searched.
    virtual void Search(std::string& query, Hits& hits, bool& allUsed, bool& tooMany);
    virtual void BeginAccess();
    virtual void EndAccess();
    virtual void Dump(int record, std::ostream& out);

    // True unless the data file is an online one that the download cache does not hold whole.
    bool IsCached();
    // The query as the index's keys spell words.
    std::string NormalizeQuery(const std::string& text) const;
    const std::string& GetDataPath() const { return dataPath_; }
    const std::string& GetDownloadUrl() const { return downloadUrl_; }

protected:
    void NormalizeText(std::string& text, const v5r::FontEncoding& encoding) const override;
    void NormalizeKey(char* bytes, int length, const v5r::FontEncoding& encoding) const override;

    void ReadHit(int record, int wordIndex, V5R_FreeTextHit& hit);
    // Appends the hits of every occurrence whose key starts with word.
    void CollectHits(const std::string& word, int wordIndex, Hits& hits, bool& tooMany);
    void CollectHits(const std::string& word, int wordIndex, Hits& hits, bool& tooMany, int limit);
    int CountOf(const std::string& key);
    // Gives every hit n rectangles, the one it has moving to place wordIndex.
    static void SpreadRects(Hits& hits, std::size_t n, std::size_t wordIndex);

private:
    // A counted query word and the key its occurrences begin with. Whether a word matches as
    // a prefix is fixed when it is counted: a middle word that drops the words after it stays
    // a whole word.
    struct Term {
        std::size_t index;
        std::string key;
        bool prefix;
    };
    using Counts = std::multimap<int, Term>;  // occurrence count → word

    // A phrase found so far, by the place of its first word; hits are made only of the
    // phrases that every query word keeps.
    struct Candidate {
        std::uint32_t position;    // of the phrase's first word
        std::uint32_t dataOffset;  // of its listing's record
        std::uint32_t row;         // its row of Phrases::records
    };
    struct Phrases {
        std::size_t words = 0;
        std::vector<Candidate> candidates;  // in position order
        // words occurrence records per row, 0 for a word not matched yet.
        std::vector<int> records;
        int& Record(const Candidate& c, std::size_t word) { return records[c.row * words + word]; }
    };

    void CountTerms(Words& words, Counts& counts, bool& allUsed);
    Term MakeTerm(const Words& words, std::size_t i) const;
    static bool IsPrefixWord(const Words& words, std::size_t i);
    // The occurrence's place in the phrase whose word wordIndex it is; throws on a record
    // too short for its layout or with a page number no index holds.
    Candidate PlaceOf(const V5R_KeyedBlock::Record& r, std::uint32_t wordIndex) const;
    v5r::Rect RectOf(const V5R_KeyedBlock::Record& r) const;
    void CollectPhrases(const Term& term, int limit, Phrases& phrases, bool& tooMany);
    void ProbeWord(const Term& term, Phrases& phrases);
    void ScanWord(const Term& term, Phrases& phrases);
    static std::vector<Candidate>::iterator GallopTo(std::vector<Candidate>::iterator from,
                                                     std::vector<Candidate>::iterator end,
                                                     std::uint32_t position);
    // The summary of the block that holds record n, made and kept on first use.
    V5R_OccurrenceSummaries::Summary SummaryOf(int n);
    Hits MakeHits(Phrases& phrases, std::size_t firstWord, bool everyWord);
    bool StartsWith(int record, const std::string& word);
    static bool StartsWith(const V5R_KeyedBlock::Record& r, const std::string& word);
    // Reads the occurrences of a word ahead (at most `most` of them, from record first on)
    // while it lives.
    class ReadAheadOccurrences {
    public:
        ReadAheadOccurrences(V5R_FreeTextIndex& index, const std::string& word, int first,
                             int most);
        ~ReadAheadOccurrences();
        ReadAheadOccurrences(const ReadAheadOccurrences&) = delete;
        ReadAheadOccurrences& operator=(const ReadAheadOccurrences&) = delete;

    private:
        V5R_FreeTextIndex& index_;
    };
    void OpenData();
    // Brings the data file of an online index into the download cache once and reads it there.
    void UseCachedData();
    void CloseData();

    // Most bytes of block summaries kept for walks over occurrences: a million listings'
    // three million occurrences take about 30 MB.
    static constexpr std::size_t kSummaryBytes = 32u << 20;
    V5R_OccurrenceSummaries summaries_{kSummaryBytes};
    std::unique_ptr<V5R_Fstream> data_;
    std::string dataPath_;
    std::string downloadUrl_;
    bool firstOpen_ = false;
};
