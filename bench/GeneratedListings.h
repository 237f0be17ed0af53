#pragma once
// Generated residence listings for the power-search benchmarks, and the power-search files
// over them: a flat file of one record per line and keyed field indexes whose records point
// into it (key: the field value; data: the record's length and byte offset, 4 bytes
// big-endian each).
//
// The listings draw from 20,000 surnames, 2,000 first names, 500 streets and 40 communities,
// with a house number (1 to 400) and a four-digit line number each, from a fixed seed: the
// same count gives the same listings in every benchmark.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchListings.h"
#include "support/keyed/V5R_MapFile.h"

namespace varolis::bench {

struct GeneratedListing {
    // Positions in the word lists of GeneratedListings.
    std::uint32_t surname = 0, first = 0, street = 0, community = 0;
    std::uint32_t house = 0, line = 0;
};

class GeneratedListings {
public:
    explicit GeneratedListings(std::size_t count) {
        std::mt19937 gen(20261214);
        for (int i = 0; i < 20000; ++i) surnames.push_back(MakeWord(gen, 3));
        for (int i = 0; i < 2000; ++i) firsts.push_back(MakeWord(gen, 2));
        for (int i = 0; i < 500; ++i) streets.push_back(MakeWord(gen, 2) + " ST");
        for (int i = 0; i < 40; ++i) communities.push_back(MakeWord(gen, 3));
        listings.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            GeneratedListing l;
            l.surname = static_cast<std::uint32_t>(gen() % surnames.size());
            l.first = static_cast<std::uint32_t>(gen() % firsts.size());
            l.house = 1 + gen() % 400;
            l.street = static_cast<std::uint32_t>(gen() % streets.size());
            l.community = static_cast<std::uint32_t>(gen() % communities.size());
            l.line = 1000 + gen() % 9000;
            listings.push_back(l);
        }
    }

    const std::string& Surname(const GeneratedListing& l) const { return surnames[l.surname]; }
    const std::string& First(const GeneratedListing& l) const { return firsts[l.first]; }
    const std::string& Street(const GeneratedListing& l) const { return streets[l.street]; }
    const std::string& Community(const GeneratedListing& l) const {
        return communities[l.community];
    }

    std::vector<std::string> surnames, firsts, streets, communities;
    std::vector<GeneratedListing> listings;
};

// Where each record of a flat file lies.
struct FlatRecords {
    std::vector<std::uint32_t> offsets, lengths;
};

// Writes line(i) for each of count records, each followed by CR LF.
template <typename Line>
FlatRecords WriteFlatFile(const std::filesystem::path& path, std::size_t count, Line line) {
    std::ofstream flat(path, std::ios::binary);
    FlatRecords records;
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string text = line(i) + "\r\n";
        flat << text;
        records.offsets.push_back(offset);
        records.lengths.push_back(static_cast<std::uint32_t>(text.size()));
        offset += static_cast<std::uint32_t>(text.size());
    }
    return records;
}

// Writes the keyed index of a field: one record per flat record whose key(i) is not empty.
template <typename Key>
void WriteFieldIndex(const std::filesystem::path& path, const FlatRecords& records, Key key) {
    V5R_MapFile builder;
    builder.Create(path.string());
    for (std::size_t r = 0; r < records.offsets.size(); ++r) {
        const std::string value = key(r);
        if (value.empty()) continue;
        char data[8];
        for (int i = 0; i < 4; ++i) {
            data[i] = static_cast<char>(records.lengths[r] >> (24 - 8 * i));
            data[4 + i] = static_cast<char>(records.offsets[r] >> (24 - 8 * i));
        }
        builder.AddRecord(static_cast<int>(value.size()), value.data(), 8, data);
    }
    if (!builder.Finish(0)) std::abort();
}

}  // namespace varolis::bench
