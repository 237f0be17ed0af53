// Occurrence fields of a keyword index that no sound index holds: a search fails with the
// reader's text or finds only what the listings hold, never a place outside the section's
// pages or words of two listings taken for one phrase.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "indexes/IndexKVFreeText.h"
#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "tests/indexes/FreeTextTesting.h"
#include "tests/indexes/OccurrenceFiles.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::ListingsIndexRecord;
using varolis::testing::OccurrenceFiles;
using varolis::testing::RecordsOf;
using varolis::testing::ScratchDir;

// Two listings whose words follow each other without the gap between listings: the last word
// of the first and the first word of the second stand at neighbouring positions.
OccurrenceFiles Neighbours() {
    OccurrenceFiles files;
    const std::size_t first = files.AddListing("AA BB|X");
    const std::size_t second = files.AddListing("CCCC DD|Y");
    files.Add({"AA", 1, first, 0, {10, 20, 30, 40}});
    files.Add({"BB", 2, first, 0, {40, 20, 60, 40}});
    files.Add({"CCCC", 3, second, 1, {10, 60, 30, 80}});
    files.Add({"DD", 4, second, 1, {40, 60, 60, 80}});
    return files;
}

// Whether the words are probed by their positions (whole words) or collected and merged (the
// last word, as a beginning), a phrase never spans two listings.
TEST(FreeTextIndexFields, APhraseNeverSpansTwoListings) {
    ScratchDir dir;
    Neighbours().Write(dir.path());
    Kv::IndexKVFreeText index(ListingsIndexRecord(dir.path().string(), 8));
    for (const char* query : {"bb cccc dd", "bb cccc"}) {
        std::string text = query;
        bool exact = true;
        const auto records = RecordsOf(index, index.FindMatches(text, &exact, nullptr));
        // Nothing holds both words: the search falls back to the first.
        EXPECT_FALSE(exact) << query;
        EXPECT_EQ(records, std::vector<std::string>{"AA BB|X"}) << query;
        EXPECT_EQ(index.GetLastQuery(), "BB") << query;
    }
    std::string whole = "aa bb";
    bool exact = false;
    const auto hits = index.FindMatches(whole, &exact, nullptr);
    EXPECT_TRUE(exact);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(index.GetHitTarget(hits[0]).GetRectangles().size(), 2u);
}

// A page number beyond what a page index can hold is damage: the search fails with the
// reader's text instead of leading to a page before the first.
TEST(FreeTextIndexFields, APageNumberBeyondAnyPageFailsTheSearch) {
    for (const std::uint32_t page : {0x7fffffffu, 0x80000000u, 0xffffffffu}) {
        ScratchDir dir;
        OccurrenceFiles files;
        const std::size_t listing = files.AddListing("AA|X");
        files.Add({"AA", 1, listing, page, {10, 20, 30, 40}});
        files.Write(dir.path());
        Kv::IndexKVFreeText index(ListingsIndexRecord(dir.path().string(), 8));
        std::string query = "aa";
        if (page <= 0x7fffffffu) {
            const auto hits = index.FindMatches(query, nullptr, nullptr);
            ASSERT_EQ(hits.size(), 1u);
            EXPECT_EQ(index.GetHitTarget(hits[0]).GetPageIndex(), 0x7fffffff);
            continue;
        }
        try {
            index.FindMatches(query, nullptr, nullptr);
            ADD_FAILURE() << "page " << page << " searched";
        } catch (const V5R_EXCEPTION& e) {
            EXPECT_EQ(std::string(e.what()),
                      v5r::FileFault::Text((dir.path() / "keywords.map").string(),
                                           v5r::FileFault::Kind::kDamaged))
                << page;
        }
        EXPECT_EQ(index.GetResultCount(), 0u);
    }
}

// A record placed outside the listings file fails its read, telling the listings file damaged.
TEST(FreeTextIndexFields, ARecordOutsideTheListingsFileFailsItsRead) {
    const struct {
        std::int64_t offset;
        std::int64_t length;
    } cases[] = {{0, 1'000}, {500, 2}, {0xffffffff, 1}, {1, 0xffffffff}, {4, 0x7fffffff}};
    for (const auto& c : cases) {
        ScratchDir dir;
        OccurrenceFiles files;
        const std::size_t listing = files.AddListing("AA|X");
        OccurrenceFiles::Occurrence occurrence{"AA", 1, listing, 0, {10, 20, 30, 40}};
        occurrence.dataOffset = c.offset;
        occurrence.dataLength = c.length;
        files.Add(occurrence);
        files.Write(dir.path());
        Kv::IndexKVFreeText index(ListingsIndexRecord(dir.path().string(), 8));
        std::string query = "aa";
        const auto hits = index.FindMatches(query, nullptr, nullptr);
        ASSERT_EQ(hits.size(), 1u);
        try {
            index.GetRecordText(hits[0]);
            ADD_FAILURE() << c.offset << " " << c.length;
        } catch (const V5R_EXCEPTION& e) {
            EXPECT_EQ(std::string(e.what()),
                      v5r::FileFault::Text((dir.path() / "listings.dat").string(),
                                           v5r::FileFault::Kind::kDamaged));
        }
    }
}

}  // namespace
