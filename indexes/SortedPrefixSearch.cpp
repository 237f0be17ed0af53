/*
 * Finds the entries whose keys begin with a query by scanning the sorted keys for the first match
 * and collecting the run that follows. Find tries the whole query first and then ever shorter
 * prefixes, stopping at the first that gives hits.
 */
#include "indexes/SortedPrefixSearch.h"

namespace Kv {

std::vector<IndexHit> SortedPrefixSearch::Collect(const std::string& prefix,
                                                  bool& truncated) const {
    std::vector<IndexHit> hits;
    std::size_t i = 0;
    while (i < keys_.size() && !keys_[i].starts_with(prefix)) ++i;
    for (; i < keys_.size() && keys_[i].starts_with(prefix); ++i) {
        hits.emplace_back(static_cast<std::int32_t>(i));
        if (static_cast<std::int64_t>(hits.size()) >= limit_) {
            truncated = true;
            break;
        }
    }
    return hits;
}

std::vector<IndexHit> SortedPrefixSearch::Find(const std::string& query, bool& exact,
                                               bool& truncated) const {
    truncated = false;
    std::vector<IndexHit> hits = Collect(query, truncated);
    exact = !hits.empty();
    if (exact) return hits;
    std::string prefix = query;
    for (auto blank = prefix.rfind(' '); hits.empty() && blank != std::string::npos;
         blank = prefix.rfind(' ')) {
        prefix.resize(blank);
        hits = Collect(prefix, truncated);
    }
    // Letters go only after every blank is used up: with shortestPrefix_ 1, "ab cd" is tried as
    // "ab" and then "a".
    while (hits.empty() && prefix.size() > shortestPrefix_) {
        prefix.pop_back();
        hits = Collect(prefix, truncated);
    }
    return hits;
}

}  // namespace Kv
