#include "support/keyed/V5R_MultiIndex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "support/core/V5R_Exception.h"
#include "tests/support/keyed/FreeTextFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::BuildFreeText;
using varolis::testing::HitLimit;
using varolis::testing::Listing;
using varolis::testing::MakeListing;
using varolis::testing::ScratchDir;

// A listing record: name, heading, number, box, unused, flag, rank, number 2, box 2.
std::string Record(const std::string& name, const std::string& heading, const std::string& flag,
                   const std::string& rank = "0") {
    return name + "|" + heading + "|7|1|2|3|4||" + flag + "|" + rank + "|9|11|12|13|14|";
}

Listing WithByte(Listing listing, std::int8_t byte, bool box = true) {
    for (auto& word : listing.words) {
        word.byte = byte;
        if (!box) std::fill(std::begin(word.box), std::end(word.box), 0);
    }
    return listing;
}

std::vector<std::string> Names(V5R_MultiIndex& index, V5R_MultiIndex::Hits& hits) {
    std::vector<std::string> names;
    for (auto& hit : hits) {
        std::string text = index.GetHitText(hit);
        names.push_back(text.substr(0, text.find('|')));
    }
    return names;
}

using ::testing::ElementsAre;

// Descriptors of this process open on the file.
int DescriptorsOn(const std::filesystem::path& file) {
    const std::filesystem::path target = std::filesystem::canonical(file);
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(entry.path(), ec) == target) ++count;
    }
    return count;
}

TEST(MultiIndex, KindsFilterAndOrderTheHitsOfOneSearch) {
    ScratchDir dir;
    auto files =
        BuildFreeText(dir,
                      {MakeListing(Record("ZETA PIZZA", "PIZZA", "0"), "ZETA PIZZA"),
                       MakeListing(Record("PIZZA", "PIZZA", "0"), "PIZZA"),
                       MakeListing(Record("ALPHA PIZZA", "PIZZA", "1"), "ALPHA PIZZA"),
                       MakeListing(Record("GUIDE", "** Guide to pizza", "0"), "GUIDE PIZZA")},
                      -1, "multi");
    V5R_MultiIndex index;
    index.Open(files.occurrences.string(), files.data.string(), "");
    V5R_MultiIndex::Hits hits;
    bool allUsed = false, tooMany = true;
    std::string query = "pizza";

    index.QueryKind1(query, hits, allUsed, tooMany);  // names holding the word, name differs
    EXPECT_EQ(query, "PIZZA");
    EXPECT_TRUE(allUsed);
    EXPECT_FALSE(tooMany);
    EXPECT_THAT(Names(index, hits), ElementsAre("ALPHA PIZZA", "ZETA PIZZA"));

    index.QueryKind4(query, hits, allUsed, tooMany);  // name equals heading
    EXPECT_THAT(Names(index, hits), ElementsAre("PIZZA"));

    index.QueryKind7(query, hits, allUsed, tooMany);  // flagged listings
    EXPECT_THAT(Names(index, hits), ElementsAre("ALPHA PIZZA"));

    index.QueryKind2(query, hits, allUsed, tooMany);  // headings, never the guide's
    EXPECT_THAT(Names(index, hits), ElementsAre("ALPHA PIZZA", "ZETA PIZZA"));
}

TEST(MultiIndex, EqualSortKeysUnderTheRectangleTestMergeTheirRectangles) {
    ScratchDir dir;
    // Header flag set, byte 3 and nine or more fields: the key is heading and name.
    auto files =
        BuildFreeText(dir,
                      {WithByte(MakeListing(Record("ACME", "TOOLS", "0"), "ACME TOOLS"), 3),
                       WithByte(MakeListing(Record("ACME", "TOOLS", "0"), "ACME TOOLS"), 3),
                       WithByte(MakeListing(Record("BOLT", "TOOLS", "0"), "BOLT TOOLS"), 3)},
                      1, "merge");
    V5R_MultiIndex index;
    index.Open(files.occurrences.string(), files.data.string(), "");
    V5R_MultiIndex::Hits hits;
    bool allUsed = false, tooMany = false;
    std::string query = "TOOLS";
    index.QueryKind3(query, hits, allUsed, tooMany);
    EXPECT_THAT(Names(index, hits), ElementsAre("ACME", "BOLT"));
    EXPECT_EQ(hits[0].rects.size(), 2u);
    EXPECT_EQ(hits[1].rects.size(), 1u);
}

TEST(MultiIndex, HitsWithoutABoxTakeTheirPlaceFromTheRecord) {
    ScratchDir dir;
    auto files =
        BuildFreeText(dir,
                      {WithByte(MakeListing(Record("ACME", "ACME", "0"), "ACME"), 0, false),
                       WithByte(MakeListing(Record("BOLT", "BOLT NUTS", "1"), "BOLT"), 0, false)},
                      -1, "place");
    V5R_MultiIndex index;
    index.Open(files.occurrences.string(), files.data.string(), "");
    V5R_MultiIndex::Hits hits;
    bool allUsed = false, tooMany = false;
    std::string query = "ACME";
    index.QueryKind13(query, hits, allUsed, tooMany);  // a = 2: name equals heading
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].number, 7u);
    EXPECT_EQ(hits[0].rects.at(0), v5r::Rect::FromCorners(1, 2, 3, 4));
    query = "BOLT";
    index.QueryKind13(query, hits, allUsed, tooMany);  // a = 2 and flagged: second place
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].number, 9u);
    EXPECT_EQ(hits[0].rects.at(0), v5r::Rect::FromCorners(11, 12, 13, 14));
}

TEST(MultiIndex, RunningNumbersKeepHitOrderPastTenThousandHitsAndAcrossQueries) {
    HitLimit limit(20000);
    ScratchDir dir;
    std::vector<Listing> listings;
    const int count = 10005;
    for (int i = 0; i < count; ++i) {
        listings.push_back(MakeListing(Record("N" + std::to_string(i), "SAME", "0"), "WORD"));
    }
    auto files = BuildFreeText(dir, listings, -1, "many");
    V5R_MultiIndex index;
    index.Open(files.occurrences.string(), files.data.string(), "");
    for (const char* text : {"WORD", "WOR", "WORD"}) {
        std::string query = text;
        V5R_MultiIndex::Hits hits;
        bool allUsed = false, tooMany = false;
        index.QueryKind3(query, hits, allUsed, tooMany);
        ASSERT_EQ(hits.size(), static_cast<std::size_t>(count)) << text;
        for (std::size_t i = 1; i < hits.size(); ++i) {
            ASSERT_LT(hits[i - 1].position, hits[i].position) << text << " " << i;
        }
    }
}

TEST(MultiIndex, ASearchThatFailsLeavesNoFileOpenAfterLaterSearches) {
    ScratchDir dir;
    auto files =
        BuildFreeText(dir, {MakeListing(Record("PIZZA", "PIZZA", "0"), "PIZZA")}, -1, "multi");
    const std::filesystem::path kept = files.data.string() + ".kept";
    std::filesystem::rename(files.data, kept);
    V5R_MultiIndex index;
    index.Open(files.occurrences.string(), files.data.string(), "");
    V5R_MultiIndex::Hits hits;
    bool allUsed = false, tooMany = false;
    std::string query = "pizza";
    EXPECT_THROW(index.QueryKind1(query, hits, allUsed, tooMany), V5R_EXCEPTION);

    std::filesystem::rename(kept, files.data);
    query = "pizza";
    index.QueryKind4(query, hits, allUsed, tooMany);
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_EQ(DescriptorsOn(files.occurrences), 0);
    EXPECT_EQ(DescriptorsOn(files.data), 0);
}

}  // namespace

// Records cut short after each field the kinds read: every kind runs over them, reading the
// missing fields as empty (0 as numbers, an empty box), and none throws.
TEST(MultiIndex, ShortRecordsReadTheirMissingFieldsAsEmpty) {
    const std::string full = Record("ACME", "TOOLS", "1", "5");
    std::vector<Listing> listings;
    for (std::size_t bars = 0, at = 0; (at = full.find('|', at)) != std::string::npos; ++at, ++bars) {
        const std::string cut = full.substr(0, at);
        listings.push_back(WithByte(MakeListing(cut, "ACME TOOLS"), 0, false));
        listings.push_back(WithByte(MakeListing(cut, "ACME TOOLS"), 2, false));
        listings.push_back(WithByte(MakeListing(cut, "ACME TOOLS"), 3));
        listings.push_back(WithByte(MakeListing(cut, "ACME TOOLS"), 4));
    }
    ScratchDir dir;
    auto files = BuildFreeText(dir, listings, 1, "short");
    V5R_MultiIndex index;
    index.Open(files.occurrences.string(), files.data.string(), "");
    const std::pair<int, int> kinds[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {3, 0},
                                         {3, 1}, {3, 2}, {6, 4}, {4, 2}, {5, 3}, {2, 1}};
    for (const auto& [a, b] : kinds) {
        std::string query = "ACME";
        V5R_MultiIndex::Hits hits;
        bool allUsed = false, tooMany = false;
        EXPECT_NO_THROW(index.SearchKind(query, hits, allUsed, tooMany, a, b)) << a << "," << b;
    }
    // A flagged record that ends at its flag: a box-less hit takes page 0 and an empty box
    // from the missing second place.
    ScratchDir other;
    files = BuildFreeText(other, {WithByte(MakeListing("ACME|TOOLS|7|1|2|3|4||1", "ACME"), 2, false)},
                          1, "flagged");
    V5R_MultiIndex flagged;
    flagged.Open(files.occurrences.string(), files.data.string(), "");
    std::string query = "ACME";
    V5R_MultiIndex::Hits hits;
    bool allUsed = false, tooMany = false;
    flagged.SearchKind(query, hits, allUsed, tooMany, 3, 0);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].number, 0u);
    EXPECT_TRUE(hits[0].HasNoRect());
}
