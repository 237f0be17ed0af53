#pragma once
// Helpers of the free-text index tests: generated listings, record texts of hits, the reader's
// hit limit for one test.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "book/sections/Index.h"
#include "book/sections/RecordedIndex.h"
#include "support/keyed/V5R_FreeTextIndex.h"

namespace varolis::testing {

// Writes `count` listings with their keyword and phone indexes into folder
// (tools/make_free_text_index.py).
void MakeListings(const std::filesystem::path& folder, int count, int seed = 1);

// The record of a free-text index made of the generated files in folder: role 8 searches the
// keywords, role 9 the phone numbers.
Kv::RecordedIndex::Record ListingsIndexRecord(const std::string& folder, std::int32_t role,
                                              std::int32_t sectionType = 5);

// The record text of each hit, in hit order, read ahead in one batch.
std::vector<std::string> RecordsOf(Kv::Index& index, const std::vector<Kv::IndexHit>& hits);

template <typename T>
std::vector<T> Sorted(std::vector<T> items) {
    std::sort(items.begin(), items.end());
    return items;
}

// The reader's hit limit for the lifetime of this object.
class ScopedHitLimit {
public:
    explicit ScopedHitLimit(int limit) : saved_(V5R_FreeTextIndex::hitLimit.Get()) {
        V5R_FreeTextIndex::hitLimit.Set(limit);
    }
    ~ScopedHitLimit() { V5R_FreeTextIndex::hitLimit.Set(saved_); }
    ScopedHitLimit(const ScopedHitLimit&) = delete;
    ScopedHitLimit& operator=(const ScopedHitLimit&) = delete;

private:
    int saved_;
};

}  // namespace varolis::testing
