/*
 * Answers a catalogue-wide lookup with the target of the first hit in its own map file index,
 * leaving location untouched when nothing matches.
 */
#include "indexes/CatalogueMapIndex.h"

#include <utility>
#include <vector>

namespace Kv {

// The base is initialized first and gets copies; moving there would leave index_ with moved-from
// strings.
CatalogueMapIndex::CatalogueMapIndex(std::string name, std::int32_t roleId, std::string path,
                                     std::string fileName)
    : CatalogueIndexLine(name, roleId, path, fileName),
      index_(std::move(name), roleId, std::move(path), std::move(fileName)) {}

bool CatalogueMapIndex::FindFirst(const std::string& key, PageLocation& location) {
    std::string query = key;
    bool exact = false;
    bool truncated = false;
    const std::vector<IndexHit> hits = index_.FindMatches(query, &exact, &truncated);
    if (hits.empty()) return false;
    location = index_.GetHitTarget(hits.front());
    return true;
}

}  // namespace Kv
