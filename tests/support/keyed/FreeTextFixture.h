#pragma once
// Builds free-text indexes for the tests: a data file of listing records and an occurrence
// file with one record per word (key: word, NUL, 4-byte position; data in layout A, or B
// when the header flag is not 0), written with the program's keyed data file builder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/keyed/V5R_FreeTextIndex.h"
#include "tests/testing/ScratchDir.h"

namespace varolis::testing {

struct Word {
    std::string key;   // the occurrence key's word, as the index spells it
    std::string text;  // the occurrence's text
    std::int8_t byte = 0;
    std::uint32_t number = 0;
    std::int32_t box[4] = {0, 0, 0, 0};
};

struct Listing {
    std::string record;  // the listing's record in the data file
    std::vector<Word> words;
};

struct FreeTextFiles {
    std::filesystem::path occurrences;
    std::filesystem::path data;
};

// Listings get consecutive positions for their words and a gap between listings, so that a
// phrase never runs from one listing into the next. flag < 0 writes no flag (layout A).
FreeTextFiles BuildFreeText(const ScratchDir& dir, const std::vector<Listing>& listings,
                            int flag = -1, const std::string& name = "words");

// One word per blank-separated item of text, each with a box of its own.
Listing MakeListing(const std::string& record, const std::string& words);

// Sets the process-wide hit limit of the free-text indexes for one test.
class HitLimit {
public:
    explicit HitLimit(int limit) : saved_(V5R_FreeTextIndex::hitLimit.Get()) {
        V5R_FreeTextIndex::hitLimit.Set(limit);
    }
    ~HitLimit() { V5R_FreeTextIndex::hitLimit.Set(saved_); }
    HitLimit(const HitLimit&) = delete;
    HitLimit& operator=(const HitLimit&) = delete;

private:
    int saved_;
};

}  // namespace varolis::testing
