#pragma once
// The prefix search of the index kinds that keep their entries sorted by key and numbered in
// that order: the first run of keys that begin with the query, or, when none does, with the
// query cut at its last blank (word by word) and then one letter shorter at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "book/sections/IndexHit.h"

namespace Kv {

class SortedPrefixSearch {
public:
    // keys: in ascending byte order, key i belonging to entry number i. limit: the most hits
    // returned. shortestPrefix: letters are dropped while the prefix is longer than this.
    SortedPrefixSearch(const std::vector<std::string>& keys, std::int32_t limit,
                       std::size_t shortestPrefix)
        : keys_(keys), limit_(limit), shortestPrefix_(shortestPrefix) {}

    // The hits for the query; the exact flag tells whether the whole query matched, the
    // truncated flag that the limit was reached.
    std::vector<IndexHit> Find(const std::string& query, bool& exact, bool& truncated) const;

private:
    // The hits from the first key that begins with the prefix; none when no key does.
    std::vector<IndexHit> Collect(const std::string& prefix, bool& truncated) const;

    const std::vector<std::string>& keys_;
    std::int32_t limit_;
    std::size_t shortestPrefix_;
};

}  // namespace Kv
