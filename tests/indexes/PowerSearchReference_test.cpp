// The power search against a brute-force scan of the same generated table: 100,000 listings
// and a table of random queries made from a fixed seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string_view>

#include "indexes/Database.h"
#include "indexes/IndexPowerSearch.h"
#include "support/core/Ascii.h"
#include "tests/indexes/PowerSearchFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using Criteria = std::vector<Kv::IndexPowerSearch::Criterion>;
using varolis::testing::PowerRows;
using varolis::testing::PowerTable;

constexpr std::size_t kListings = 100000;
constexpr int kQueries = 150;
// Fields by position and their numbers; the first three have an index.
constexpr std::int32_t kIndexedFields = 3;
const std::int32_t kNumbers[] = {1, 2, 5, 3};

std::string Word(std::mt19937& gen, int syllables) {
    static const char* kConsonants[] = {"B", "C", "D", "K", "L", "M", "N", "R", "S", "T"};
    static const char* kVowels[] = {"A", "E", "I", "O", "U"};
    std::string word;
    for (int i = 0; i < syllables; ++i) {
        word += kConsonants[gen() % 10];
        word += kVowels[gen() % 5];
    }
    return word;
}

PowerTable GeneratedTable() {
    std::mt19937 gen(20261214);
    PowerTable table;
    table.fields = {{"NAME", 1, true, false},
                    {"STREET", 2, true, false},
                    {"COMMUNITY", 5, true, false},
                    {"PHONE", 3, false, false}};
    std::vector<std::string> communities;
    for (int i = 0; i < 12; ++i) communities.push_back(Word(gen, 3));
    for (std::size_t i = 0; i < kListings; ++i) {
        std::vector<std::string> row = {
            Word(gen, 2) + ", " + Word(gen, 1 + gen() % 2),
            std::to_string(1 + gen() % 300) + " " + Word(gen, 2) + " ST",
            communities[gen() % communities.size()], "555-" + std::to_string(1000 + gen() % 9000)};
        // Some listings have no phone, or neither community nor phone.
        if (i % 97 == 0) row.resize(2 + gen() % 2);
        table.rows.push_back(std::move(row));
    }
    return table;
}

bool Begins(const std::vector<std::string>& row, std::int32_t position, const std::string& value) {
    const bool present = position >= 0 && static_cast<std::size_t>(position) < row.size();
    return (present ? std::string_view(row[static_cast<std::size_t>(position)])
                    : std::string_view())
        .starts_with(value);
}

std::int32_t PositionOf(std::int32_t number) {
    for (std::int32_t p = 0; p < 4; ++p) {
        if (kNumbers[p] == number) return p;
    }
    return -1;
}

// Every listing that matches all indexed criteria and, when plain criteria name fields, one
// of those.
std::vector<std::size_t> Scan(const PowerRows& rows, Criteria indexed, const Criteria& plain) {
    for (auto& c : indexed) v5r::ToAsciiUpper(c.value);
    Criteria placed;
    for (const auto& c : plain) {
        if (PositionOf(c.field) >= 0) placed.push_back({PositionOf(c.field), c.value});
    }
    std::vector<std::size_t> found;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto begins = [&rows, r](const auto& c) { return Begins(rows[r], c.field, c.value); };
        if (!std::all_of(indexed.begin(), indexed.end(), begins)) continue;
        if (placed.empty() || std::any_of(placed.begin(), placed.end(), begins)) found.push_back(r);
    }
    return found;
}

// The first 2 to 7 characters: a typed beginning, from a few thousand listings to one.
std::string Prefix(std::mt19937& gen, const std::string& text) {
    return text.substr(0, 2 + gen() % 6);
}

TEST(PowerSearchReference, AgreesWithAScanOfEveryListing) {
    const varolis::testing::ScratchDir dir;
    PowerTable table = GeneratedTable();
    varolis::testing::WritePowerTable(dir.path(), table);
    auto database = varolis::testing::OpenPowerDatabase(dir.path());
    auto& index = dynamic_cast<Kv::IndexPowerSearch&>(*database->GetTable(0)->FindIndex(7));

    std::mt19937 gen(7);
    int withHits = 0;
    index.OpenTable();
    for (int q = 0; q < kQueries; ++q) {
        const std::vector<std::string>& row = table.rows[gen() % table.rows.size()];
        // The first criterion is on a field every listing has; empty values are not asked.
        Criteria indexed = {{static_cast<std::int32_t>(gen() % 2), ""}};
        if (gen() % 2) indexed.push_back({static_cast<std::int32_t>(gen() % kIndexedFields), ""});
        if (gen() % 4 == 0) indexed.push_back({3, ""});
        std::erase_if(indexed, [&row](const auto& c) {
            return static_cast<std::size_t>(c.field) >= row.size();
        });
        for (auto& c : indexed) {
            c.value = Prefix(gen, row[static_cast<std::size_t>(c.field)]);
            if (gen() % 5 == 0) v5r::ToAsciiLower(c.value);
        }
        Criteria plain;
        for (int n = static_cast<int>(gen() % 3); n > 0; --n) {
            const std::int32_t number = std::vector<std::int32_t>{5, 3, 99}[gen() % 3];
            const std::int32_t position = PositionOf(number);
            const std::string& source = table.rows[gen() % table.rows.size()][0];
            plain.push_back(
                {number, position >= 0 && static_cast<std::size_t>(position) < row.size()
                             ? Prefix(gen, row[position])
                             : Prefix(gen, source)});
        }
        bool exact = false;
        std::vector<std::size_t> rows;
        for (const Kv::IndexHit& hit : index.SearchByCriteria(indexed, &exact, nullptr, plain)) {
            const auto at =
                std::lower_bound(table.offsets.begin(), table.offsets.end(), hit.GetEntry());
            ASSERT_TRUE(at != table.offsets.end() && *at == hit.GetEntry()) << "query " << q;
            rows.push_back(static_cast<std::size_t>(at - table.offsets.begin()));
        }
        // The generated rows are upper-case, so every indexed value's upper-case form decides.
        ASSERT_EQ(rows, Scan(table.rows, indexed, plain)) << "query " << q;
        withHits += rows.empty() ? 0 : 1;
    }
    // The indexed values come from one listing, which matches them: most queries find it.
    EXPECT_GT(withHits, kQueries / 2);
    index.CloseTable();
}

}  // namespace
