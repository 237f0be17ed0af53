#include "support/keyed/V5R_FreeTextIndex.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "support/core/Ascii.h"
#include "support/core/FileFault.h"
#include "support/core/Paths.h"
#include "support/core/ProcessSetting.h"
#include "support/core/V5R_Exception.h"
#include "support/online/V5R_CacheMgr.h"
#include "support/streams/FileCopy.h"
#include "support/streams/V5R_Fstream.h"

namespace v5r {
namespace {
constinit ProcessSetting<V5R_CacheMgr*> indexCacheMgr{nullptr};
}
void SetIndexCacheMgr(V5R_CacheMgr* manager) { indexCacheMgr.Set(manager); }
V5R_CacheMgr* GetIndexCacheMgr() { return indexCacheMgr.Get(); }
}  // namespace v5r

constinit v5r::ProcessSetting<int> V5R_FreeTextIndex::hitLimit{1000};

namespace {

using v5r::BigEndianBytes;
using v5r::BigEndianWord;

// A listing record is a line of fields; a larger length read from an index is damage.
constexpr std::uint32_t kMaxRecordLength = 1u << 24;

// Sizes of the two occurrence layouts before their text.
constexpr std::uint32_t kLayoutA = 30;
constexpr std::uint32_t kLayoutB = 31;

}  // namespace

void V5R_FreeTextHit::AppendRects(const V5R_FreeTextHit& other) {
    rects.insert(rects.end(), other.rects.begin(), other.rects.end());
}

void V5R_FreeTextHit::SetPlace(std::uint32_t newNumber, const v5r::Rect& rect) {
    number = newNumber;
    rects.assign(1, rect);
}

V5R_FreeTextIndex::V5R_FreeTextIndex() { NormalizeOnlyBeforeNul(); }
V5R_FreeTextIndex::~V5R_FreeTextIndex() = default;

bool V5R_FreeTextIndex::Open(const std::string& occurrencePath, const std::string& dataPath,
                             const std::string& downloadUrl) {
    dataPath_ = dataPath;
    downloadUrl_ = downloadUrl;
    firstOpen_ = true;
    summaries_.Clear();
    return Attach(occurrencePath, v5r::FontEncoding::kNone);
}

void V5R_FreeTextIndex::Close() {
    Detach();
    summaries_.Clear();
    CloseData();
    data_.reset();
    dataPath_.clear();
}

void V5R_FreeTextIndex::BeginAccess() { V5R_MapFile::BeginAccess(); }

void V5R_FreeTextIndex::EndAccess() {
    V5R_MapFile::EndAccess();
    if (UseCount() == 0) CloseData();
}

void V5R_FreeTextIndex::OpenData() {
    if (data_ && data_->is_open()) return;
    if (firstOpen_ || !data_) {
        data_ = std::make_unique<V5R_Fstream>(1);
        data_->rdbuf()->SetCacheMgr(v5r::GetIndexCacheMgr() ? v5r::GetIndexCacheMgr()
                                                            : v5r::GetMapFileCacheMgr());
        data_->open(dataPath_, std::ios::in | std::ios::binary);
        firstOpen_ = false;
    } else {
        data_->reopen();
    }
    if (!data_->is_open()) throw v5r::FileFault::NotOpened(dataPath_);
    // Listing records lie scattered over the file: each is read alone, not with a buffer's
    // worth of bytes around it.
    data_->rdbuf()->SetExactRanges(true);
}

void V5R_FreeTextIndex::CloseData() {
    if (data_ && data_->is_open()) data_->close();
}

std::string V5R_FreeTextIndex::GetData(std::uint32_t offset, std::uint32_t length) {
    OpenData();
    // The pair comes from the index file: a record beyond the data file is damage, not a
    // length to allocate.
    const std::int64_t size = data_->rdbuf()->GetFileSize();
    if (size < 0 || offset > size || length > size - offset || length > kMaxRecordLength) {
        if (UseCount() == 0) CloseData();
        throw Damaged(dataPath_);
    }
    std::string bytes(length, '\0');
    // A record read on its own is announced here; records announced together beforehand are
    // reached in their order.
    V5R_Filebuf& buffer = *data_->rdbuf();
    if (buffer.GetSourceKind() == V5R_Filebuf::kLocalFile &&
        buffer.GetCurrentKind() == V5R_Filebuf::kPlain && !buffer.HasAnnouncedRanges())
        buffer.RequestRange(offset, length);
    std::uint64_t got = 0;
    try {
        got = ReadChecked(*data_, offset, bytes.data(), length, dataPath_);
    } catch (...) {
        if (UseCount() == 0) CloseData();
        throw;
    }
    if (UseCount() == 0) CloseData();
    // The size was checked above: a record that still comes short was cut off on its way.
    if (got < length) {
        throw v5r::FileFault(dataPath_, v5r::FileFault::Kind::kChanged);
    }
    return bytes;
}

std::string V5R_FreeTextIndex::GetHitText(V5R_FreeTextHit& hit) {
    if (!hit.textLoaded) {
        hit.text = GetData(hit.dataOffset, hit.dataLength);
        hit.textLoaded = true;
    }
    return hit.text;
}

void V5R_FreeTextIndex::PrefetchHits(Hits& hits, std::size_t first, std::size_t last) {
    CloseFile();
    OpenData();
    last = std::min(last, hits.size());
    for (std::size_t i = first; i < last; ++i) {
        if (hits[i].textLoaded) continue;
        data_->rdbuf()->RequestRange(hits[i].dataOffset, hits[i].dataLength);
    }
}

void V5R_FreeTextIndex::NormalizeText(std::string& text, const v5r::FontEncoding& encoding) const {
    if (KeyEncoding().GetMode() == v5r::FontEncoding::kNone) return;
    for (char& c : text) {
        if (c == '\0') break;
        c = NormalizedByte(static_cast<unsigned char>(c), encoding);
    }
}

void V5R_FreeTextIndex::NormalizeKey(char* bytes, int length,
                                     const v5r::FontEncoding& encoding) const {
    if (KeyEncoding().GetMode() == v5r::FontEncoding::kNone) return;
    for (int i = 0; i < length && bytes[i] != '\0'; ++i) {
        bytes[i] = NormalizedByte(static_cast<unsigned char>(bytes[i]), encoding);
    }
}

V5R_FreeTextIndex::Candidate V5R_FreeTextIndex::PlaceOf(const V5R_KeyedBlock::Record& r,
                                                        std::uint32_t wordIndex) const {
    const std::uint32_t head = flag_ ? kLayoutB : kLayoutA;
    // A key without its NUL and position, or data shorter than the layout, is damage.
    if (r.keyLength < 5 || r.dataLength < head) throw Damaged(GetPath());
    const char* p = r.data + (flag_ ? 3 : 2);
    // The page number is handed out as a page index: one that no index can hold is damage.
    if (BigEndianWord(p) > static_cast<std::uint32_t>(INT32_MAX)) throw Damaged(GetPath());
    return {BigEndianWord(r.key + r.keyLength - 4) - wordIndex, BigEndianWord(p + 24), 0};
}

v5r::Rect V5R_FreeTextIndex::RectOf(const V5R_KeyedBlock::Record& r) const {
    const char* p = r.data + (flag_ ? 3 : 2);
    const auto x1 = static_cast<std::int32_t>(BigEndianWord(p + 4));
    const auto y1 = static_cast<std::int32_t>(BigEndianWord(p + 8));
    const auto x2 = static_cast<std::int32_t>(BigEndianWord(p + 12));
    const auto y2 = static_cast<std::int32_t>(BigEndianWord(p + 16));
    return v5r::Rect(x1, y1, double(x2) - x1, double(y2) - y1);
}

void V5R_FreeTextIndex::ReadHit(int record, int wordIndex, V5R_FreeTextHit& hit) {
    const V5R_KeyedBlock::Record r = RecordOf(record, "V5R_MapFile::GetKeyLen()");
    const Candidate place = PlaceOf(r, static_cast<std::uint32_t>(wordIndex));
    const char* p = r.data + (flag_ ? 3 : 2);
    const std::uint32_t head = flag_ ? kLayoutB : kLayoutA;
    hit = V5R_FreeTextHit{};
    hit.position = place.position;
    if (flag_) hit.byte = static_cast<std::int8_t>(r.data[2]);
    hit.number = BigEndianWord(p);
    hit.rects.push_back(RectOf(r));
    hit.dataLength = BigEndianWord(p + 20);
    hit.dataOffset = place.dataOffset;
    hit.keyText.assign(r.data + head, r.dataLength - head);
}

void V5R_FreeTextIndex::Dump(int record, std::ostream& out) {
    V5R_FreeTextHit hit;
    ReadHit(record, 0, hit);
    const char* key = GetKey(record);
    const int keyLength = GetKeyLen(record);
    const auto* data = reinterpret_cast<const unsigned char*>(V5R_MapFile::GetData(record));
    out << '|' << std::string(key, static_cast<std::size_t>(keyLength - 5)) << '|' << int(data[0])
        << '|' << int(data[1]) << '|' << hit.position;
}

std::string V5R_FreeTextIndex::NormalizeQuery(const std::string& text) const {
    std::string plain = text;
    v5r::FontEncoding winAnsi;
    winAnsi.SetMode(v5r::FontEncoding::kWinAnsi);
    winAnsi.ToPlainText(plain);
    std::string result;
    for (unsigned char c : plain) {
        if (c == '&') {
            result += " & ";
        } else if (c == '\'') {
            // Older indexes spelt O'BRIEN as two words; those with a flag as one.
            if (flag_ == 0) result += ' ';
        } else if (v5r::IsAsciiAlnum(static_cast<char>(c))) {
            result += v5r::AsciiUpper(static_cast<char>(c));
        } else {
            result += ' ';
        }
    }
    result.erase(0, result.find_first_not_of(' ') == std::string::npos
                        ? result.size()
                        : result.find_first_not_of(' '));
    std::string collapsed;
    for (char c : result) {
        if (c == ' ' && !collapsed.empty() && collapsed.back() == ' ') continue;
        collapsed += c;
    }
    return collapsed;
}

namespace {
V5R_CacheMgr* DataCacheMgr() {
    return v5r::GetIndexCacheMgr() ? v5r::GetIndexCacheMgr() : v5r::GetMapFileCacheMgr();
}
}  // namespace

bool V5R_FreeTextIndex::IsCached() {
    V5R_CacheMgr* manager = DataCacheMgr();
    if (downloadUrl_.empty() || !v5r::IsUrl(downloadUrl_) || !manager) return true;
    CloseData();
    return manager->Contains(downloadUrl_, "", 0, 0);
}

void V5R_FreeTextIndex::UseCachedData() {
    V5R_CacheMgr* manager = DataCacheMgr();
    if (!v5r::IsUrl(dataPath_) || downloadUrl_.empty() || !manager) return;
    CloseData();
    std::string name;
    if (!manager->Lookup(downloadUrl_, "", 0, 0, name)) {
        // A failed download leaves no file: the records are then read from the URL in ranges.
        if (name.empty() || v5r::DownloadFile(downloadUrl_, name, 0, 1) != 0) return;
        manager->Store(name);
    }
    dataPath_ = name;
    data_.reset();
    firstOpen_ = true;
}

void V5R_FreeTextIndex::Search(std::string& query, Hits& hits, bool& allUsed, bool& tooMany) {
    UseCachedData();
    Words words;
    std::string normalized = NormalizeQuery(query);
    for (std::size_t at = 0; at < normalized.size();) {
        std::size_t end = normalized.find(' ', at);
        if (end == std::string::npos) end = normalized.size();
        if (end > at) words.push_back(normalized.substr(at, end - at));
        at = end + 1;
    }
    Evaluate(words, hits, allUsed, tooMany);
    query.clear();
    for (const std::string& word : words) {
        if (!query.empty()) query += ' ';
        query += word;
    }
}

int V5R_FreeTextIndex::CountOf(const std::string& key) {
    int count = 0;
    FindRange(static_cast<int>(key.size()), key.data(), count);
    return count;
}

bool V5R_FreeTextIndex::IsPrefixWord(const Words& words, std::size_t i) {
    return i + 1 == words.size() && words[i].size() > 2;
}

// The word as its occurrence keys begin: whole words end with the NUL before the position.
V5R_FreeTextIndex::Term V5R_FreeTextIndex::MakeTerm(const Words& words, std::size_t i) const {
    Term term{i, words[i], IsPrefixWord(words, i)};
    NormalizeText(term.key, ProbeEncoding());
    if (!term.prefix) term.key += '\0';
    return term;
}

void V5R_FreeTextIndex::CountTerms(Words& words, Counts& counts, bool& allUsed) {
    counts.clear();
    allUsed = true;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i].empty()) continue;
        for (;;) {
            Term term = MakeTerm(words, i);
            const int count = CountOf(term.key);
            if (count > 0) {
                counts.emplace(count, std::move(term));
                break;
            }
            allUsed = false;
            words.resize(i + 1);
            if (!term.prefix) {
                counts.emplace(0, std::move(term));
                return;
            }
            words[i].pop_back();
        }
    }
}

void V5R_FreeTextIndex::CollectHits(const std::string& word, int wordIndex, Hits& hits,
                                    bool& tooMany) {
    CollectHits(word, wordIndex, hits, tooMany, hitLimit.Get());
}

void V5R_FreeTextIndex::CollectHits(const std::string& word, int wordIndex, Hits& hits,
                                    bool& tooMany, int limit) {
    int record = 0;
    if (!Find(static_cast<int>(word.size()), word.data(), record)) return;
    ReadAheadOccurrences ahead(*this, word, record, std::max(limit, 0) + 1);
    for (; IsValidRecord(record); ++record) {
        if (!StartsWith(record, word)) return;
        hits.emplace_back();
        ReadHit(record, wordIndex, hits.back());
        if (hits.size() > static_cast<std::size_t>(std::max(limit, 0))) {
            tooMany = true;
            return;
        }
    }
}

bool V5R_FreeTextIndex::StartsWith(int record, const std::string& word) {
    return StartsWith(RecordOf(record, "V5R_MapFile::GetKeyLen()"), word);
}

bool V5R_FreeTextIndex::StartsWith(const V5R_KeyedBlock::Record& r, const std::string& word) {
    return r.keyLength >= word.size() && std::memcmp(r.key, word.data(), word.size()) == 0;
}

V5R_FreeTextIndex::ReadAheadOccurrences::ReadAheadOccurrences(V5R_FreeTextIndex& index,
                                                              const std::string& word, int first,
                                                              int most)
    : index_(index) {
    int count = 0;
    index.FindRange(static_cast<int>(word.size()), word.data(), count);
    index.ReadAhead(first, first + std::min(count, most) - 1);
}

V5R_FreeTextIndex::ReadAheadOccurrences::~ReadAheadOccurrences() { index_.ReadAhead(0, 0); }

void V5R_FreeTextIndex::SpreadRects(Hits& hits, std::size_t n, std::size_t wordIndex) {
    for (V5R_FreeTextHit& hit : hits) {
        v5r::Rect collected = hit.rects.empty() ? v5r::Rect() : hit.rects[0];
        hit.rects.assign(std::max(n, wordIndex + 1), v5r::Rect());
        hit.rects[wordIndex] = collected;
    }
}

// The phrases of the first, rarest, word: the places of its occurrences, in position order.
// They are read from the summaries of the occurrences' blocks where those are usable, so that
// a frequent word costs no decoded blocks; a block without one is read record by record.
void V5R_FreeTextIndex::CollectPhrases(const Term& term, int limit, Phrases& phrases,
                                       bool& tooMany) {
    const std::size_t most = static_cast<std::size_t>(std::max(limit, 0));
    int record = 0;
    if (!Find(static_cast<int>(term.key.size()), term.key.data(), record)) return;
    ReadAheadOccurrences ahead(*this, term.key, record, static_cast<int>(most) + 1);
    const auto wordIndex = static_cast<std::uint32_t>(term.index);
    // The word's occurrence record of each row, its row of records made once at the end.
    std::vector<int> records;
    records.reserve(phrases.candidates.capacity());
    // Adds the phrase of one occurrence; false once there are too many.
    auto add = [&](std::uint32_t found, std::uint32_t keyPosition, std::uint32_t dataOffset) {
        phrases.candidates.push_back(
            {keyPosition - wordIndex, dataOffset, static_cast<std::uint32_t>(records.size())});
        records.push_back(static_cast<int>(found));
        tooMany = phrases.candidates.size() > most;
        return !tooMany;
    };
    for (bool more = true; more && IsValidRecord(record);) {
        const V5R_OccurrenceSummaries::Summary summary = SummaryOf(record);
        if (summary->Usable() && static_cast<std::uint32_t>(record) <= summary->Last()) {
            more = summary->Walk(static_cast<std::uint32_t>(record), term.key, add);
            record = static_cast<int>(summary->Last()) + 1;
            continue;
        }
        const V5R_KeyedBlock::Record r = RecordOf(record, "V5R_MapFile::GetKeyLen()");
        if (!StartsWith(r, term.key)) break;
        const Candidate place = PlaceOf(r, 0);
        more = add(static_cast<std::uint32_t>(record), place.position, place.dataOffset);
        ++record;
    }
    phrases.records.assign(records.size() * phrases.words, 0);
    for (std::size_t row = 0; row < records.size(); ++row)
        phrases.records[row * phrases.words + term.index] = records[row];
    // A whole word's occurrences come in position order already.
    auto byPosition = [](const Candidate& a, const Candidate& b) {
        return a.position < b.position;
    };
    if (!std::is_sorted(phrases.candidates.begin(), phrases.candidates.end(), byPosition))
        std::stable_sort(phrases.candidates.begin(), phrases.candidates.end(), byPosition);
}

// Looks the word up at the place each phrase needs; keeps only the phrases found with it in
// the same listing.
void V5R_FreeTextIndex::ProbeWord(const Term& term, Phrases& phrases) {
    std::vector<Candidate> kept;
    std::string probe = term.key + BigEndianBytes(0);
    const std::size_t at = term.key.size();
    for (const Candidate& c : phrases.candidates) {
        v5r::PutBigEndianWord(probe.data() + at,
                              c.position + static_cast<std::uint32_t>(term.index));
        int record = 0;
        if (!Find(static_cast<int>(probe.size()), probe.data(), record)) continue;
        const V5R_KeyedBlock::Record r = RecordOf(record, "V5R_MapFile::GetKeyLen()");
        // The next position may belong to another listing in a damaged index.
        if (PlaceOf(r, static_cast<std::uint32_t>(term.index)).dataOffset != c.dataOffset) continue;
        phrases.Record(c, term.index) = record;
        kept.push_back(c);
    }
    phrases.candidates = std::move(kept);
}

// Walks the word's occurrences once and matches them to the phrases (in position order) by
// position: the phrases without the word at their place go. Probing by key cannot serve a
// prefix, as the position follows the whole word in every key; and the walk reads of each
// occurrence only its key and listing, from the summary of its block where that is usable.
void V5R_FreeTextIndex::ScanWord(const Term& term, Phrases& phrases) {
    std::vector<Candidate>& candidates = phrases.candidates;
    std::vector<bool> matched(candidates.size(), false);
    int record = 0;
    if (Find(static_cast<int>(term.key.size()), term.key.data(), record)) {
        ReadAheadOccurrences ahead(*this, term.key, record, INT32_MAX);
        const auto wordIndex = static_cast<std::uint32_t>(term.index);
        // A whole word's occurrences rise in position; a prefix's rise within each word.
        auto from = candidates.begin();
        std::uint32_t last = 0;
        // Whether the occurrence at the key's position is in its place in a phrase (`from`).
        auto placed = [&](std::uint32_t keyPosition) {
            const std::uint32_t position = keyPosition - wordIndex;
            if (position < last) from = candidates.begin();
            last = position;
            from = GallopTo(from, candidates.end(), position);
            return from != candidates.end() && from->position == position;
        };
        auto keep = [&](std::uint32_t found) {
            phrases.Record(*from, term.index) = static_cast<int>(found);
            matched[static_cast<std::size_t>(from - candidates.begin())] = true;
        };
        for (bool more = true; more && IsValidRecord(record);) {
            const V5R_OccurrenceSummaries::Summary summary = SummaryOf(record);
            if (summary->Usable() && static_cast<std::uint32_t>(record) <= summary->Last()) {
                more = summary->Walk(
                    static_cast<std::uint32_t>(record), term.key,
                    [&](std::uint32_t found, std::uint32_t keyPosition, std::uint32_t dataOffset) {
                        if (placed(keyPosition) && dataOffset == from->dataOffset) keep(found);
                        return true;
                    });
                record = static_cast<int>(summary->Last()) + 1;
                continue;
            }
            const V5R_KeyedBlock::Record r = RecordOf(record, "V5R_MapFile::GetKeyLen()");
            if (!StartsWith(r, term.key)) break;
            if (r.keyLength < 5) throw Damaged(GetPath());
            if (placed(BigEndianWord(r.key + r.keyLength - 4)) &&
                PlaceOf(r, wordIndex).dataOffset == from->dataOffset) {
                keep(static_cast<std::uint32_t>(record));
            }
            ++record;
        }
    }
    std::vector<Candidate> kept;
    kept.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (matched[i]) kept.push_back(candidates[i]);
    }
    candidates = std::move(kept);
}

// The first candidate from `from` on whose position is not below position. The occurrences
// of a walk come in position order, mostly a few candidates apart: the step from `from`
// doubles until it passes the position, and only that last step is searched.
std::vector<V5R_FreeTextIndex::Candidate>::iterator V5R_FreeTextIndex::GallopTo(
    std::vector<Candidate>::iterator from, std::vector<Candidate>::iterator end,
    std::uint32_t position) {
    auto below = [](const Candidate& c, std::uint32_t p) { return c.position < p; };
    std::ptrdiff_t step = 1;
    auto low = from;
    while (end - low > step && below(low[step - 1], position)) {
        low += step;
        step *= 2;
    }
    return std::lower_bound(low, low + std::min(step, end - low), position, below);
}

V5R_OccurrenceSummaries::Summary V5R_FreeTextIndex::SummaryOf(int n) {
    const std::size_t block = BlockNumberOf(n);
    V5R_OccurrenceSummaries::Summary summary = summaries_.Get(block);
    if (summary) return summary;
    summary = V5R_OccurrenceSummary::Make(*BlockOf(n, "V5R_MapFile::GetKeyLen()"),
                                          flag_ ? kLayoutB : kLayoutA, flag_ ? 3 : 2);
    summaries_.Put(block, summary);
    return summary;
}

// The hits of the phrases left: the first word's occurrence gives each its listing, number
// and text; with everyWord each hit carries the box of every query word at its index,
// otherwise only the first word's box (at its index when that is not 0).
V5R_FreeTextIndex::Hits V5R_FreeTextIndex::MakeHits(Phrases& phrases, std::size_t firstWord,
                                                    bool everyWord) {
    Hits hits(phrases.candidates.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const Candidate& c = phrases.candidates[i];
        V5R_FreeTextHit& hit = hits[i];
        ReadHit(phrases.Record(c, firstWord), static_cast<int>(firstWord), hit);
        if (!everyWord && firstWord == 0) continue;
        const v5r::Rect first = hit.rects[0];
        hit.rects.assign(phrases.words, v5r::Rect());
        hit.rects[firstWord] = first;
        if (!everyWord) continue;
        for (std::size_t w = 0; w < phrases.words; ++w) {
            const int record = phrases.Record(c, w);
            if (w != firstWord && record != 0)
                hit.rects[w] = RectOf(RecordOf(record, "V5R_MapFile::GetKeyLen()"));
        }
    }
    return hits;
}

void V5R_FreeTextIndex::Evaluate(Words& words, Hits& hits, bool& allUsed, bool& tooMany) {
    allUsed = true;
    tooMany = false;
    hits.clear();
    if (words.empty()) return;
    if (words.size() == 1) {
        std::string& word = words[0];
        if (word.size() >= 6 && word.ends_with("IES")) {
            word.resize(word.size() - 3);
        } else if (word.size() >= 4 && word.back() == 'S') {
            word.pop_back();
        }
    }
    CloseData();
    BeginAccess();
    struct EndOnExit {
        V5R_FreeTextIndex* self;
        ~EndOnExit() { self->EndAccess(); }
    } end{this};

    const int limit = hitLimit.Get();
    Counts counts;
    CountTerms(words, counts, allUsed);
    tooMany = false;
    Phrases phrases;
    phrases.words = words.size();
    std::size_t firstWord = 0;
    bool first = true;
    for (const auto& [count, term] : counts) {
        if (first) {
            first = false;
            firstWord = term.index;
            const auto expected = static_cast<std::size_t>(std::min(count, std::max(limit, 0))) + 1;
            phrases.candidates.reserve(expected);
            phrases.records.reserve(expected * phrases.words);
            CollectPhrases(term, limit, phrases, tooMany);
            if (tooMany) break;
            continue;
        }
        // A whole word is looked up at each phrase's place when it is frequent, or when the
        // phrases are few next to its occurrences; otherwise its occurrences are walked.
        const bool probe = !term.prefix &&
                           (count >= limit ||
                            static_cast<std::size_t>(count / 100 + 1) >= phrases.candidates.size());
        if (probe) {
            ProbeWord(term, phrases);
        } else {
            ScanWord(term, phrases);
        }
    }
    hits = MakeHits(phrases, firstWord, !tooMany && counts.size() > 1);
    if (hits.empty() && words.size() >= 2) {
        words.pop_back();
        Evaluate(words, hits, allUsed, tooMany);
        allUsed = false;
    }
}
