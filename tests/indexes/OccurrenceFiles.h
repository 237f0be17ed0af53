#pragma once
// Small keyword indexes written occurrence by occurrence, for tests that need exact pages,
// boxes, positions and record kinds: a listings file and a keyed file of word occurrences in
// the layout of tools/make_free_text_index.py (with the record-kind byte of the newer layout
// when asked).

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace varolis::testing {

class OccurrenceFiles {
public:
    struct Occurrence {
        std::string word;
        std::uint32_t position = 0;
        std::size_t listing = 0;
        std::uint32_t page = 0;
        std::array<std::int32_t, 4> box{};  // x1, y1, x2, y2
        std::int8_t recordKind = 0;
        // The record's place in the listings file as the occurrence gives it; the listing's
        // own when left at their defaults.
        std::int64_t dataOffset = -1;
        std::int64_t dataLength = -1;
    };

    // withKinds: the newer layout, whose occurrences carry a record kind.
    explicit OccurrenceFiles(bool withKinds = false) : withKinds_(withKinds) {}

    // Appends a listing record; its number.
    std::size_t AddListing(const std::string& record);
    void Add(Occurrence occurrence) { occurrences_.push_back(std::move(occurrence)); }
    // Writes keywords.map and listings.dat into folder.
    void Write(const std::filesystem::path& folder) const;

private:
    bool withKinds_;
    std::vector<std::string> listings_;
    std::vector<Occurrence> occurrences_;
};

}  // namespace varolis::testing
