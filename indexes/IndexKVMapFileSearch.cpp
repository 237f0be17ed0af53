// The search variants of the map-file index: every variant finds the query's place among the
// sorted keys and then lists the run of keys that begin with it, or, for white pages, picks
// the cluster of listings the user most likely means.
#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "indexes/IndexKVMapFile.h"
#include "indexes/ListingAbbreviations.h"
#include "support/keyed/V5R_MapFile.h"

namespace Kv {

namespace {

// What the last cluster search chose, so that a repeated listing search moves on to the next
// cluster. Shared by every map-file index of the process; searches run on one thread only,
// so it takes no lock.
struct ClusterMemory {
    // The characters shared by the run that the last cluster search went through; a repeat moves
    // on only if its own run shares the same ones.
    std::string prefix;
    // Position of the chosen cluster in sequence order, counted from 0, not its place in a list
    // sorted by size.
    std::size_t number = 0;
};
ClusterMemory clusterMemory;

// A null flag skips the store, so the searches can report results the caller did not ask for.
bool Set(bool* flag, bool value) {
    if (flag) *flag = value;
    return value;
}

// Single characters each followed by one blank and a last single character: "I B M", "A".
bool IsSpacedLetters(const std::string& text) {
    if (text.size() % 2 == 0) return false;
    // Odd positions must hold a blank and even ones must not: "I B M" passes, while "IBM" fails at
    // position 1.
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((i % 2 == 1) != (text[i] == ' ')) return false;
    return true;
}

// Single characters each followed by one blank: "A B ".
bool IsLettersWithBlanks(const std::string& text) {
    if (text.empty() || text.size() % 2 == 1) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((i % 2 == 1) != (text[i] == ' ')) return false;
    return true;
}

// An empty prefix matches every key.
bool BeginsWith(const std::string& key, const std::string& prefix) {
    return key.size() >= prefix.size() && key.compare(0, prefix.size(), prefix) == 0;
}

// Both lists in entry order merged into one, each entry once.
std::vector<IndexHit> Merge(std::vector<IndexHit> a, const std::vector<IndexHit>& b) {
    a.insert(a.end(), b.begin(), b.end());
    // The hits of a stand in front and the sort is stable, so for an entry in both lists the hit
    // from a is the one kept.
    std::stable_sort(a.begin(), a.end(), [](const IndexHit& x, const IndexHit& y) {
        return x.GetEntry() < y.GetEntry();
    });
    a.erase(std::unique(
                a.begin(), a.end(),
                [](const IndexHit& x, const IndexHit& y) { return x.GetEntry() == y.GetEntry(); }),
            a.end());
    return a;
}

struct Taken {
    std::int32_t record;
    std::int32_t sequence;
};

}  // namespace

// Sets both flags to their defaults first; a variant that leaves a flag alone therefore reports
// exact and not truncated.
std::vector<IndexHit> IndexKVMapFile::FindMatches(std::string& query, bool* exact,
                                                  bool* truncated) {
    Set(exact, true);
    Set(truncated, false);
    Open();
    NormaliseKey(query, GetQueryEncoding());
    // An empty file must end here, because later steps clamp a record number to 1..count, and a
    // clamp needs a count of at least 1.
    if (Reader().GetRecordCountOfFile() == 0) {
        Set(exact, false);
        return {};
    }
    // The role id is tested before the section type, so an index with role 4, 10 or 2 never
    // reaches the second switch.
    switch (GetRoleId()) {
        case 4:
            return FindCommunity(query, exact, truncated);
        case 10:
            return FindCode(query, exact, truncated);
        case 2:
            return FindHeading(query, false, exact, truncated);
        default:
            break;
    }
    switch (GetSectionType()) {
        case 4:
            return FindHeading(query, true, exact, truncated);
        case 6:
        case 7:
            return FindListing(query, exact, truncated);
        default:
            return FindName(query, exact, truncated);
    }
}

void IndexKVMapFile::Normalise(std::string& text) const {
    const ListingAbbreviations abbreviations;
    if (GetSectionType() == 5)
        abbreviations.NormaliseName(text);
    else
        abbreviations.SpellOutNumbers(text);
}

// Takes start as a hit without testing its key, then adds the records after it as long as their
// keys begin with the query.
std::vector<IndexHit> IndexKVMapFile::CollectRun(std::int32_t start, const std::string& query,
                                                 bool* truncated) {
    std::vector<IndexHit> hits{IndexHit(start)};
    const auto limit = static_cast<std::size_t>(GetResultLimit());
    for (std::int32_t record = start + 1; hits.size() < limit; ++record) {
        if (!Reader().IsValidRecord(record) || !BeginsWith(NormalisedKey(record), query))
            return hits;
        hits.emplace_back(record);
    }
    // The flag means that the limit was reached: with a limit of 3, records 5, 6 and 7 fill the
    // list and set it without a look at record 8.
    Set(truncated, true);
    return hits;
}

// Works like CollectRun, but puts the query and each key through Normalise before comparing, so
// keys spelled differently can belong to one run.
std::vector<IndexHit> IndexKVMapFile::CollectNormalisedRun(std::int32_t start,
                                                           const std::string& query,
                                                           bool* truncated) {
    std::string normalisedQuery = query;
    Normalise(normalisedQuery);
    std::vector<IndexHit> hits{IndexHit(start)};
    const auto limit = static_cast<std::size_t>(GetResultLimit());
    for (std::int32_t record = start + 1; hits.size() < limit; ++record) {
        if (!Reader().IsValidRecord(record)) return hits;
        std::string key = NormalisedKey(record);
        Normalise(key);
        if (!BeginsWith(key, normalisedQuery)) return hits;
        hits.emplace_back(record);
    }
    Set(truncated, true);
    return hits;
}

// Shortens a query that was not found until some beginning of it is located, first by whole words
// and then by single characters. "NEW YORK CITY" is tried as "NEW YORK", "NEW", "NE" and "N". The
// exact flag is left to the caller.
std::vector<IndexHit> IndexKVMapFile::BackOff(const std::string& query, bool* truncated) {
    std::string text = query;
    std::int32_t record = 0;
    for (auto blank = text.rfind(' '); blank != std::string::npos; blank = text.rfind(' ')) {
        text.resize(blank);
        if (!text.empty() && Locate(text, record)) return CollectRun(record, text, truncated);
    }
    // No blank is left in the text at this point. The last try has one character; the empty text
    // is never looked up.
    while (text.size() >= 2) {
        text.pop_back();
        if (Locate(text, record)) return CollectRun(record, text, truncated);
    }
    return {};
}

// The key that was looked up, spelled out or not, also serves for the run and for backing off, so
// all three steps compare the same text.
std::vector<IndexHit> IndexKVMapFile::FindByKey(const std::string& query, bool normalise,
                                                bool* exact, bool* truncated) {
    std::string key = query;
    if (normalise) ListingAbbreviations().SpellOutNumbers(key);
    std::int32_t record = 0;
    if (Locate(key, record)) {
        Set(exact, true);
        return CollectRun(record, key, truncated);
    }
    Set(exact, false);
    return BackOff(key, truncated);
}

std::vector<IndexHit> IndexKVMapFile::FindCommunity(const std::string& query, bool* exact,
                                                    bool* truncated) {
    return FindByKey(query, true, exact, truncated);
}

std::vector<IndexHit> IndexKVMapFile::FindCode(const std::string& query, bool* exact,
                                               bool* truncated) {
    return FindByKey(query, false, exact, truncated);
}

// Looks a heading up under its main form and, for spaced single letters, also under a second form
// with only the last letter set apart. Backs off only when neither form is located.
std::vector<IndexHit> IndexKVMapFile::FindHeading(const std::string& query, bool normalise,
                                                  bool* exact, bool* truncated) {
    if (query.empty()) return {};
    const ListingAbbreviations abbreviations;
    std::vector<IndexHit> alternative;
    std::int32_t record = 0;
    if (IsSpacedLetters(query)) {
        std::string joined = query;
        abbreviations.SpellOutNumbers(joined);
        if (joined.empty()) return {};
        // If the joined text is "IBM", the second form is "IB M".
        const std::string split = joined.substr(0, joined.size() - 1) + ' ' + joined.back();
        if (Locate(split, record)) alternative = CollectRun(record, split, truncated);
    }
    std::string main = query;
    // Files with a version below 1 are searched with the query as it came.
    if (normalise && Reader().GetVersion() >= 1) {
        abbreviations.SpellOutNumbers(main);
        // The test reads the query, not main, because main has already been rewritten and may have
        // lost its blanks.
        if (IsLettersWithBlanks(query)) main += ' ';
    }
    if (Locate(main, record)) {
        Set(exact, true);
        std::vector<IndexHit> hits = CollectRun(record, main, truncated);
        // Each run was limited by itself, so the merged list can be longer than the result limit.
        return alternative.empty() ? hits : Merge(std::move(hits), alternative);
    }
    if (!alternative.empty()) return alternative;
    Set(exact, false);
    return BackOff(main, truncated);
}

// Looks the words up in the order given and, if swap is set, with the last word first, and merges
// both runs. There is no backing off, so the result can be empty.
std::vector<IndexHit> IndexKVMapFile::FindKeywords(const std::string& query, bool names, bool swap,
                                                   bool* exact, bool* truncated) {
    const ListingAbbreviations abbreviations;
    auto normalise = [&](std::string& text) {
        if (names)
            abbreviations.NormaliseName(text);
        else
            abbreviations.SpellOutNumbers(text);
    };
    std::vector<IndexHit> first, second;
    std::string key = query;
    normalise(key);
    std::int32_t record = 0;
    if (Locate(key, record)) first = CollectNormalisedRun(record, query, truncated);
    // A query with a comma or with a single word has no second order to try.
    if (swap && query.find(',') == std::string::npos && query.find(' ') != std::string::npos) {
        std::string swapped = query;
        SwapNameOrder(swapped);
        normalise(swapped);
        if (Locate(swapped, record)) second = CollectNormalisedRun(record, swapped, truncated);
    }
    std::vector<IndexHit> hits = Merge(std::move(first), second);
    // A name search reports exact even without hits; the other searches do so only when something
    // was found.
    Set(exact, names || !hits.empty());
    return hits;
}

// Picks the record whose key shares the longest beginning with the query, then lets
// FindBestCluster gather the listings that share that beginning.
std::vector<IndexHit> IndexKVMapFile::FindNearestCluster(const std::string& query,
                                                         std::int32_t record, bool repeat,
                                                         bool names, bool* exact) {
    const V5R_MapFile& reader = Reader();
    // The caller ignores whether Locate succeeded, so the number may lie outside the file.
    record = std::clamp(record, 1, static_cast<std::int32_t>(reader.GetRecordCountOfFile()));
    std::size_t prefix = CountCommonPrefix(query, NormalisedKey(record));
    if (prefix == query.size()) {
        Set(exact, true);
        return FindBestCluster(prefix, record, repeat);
    }
    if (reader.IsValidRecord(record + 1)) {
        const std::size_t next = CountCommonPrefix(query, NormalisedKey(record + 1));
        // The next key may be the closer one: for "SMITHE", "SMALL" shares 2 characters and
        // "SMITH" shares 5, so the search moves on to "SMITH".
        if (next > prefix) {
            prefix = next;
            ++record;
        }
    }
    std::string changed = query;
    const ListingAbbreviations abbreviations;
    const bool didChange =
        names ? abbreviations.NormaliseName(changed) : abbreviations.SpellOutNumbers(changed);
    std::int32_t other = 0;
    // The rewritten query is looked up only if it differs. A failed Locate does not matter, since
    // the record it leaves is checked and measured like the others.
    if (didChange) {
        Locate(changed, other);
        if (reader.IsValidRecord(other)) {
            const std::size_t shared = CountCommonPrefix(changed, NormalisedKey(other));
            // A complete match of the rewritten query wins even if it is shorter than the prefix
            // found so far; a tie also goes to the rewritten query.
            if (shared == changed.size() || shared >= prefix) {
                prefix = shared;
                record = other;
            }
        }
    }
    Set(exact, false);
    return FindBestCluster(prefix, record, repeat);
}

// Answers with one record in every case: the located name, or else the place where the shortened
// query ends up.
std::vector<IndexHit> IndexKVMapFile::FindPlainName(const std::string& query, bool* exact) {
    std::string name = query;
    ListingAbbreviations().NormaliseName(name);
    std::int32_t record = 0;
    if (Locate(name, record)) {
        Set(exact, true);
        return {IndexHit(record)};
    }
    Set(exact, false);
    std::string text = query;
    // Shortens the original query, not the normalised name. If no beginning is located, the record
    // left by the last Locate is clamped into the file and used.
    while (text.size() > 1) {
        text.pop_back();
        if (Locate(text, record)) break;
    }
    return {IndexHit(
        std::clamp(record, 1, static_cast<std::int32_t>(Reader().GetRecordCountOfFile())))};
}

// Keyword mode is tested before the aggregate setting, so a keyword index never forms clusters
// here.
std::vector<IndexHit> IndexKVMapFile::FindName(const std::string& query, bool* exact,
                                               bool* truncated) {
    if (IsKeywordMode()) return FindKeywords(query, true, true, exact, truncated);
    if (!IsAggregate()) return FindPlainName(query, exact);
    std::string name = query;
    ListingAbbreviations().NormaliseName(name);
    std::int32_t record = 0;
    Locate(name, record);
    record = std::clamp(record, 1, static_cast<std::int32_t>(Reader().GetRecordCountOfFile()));
    // The run tells only whether the name has more listings than the result limit.
    CollectRun(record, query, truncated);
    // Passes the query as it came, because FindNearestCluster tries the normalised name itself and
    // reports exact only for the unchanged query.
    return FindNearestCluster(query, record, false, true, exact);
}

// A leading '@' asks for the next cluster of the same listings. It is cut off before the lookup,
// as it is not part of the key.
std::vector<IndexHit> IndexKVMapFile::FindListing(const std::string& query, bool* exact,
                                                  bool* truncated) {
    Set(exact, false);
    // The swapped word order is tried for section type 7 only, not for 6.
    if (IsKeywordMode()) return FindKeywords(query, false, GetSectionType() == 7, exact, truncated);
    std::string text = query;
    const bool repeat = !text.empty() && text.front() == '@';
    if (repeat) text.erase(0, 1);
    std::int32_t record = 0;
    Locate(text, record);
    return FindNearestCluster(text, record, repeat, false, exact);
}

// Moves the last word to the front: "JOHN SMITH" becomes "SMITH JOHN". A text with a comma or
// without a blank stays as it is.
void IndexKVMapFile::SwapNameOrder(std::string& text) {
    if (text.find(',') != std::string::npos) return;
    while (!text.empty() && text.back() == ' ' && text.find(' ') < text.rfind(' ')) text.pop_back();
    const auto first = text.find(' ');
    if (first == std::string::npos) return;
    const auto last = text.rfind(' ');
    if (first == last) {
        text = text.substr(first + 1) + ' ' + text.substr(0, first);
        return;
    }
    // The words between the first and the last keep their order: "JOHN PAUL SMITH" becomes "SMITH
    // JOHN PAUL".
    text = text.substr(last + 1) + ' ' + text.substr(0, first) + ' ' +
           text.substr(first + 1, last - first - 1);
}

// Gathers the records from start on that share its first prefix characters, splits them by
// sequence number into clusters, and answers with one cluster or, for an aggregate index, with all
// of them.
std::vector<IndexHit> IndexKVMapFile::FindBestCluster(std::size_t prefix, std::int32_t start,
                                                      bool repeat) {
    const MapListingRecord first = ReadListingRecord(start);
    const std::string& startKey = first.normalisedKey;
    const std::string common = startKey.substr(0, std::min(prefix, startKey.size()));
    // With at most one shared character the run could cover a large part of the file, so it is
    // limited to kMaxClusterRecords.
    const bool capped = prefix <= 1 && startKey.size() > 1;
    // A start key that is a single letter gathers only other single-letter keys and stops at the
    // first longer one.
    const bool singleLetters = prefix == 1 && startKey.size() == 1;
    std::vector<Taken> taken{{start, first.sequence}};
    std::set<std::pair<std::int32_t, std::int32_t>> seen{{first.sequence, first.pageIndex}};
    for (std::int32_t record = start + 1; Reader().IsValidRecord(record); ++record) {
        if (capped && taken.size() >= kMaxClusterRecords) break;
        const MapListingRecord listing = ReadListingRecord(record);
        if (singleLetters && listing.normalisedKey.size() > 1) break;
        if (listing.normalisedKey.size() < prefix ||
            listing.normalisedKey.compare(0, prefix, startKey, 0, prefix) != 0)
            break;
        // A listing with the same sequence and page is counted once, or it would make its cluster
        // look larger.
        if (!seen.insert({listing.sequence, listing.pageIndex}).second) continue;
        taken.push_back({record, listing.sequence});
    }
    // Key order says nothing about closeness; the gaps below can only be measured between
    // neighbours in sequence order.
    std::stable_sort(taken.begin(), taken.end(),
                     [](const Taken& a, const Taken& b) { return a.sequence < b.sequence; });
    // Clusters as (index of their first taken record, record count).
    std::vector<std::pair<std::size_t, std::int32_t>> clusters{{0, 0}};
    for (std::size_t i = 0; i < taken.size(); ++i) {
        // With a kClusterGap from 2 to 487, the sequences 10, 12 and 500 give the clusters (0, 2)
        // and (2, 1).
        if (i > 0 && taken[i].sequence - taken[i - 1].sequence > kClusterGap)
            clusters.emplace_back(i, 0);
        ++clusters.back().second;
    }
    std::size_t chosen = 0;
    // The largest cluster wins; between equal ones, the one with the lower sequence numbers.
    for (std::size_t c = 1; c < clusters.size(); ++c)
        if (clusters[c].second > clusters[chosen].second) chosen = c;
    // Wraps around at the end: after number 2 of three clusters comes (2 + 1) % 3 = 0.
    if (repeat && clusters.size() >= 2 && common == clusterMemory.prefix)
        chosen = (clusterMemory.number + 1) % clusters.size();
    const std::string chosenKey = NormalisedKey(taken[clusters[chosen].first].record);
    clusterMemory.prefix = chosenKey.substr(0, std::min(prefix, chosenKey.size()));
    // Stored for every search, repeated or not, and before the sort below, which would change what
    // the number refers to.
    clusterMemory.number = chosen;
    if (!IsAggregate()) return {IndexHit(taken[clusters[chosen].first].record)};
    // An aggregate index lists every cluster, largest first, so the chosen number affects only
    // what is remembered.
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<IndexHit> hits;
    for (const auto& [at, count] : clusters) {
        // The hit stands for its whole cluster: the record is the one with the lowest sequence,
        // the trailing number the cluster's size.
        hits.emplace_back(taken[at].record);
        hits.back().SetTrailingNumber(count);
    }
    return hits;
}

}  // namespace Kv
