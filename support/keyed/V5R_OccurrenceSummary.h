#pragma once
// What a walk over a word's occurrences reads of one block of a free-text words file, kept
// apart from the decoded block and about a seventh of its size: each record's key without its
// 4-byte position (its stem, once per run of equal stems), the position, and the offset of
// its listing's record. A walk over a frequent prefix touches many blocks; their summaries
// stay in memory when the decoded blocks would not.
//
// V5R_OccurrenceSummaries keeps the summaries of one attached file within a byte budget,
// dropping the least recently used first. Both are used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/keyed/V5R_BlockCache.h"

class V5R_OccurrenceSummary {
public:
    // The summary of a decoded block whose occurrences have head bytes before their text
    // (the page number at pageAt, the listing's offset 24 bytes after it); a summary that is
    // not Usable when a record is too short for its layout or names a page past INT32_MAX,
    // so that such blocks are walked as stored and fail as they would.
    static std::shared_ptr<const V5R_OccurrenceSummary> Make(const V5R_KeyedBlock& block,
                                                             std::uint32_t head,
                                                             std::uint32_t pageAt);

    bool Usable() const { return usable_; }
    std::uint32_t First() const { return first_; }
    std::uint32_t Last() const { return last_; }
    std::size_t Footprint() const;

    // Visits records record, record + 1, ... of the block while their keys start with word,
    // as visit(record, position word of the key, listing offset), until visit returns false;
    // false when a record that does not start with word or visit ended the walk, true when
    // the block ended first.
    template <typename Visit>
    bool Walk(std::uint32_t record, const std::string& word, Visit visit) const {
        std::size_t p = record - first_;
        std::size_t run = RunOf(p);
        for (; p < places_.size(); ++run) {
            const Run& r = runs_[run];
            const bool stemCovers = word.size() <= r.length;
            if (stemCovers && std::memcmp(stems_.data() + r.at, word.data(), word.size()) != 0)
                return false;
            for (; p < r.end; ++p) {
                const Place& place = places_[p];
                if (!stemCovers && !KeyStartsWith(r, place.position, word)) return false;
                if (!visit(first_ + static_cast<std::uint32_t>(p), place.position,
                           place.dataOffset))
                    return false;
            }
        }
        return true;
    }

private:
    struct Place {
        std::uint32_t position;
        std::uint32_t dataOffset;
    };
    // Records up to end (exclusive, counted from the block's first) share the stem at `at`.
    struct Run {
        std::uint32_t at;
        std::uint32_t length;
        std::uint32_t end;
    };

    std::size_t RunOf(std::size_t p) const;
    // Whether the whole key (the run's stem, then the position) starts with word.
    bool KeyStartsWith(const Run& run, std::uint32_t position, const std::string& word) const;

    bool usable_ = false;
    std::uint32_t first_ = 0;
    std::uint32_t last_ = 0;
    std::string stems_;
    std::vector<Run> runs_;
    std::vector<Place> places_;
};

class V5R_OccurrenceSummaries {
public:
    using Summary = std::shared_ptr<const V5R_OccurrenceSummary>;

    explicit V5R_OccurrenceSummaries(std::size_t budget) : budget_(budget) {}

    // The summary of block index, or null.
    Summary Get(std::size_t index);
    // Keeps the summary, dropping the least recently used ones while over the budget.
    void Put(std::size_t index, Summary summary);
    void Clear();
    std::size_t Bytes() const { return bytes_; }

private:
    struct Entry {
        Summary summary;
        std::list<std::size_t>::iterator use;
    };

    const std::size_t budget_;
    std::unordered_map<std::size_t, Entry> summaries_;
    std::list<std::size_t> uses_;  // most recently used first
    std::size_t bytes_ = 0;
};
