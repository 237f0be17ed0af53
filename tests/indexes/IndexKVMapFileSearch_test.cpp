// The search variants of the map-file index over map files written by an independent tool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexes/IndexKVMapFile.h"
#include "tests/indexes/MapFileFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::MakeMapIndex;
using varolis::testing::MapRecords;
using varolis::testing::ScratchDir;

// Entry numbers count from 1 in the order the records are given, so an expected {2} means the
// second record of the test's list.
std::vector<std::int32_t> Entries(const std::vector<Kv::IndexHit>& hits) {
    std::vector<std::int32_t> entries;
    for (const Kv::IndexHit& hit : hits) entries.push_back(hit.GetEntry());
    return entries;
}

// A listing record of layout 0 without detail: sequence, page, corners.
std::string Listing(std::int32_t sequence, std::int32_t page = 1) {
    // Listing(100, 2) gives "100|2|10|20|30|40|". The corners are the same in every record, so
    // only the sequence and the page tell two lines apart.
    return std::to_string(sequence) + "|" + std::to_string(page) + "|10|20|30|40|";
}

// Both flags start as false, so a test that expects true proves that the search set the flag
// itself.
struct Result {
    std::vector<std::int32_t> entries;
    bool exact = false;
    bool truncated = false;
};

Result Find(Kv::Index& index, const std::string& query) {
    Result result;
    result.entries = Entries(index.Search(query, &result.exact, &result.truncated));
    return result;
}

// Role, section type and layout together select the search variant, so each test passes its own
// combination and checks one variant on a small file.
class MapFileSearch : public ::testing::Test {
protected:
    std::unique_ptr<Kv::IndexKVMapFile> Index(const MapRecords& records, std::int32_t roleId,
                                              std::int32_t sectionType, bool aggregate = false) {
        // The counter gives each index its own file name, so a test or loop that builds several
        // indexes does not write over a file that an earlier one still uses.
        return MakeMapIndex(dir_.path(), "index" + std::to_string(++files_) + ".map", records,
                            roleId, sectionType, aggregate);
    }

    // The folder belongs to the fixture and so outlives the indexes that a test body holds in
    // local variables.
    ScratchDir dir_;
    int files_ = 0;
};

// The back-off first drops whole words from the end, then single letters, and stops at the first
// prefix that some key begins with. "ABC DEF GHI" shrinks to "ABC DEF", "ABC" and then "AB", which
// lists entries 1 to 3. Any shortening makes the result inexact, and "ZZZ DEF" runs out of letters
// and finds nothing. "1st Street" also finds nothing here, because a code index does not turn the
// ordinal into FIRST.
TEST_F(MapFileSearch, CodesBackOffWordByWordThenLetterByLetter) {
    const MapRecords codes = {{"AB", ""}, {"ABX", ""}, {"ABY", ""}, {"FIRST ST", ""}, {"Q", ""}};
    auto code = Index(codes, 10, 1);
    const struct {
        Kv::IndexKVMapFile* index;
        const char* query;
        std::vector<std::int32_t> entries;
        bool exact;
    } cases[] = {
        {code.get(), "ABC DEF GHI", {1, 2, 3}, false},
        {code.get(), "abx", {2}, true},
        {code.get(), "QRS", {5}, false},
        {code.get(), "ZZZ DEF", {}, false},
        {code.get(), "1st Street", {}, false},
    };
    for (const auto& c : cases) {
        const Result result = Find(*c.index, c.query);
        EXPECT_EQ(result.entries, c.entries) << c.query;
        EXPECT_EQ(result.exact, c.exact) << c.query;
        EXPECT_FALSE(result.truncated) << c.query;
    }
}

// Community queries take the form of the community keys: numbers and ordinals spelled out,
// place prefixes written in full, a number mark joined to its number.
TEST_F(MapFileSearch, CommunityQueriesAreSpelledOutAsTheKeysAre) {
    // Role 4 is what brings in the spelling out: "1st Street" is an exact hit here, while the role
    // 10 index above finds nothing for it.
    auto community = Index({{"FIRST STREET", ""},
                            {"MAINFIVE", ""},
                            {"SAINT LOUIS", ""},
                            {"TWELVE THIRTY FOUR MAIN", ""}},
                           4, 1);
    const struct {
        const char* query;
        std::vector<std::int32_t> entries;
    } cases[] = {
        {"1st Street", {1}}, {"First St.", {1}}, {"Main No 5", {2}},
        {"St. Louis", {3}},  {"1234 Main", {4}},
    };
    for (const auto& c : cases) {
        const Result result = Find(*community, c.query);
        EXPECT_EQ(result.entries, c.entries) << c.query;
        EXPECT_TRUE(result.exact) << c.query;
    }
}

// The flag says that the list is full, not that more keys exist: a run of exactly 250 is reported
// as truncated although nothing was left out. A run of 249 is not.
TEST_F(MapFileSearch, ARunThatReachesTheResultLimitIsReportedAsTruncated) {
    for (const int run : {249, 250, 251, 600}) {
        MapRecords records;
        // Counting from 1000 keeps every number four digits long, so the keys stay in sorted
        // order; with plain numbers "PLUMBER 10" would sort before "PLUMBER 2".
        for (int i = 0; i < run; ++i)
            records.push_back({"PLUMBER " + std::to_string(1000 + i), ""});
        // This key follows the run but does not begin with "PLUMBER ". If it were counted, the run
        // of 249 would give 250 entries and a truncated result.
        records.push_back({"PLUMBING", ""});
        auto index = Index(records, 2, 4);
        const Result result = Find(*index, "plumber ");
        EXPECT_EQ(result.entries.size(), static_cast<std::size_t>(std::min(run, 250))) << run;
        EXPECT_EQ(result.truncated, run >= 250) << run;
        EXPECT_TRUE(result.exact);
    }
}

// This variant gives one entry to start reading from, not a run. "BAKES" loses its last letter and
// lands on BAKER as "BAKE"; "CARTWRIGHT" shrinks to "CART" and lands on CARTER; both are inexact.
// "Baker Mary" and "ADAMS J" stay exact without their comma, because the name is normalised before
// it is compared.
TEST_F(MapFileSearch, APlainNameSearchJumpsToTheNearestName) {
    auto index = Index(
        {{"ADAMS, JOHN", Listing(1)}, {"BAKER, MARY", Listing(2)}, {"CARTER, TOM", Listing(3)}}, 1,
        5);
    const struct {
        const char* query;
        std::int32_t entry;
        bool exact;
    } cases[] = {
        {"Baker Mary", 2, true},  {"BAKER, MARY", 2, true}, {"BAKES", 2, false},
        {"CARTWRIGHT", 3, false}, {"ADAMS J", 1, true},
    };
    for (const auto& c : cases) {
        const Result result = Find(*index, c.query);
        EXPECT_EQ(result.entries, std::vector<std::int32_t>{c.entry}) << c.query;
        EXPECT_EQ(result.exact, c.exact) << c.query;
    }
}

// Without a comma the words are tried as typed and swapped, and the two runs are merged: "John
// Smith" gives 1 and 2 from JOHN, SMITH and 5 and 6 from SMITH, JOHN. A comma fixes the order, so
// "SMITH, JOHN" leaves out 1 and 2.
TEST_F(MapFileSearch, KeywordModeFindsNamesInEitherOrder) {
    auto index = Index({{"JOHN, SMITH", Listing(1)},
                        {"JOHN, SMITHERS", Listing(2)},
                        {"JONES, ANN", Listing(3)},
                        {"SMITH, JOANNE", Listing(4)},
                        {"SMITH, JOHN", Listing(5)},
                        {"SMITH, JOHN A", Listing(6)}},
                       1, 5);
    index->SetKeywordMode(true);
    const struct {
        const char* query;
        std::vector<std::int32_t> entries;
    } cases[] = {
        {"John Smith", {1, 2, 5, 6}},
        {"SMITH, JOHN", {5, 6}},
        {"SMITH", {4, 5, 6}},
        {"NOBODY HERE", {}},
    };
    for (const auto& c : cases) {
        const Result result = Find(*index, c.query);
        EXPECT_EQ(result.entries, c.entries) << c.query;
        // Exact stays true even for "NOBODY HERE", which finds nothing: this mode does not shorten
        // the query to reach a near match.
        EXPECT_TRUE(result.exact) << c.query;
    }
}

// The text is changed in place. Blanks at the end are dropped before the last word is looked for,
// and a single word or a text with a comma stays as it is.
TEST_F(MapFileSearch, SwappingNamesPutsTheLastWordFirst) {
    const struct {
        const char* text;
        const char* swapped;
    } cases[] = {
        {"JOHN SMITH", "SMITH JOHN"},   {"JOHN A SMITH", "SMITH JOHN A"},
        {"JOHN SMITH  ", "SMITH JOHN"}, {"SMITH", "SMITH"},
        {"SMITH, JOHN", "SMITH, JOHN"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        Kv::IndexKVMapFile::SwapNameOrder(text);
        EXPECT_EQ(text, c.swapped) << c.text;
    }
}

// Listings of one name on the pages of several communities: the search picks the largest
// group of nearby sequence numbers.
TEST_F(MapFileSearch, TheListingSearchChoosesTheLargestCluster) {
    // All records of a case share one key, so they keep the shuffled order given here and the
    // search has to order the sequences itself. The hit is the lowest sequence of the winning
    // cluster: 100, 101 and 105 beat 300 and 302, which gives 100. With gaps of 11, the numbers
    // 100, 111 and 122 are three clusters of one, and the pair at 300 wins.
    const struct {
        const char* name;
        std::vector<std::pair<std::int32_t, std::int32_t>> sequencesAndPages;
        std::int32_t chosenSequence;
    } cases[] = {
        {"two clusters", {{300, 1}, {100, 1}, {302, 1}, {101, 1}, {105, 1}}, 100},
        {"a gap of 10 stays in one cluster",
         {{300, 1}, {301, 1}, {100, 1}, {110, 1}, {120, 1}},
         100},
        {"a gap of 11 starts a new one", {{300, 1}, {301, 1}, {100, 1}, {111, 1}, {122, 1}}, 300},
        {"the same line twice counts once", {{100, 1}, {100, 1}, {300, 1}, {301, 1}}, 300},
        {"the same number on two pages counts twice", {{100, 1}, {100, 2}, {300, 1}}, 100},
    };
    for (const auto& c : cases) {
        MapRecords records;
        for (const auto& [sequence, page] : c.sequencesAndPages)
            records.push_back({"PIZZA PALACE", Listing(sequence, page)});
        records.push_back({"PIZZERIA", Listing(900)});
        // Section type 6 selects the cluster choice; the same role with type 5 jumps to the
        // nearest name instead.
        auto index = Index(records, 1, 6);
        const Result result = Find(*index, "pizza palace");
        ASSERT_EQ(result.entries.size(), 1u) << c.name;
        EXPECT_TRUE(result.exact) << c.name;
        EXPECT_EQ(index->ReadListingRecord(result.entries[0]).sequence, c.chosenSequence) << c.name;
    }
}

// The aggregate layout puts an address field before the sequence. The seven records form 500 to
// 503 with four lines and 100, 101, 105 with three, and each hit points at the lowest sequence of
// its cluster.
TEST_F(MapFileSearch, WithTheAggregateLayoutEveryClusterIsAHitWithItsCount) {
    MapRecords records;
    for (const std::int32_t sequence : {500, 100, 501, 101, 105, 502, 503})
        records.push_back({"SMITH JOHN", "Elm St|" + Listing(sequence)});
    auto index = Index(records, 1, 6, true);
    bool exact = false;
    const std::vector<Kv::IndexHit> hits = index->Search("SMITH JOHN", &exact, nullptr);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_TRUE(exact);
    EXPECT_EQ(index->ReadListingRecord(hits[0].GetEntry()).sequence, 500);
    EXPECT_EQ(hits[0].GetTrailingNumber(), 4);
    EXPECT_EQ(index->ReadListingRecord(hits[1].GetEntry()).sequence, 100);
    EXPECT_EQ(hits[1].GetTrailingNumber(), 3);
}

// The index remembers its place between searches, so the calls below depend on their order and
// must all go to the same index. The clusters are 100 to 101, 300 alone, and 500 to 502.
TEST_F(MapFileSearch, ARepeatedAtQueryMovesThroughTheClustersInTurn) {
    MapRecords records;
    for (const std::int32_t sequence : {100, 101, 300, 500, 501, 502})
        records.push_back({"ROTATING SIGNS", Listing(sequence)});
    auto index = Index(records, 1, 6);
    auto chosen = [&](const char* query) {
        const Result result = Find(*index, query);
        return result.entries.empty() ? -1 : index->ReadListingRecord(result.entries[0]).sequence;
    };
    // A plain query picks the largest cluster each time and does not move on when repeated.
    EXPECT_EQ(chosen("ROTATING SIGNS"), 500);
    EXPECT_EQ(chosen("ROTATING SIGNS"), 500);
    // The '@' queries go through the clusters in sequence order whatever their size, and start
    // again at 100 after the last one.
    EXPECT_EQ(chosen("@ROTATING SIGNS"), 100);
    EXPECT_EQ(chosen("@ROTATING SIGNS"), 300);
    EXPECT_EQ(chosen("@ROTATING SIGNS"), 500);
    EXPECT_EQ(chosen("@ROTATING SIGNS"), 100);
    // A plain query goes back to the largest cluster, wherever the '@' queries had got to.
    EXPECT_EQ(chosen("ROTATING SIGNS"), 500);
}

// "I B M" must reach both "IB M SERVICES" and "IBM COMPUTERS", and both count as exact. "Ice
// Cream" is made of whole words, so it backs off to "ICE" and is inexact.
TEST_F(MapFileSearch, HeadingsOfSpacedLettersFindTheJoinedAndTheSplitForm) {
    auto index = Index({{"IB M SERVICES", ""}, {"IBM COMPUTERS", ""}, {"ICE", ""}}, 1, 4);
    const Result result = Find(*index, "I B M");
    EXPECT_EQ(result.entries, (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(result.exact);
    const Result word = Find(*index, "Ice Cream");
    EXPECT_EQ(word.entries, std::vector<std::int32_t>{3});
    EXPECT_FALSE(word.exact);
}

TEST_F(MapFileSearch, AccentsAndLetterCaseDoNotMatter) {
    // The accented letters are single Latin-1 bytes, \xc9 for the capital and \xe9 for the small
    // one. The escape has to end the literal, since a hex digit after it would be read as part of
    // it.
    auto index = Index({{"BAKERY", ""}, {"CAF\xc9", ""}, {"DELI", ""}}, 2, 4);
    for (const char* query : {"cafe", "CAF\xc9", "caf\xe9", "Caf"}) {
        const Result result = Find(*index, query);
        EXPECT_EQ(result.entries, std::vector<std::int32_t>{2}) << query;
        EXPECT_TRUE(result.exact) << query;
    }
}

// A key equal to the prefix counts too, so "AB" gives 3; a prefix that sorts after the last key
// gives 0.
TEST_F(MapFileSearch, CountKeysWithPrefixCountsTheRun) {
    auto index = Index({{"AB", ""}, {"ABC", ""}, {"ABD", ""}, {"B", ""}}, 2, 4);
    EXPECT_EQ(index->CountKeysWithPrefix("AB"), 3);
    EXPECT_EQ(index->CountKeysWithPrefix("B"), 1);
    EXPECT_EQ(index->CountKeysWithPrefix("C"), 0);
}

}  // namespace
