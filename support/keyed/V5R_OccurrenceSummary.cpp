/*
 * Condenses a decoded block into runs of equal key stems plus one small entry per record, and
 * holds such summaries in a cache. Make fills arrays that refer to each other by offset and record
 * index, which RunOf and KeyStartsWith later use to find a record's stem and test its key. In the
 * cache a map finds a summary and a list keeps the order of use, so both change together.
 */
#include "support/keyed/V5R_OccurrenceSummary.h"

#include <algorithm>
#include <cstdint>

#include "support/core/BigEndian.h"

std::shared_ptr<const V5R_OccurrenceSummary> V5R_OccurrenceSummary::Make(
    const V5R_KeyedBlock& block, std::uint32_t head, std::uint32_t pageAt) {
    auto summary = std::make_shared<V5R_OccurrenceSummary>();
    summary->first_ = block.first;
    summary->last_ = block.last;
    summary->places_.reserve(block.Count());
    for (std::size_t p = 0; p < block.Count(); ++p) {
        const V5R_KeyedBlock::Record r = block.At(p);
        // A key needs one stem byte besides its position. Only head is checked against the data,
        // so head must reach pageAt + 28, where the listing offset ends.
        if (r.keyLength < 5 || r.dataLength < head ||
            v5r::BigEndianWord(r.data + pageAt) > static_cast<std::uint32_t>(INT32_MAX)) {
            return std::make_shared<V5R_OccurrenceSummary>();
        }
        const std::uint32_t stemLength = r.keyLength - 4;
        std::vector<Run>& runs = summary->runs_;
        const bool sameStem =
            !runs.empty() && runs.back().length == stemLength &&
            std::memcmp(summary->stems_.data() + runs.back().at, r.key, stemLength) == 0;
        if (!sameStem) {
            // Runs refer to stems_ by offset because appending may move its bytes. Stems ab, ab,
            // ab, ac give runs {0, 2, 3} and {2, 2, 4}.
            runs.push_back({static_cast<std::uint32_t>(summary->stems_.size()), stemLength, 0});
            summary->stems_.append(r.key, stemLength);
        }
        runs.back().end = static_cast<std::uint32_t>(p + 1);
        summary->places_.push_back(
            {v5r::BigEndianWord(r.key + stemLength), v5r::BigEndianWord(r.data + pageAt + 24)});
    }
    summary->stems_.shrink_to_fit();
    summary->runs_.shrink_to_fit();
    summary->usable_ = true;
    return summary;
}

std::size_t V5R_OccurrenceSummary::Footprint() const {
    return sizeof(*this) + stems_.capacity() + runs_.capacity() * sizeof(Run) +
           places_.capacity() * sizeof(Place);
}

std::size_t V5R_OccurrenceSummary::RunOf(std::size_t p) const {
    // Finds the first run that ends after p: with ends 3 and 4, p = 2 gives run 0 and p = 3 gives
    // run 1.
    const auto it = std::upper_bound(runs_.begin(), runs_.end(), p,
                                     [](std::size_t at, const Run& r) { return at < r.end; });
    return static_cast<std::size_t>(it - runs_.begin());
}

bool V5R_OccurrenceSummary::KeyStartsWith(const Run& run, std::uint32_t position,
                                          const std::string& word) const {
    if (word.size() > run.length + 4) return false;
    std::string key(stems_.data() + run.at, run.length);
    key += v5r::BigEndianBytes(position);
    return std::memcmp(key.data(), word.data(), word.size()) == 0;
}

V5R_OccurrenceSummaries::Summary V5R_OccurrenceSummaries::Get(std::size_t index) {
    auto it = summaries_.find(index);
    if (it == summaries_.end()) return nullptr;
    // Splicing relinks the node without invalidating the iterator kept in the entry.
    uses_.splice(uses_.begin(), uses_, it->second.use);
    return it->second.summary;
}

void V5R_OccurrenceSummaries::Put(std::size_t index, Summary summary) {
    const std::size_t size = summary->Footprint();
    if (size > budget_ || summaries_.count(index)) return;
    // An emptied cache has bytes_ at 0, and size alone fits the budget, so this stops before
    // uses_.back() would meet an empty list.
    while (bytes_ + size > budget_) {
        auto oldest = summaries_.find(uses_.back());
        bytes_ -= oldest->second.summary->Footprint();
        summaries_.erase(oldest);
        uses_.pop_back();
    }
    uses_.push_front(index);
    summaries_.emplace(index, Entry{std::move(summary), uses_.begin()});
    bytes_ += size;
}

void V5R_OccurrenceSummaries::Clear() {
    summaries_.clear();
    uses_.clear();
    bytes_ = 0;
}
