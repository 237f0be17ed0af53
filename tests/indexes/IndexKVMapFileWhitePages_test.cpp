// The white-pages keyword groups of a map-file index's hits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexes/IndexKVMapFile.h"
#include "tests/indexes/MapFileFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::MakeMapIndex;
using varolis::testing::ScratchDir;

// The range constructor builds one hit from each entry number, in the order given, which the
// grouping depends on.
std::vector<Kv::IndexHit> Hits(const std::vector<std::int32_t>& entries) {
    return {entries.begin(), entries.end()};
}

std::vector<std::string> Titles(const std::vector<Kv::ResultGroup>& groups) {
    std::vector<std::string> titles;
    for (const Kv::ResultGroup& group : groups) titles.push_back(group.title);
    return titles;
}

// In the aggregate layout a group counts addresses, not lines: SMITH JOHN has three lines but two
// addresses, hence "(2)". The returned 3 is the number of items over both groups. SMITH ZED gets
// no group because its sequence 100 was already taken by entry 1, although name, address and page
// differ.
TEST(WhitePageGroups, GroupedByNameWithAnItemPerAddressAndEachLineOnce) {
    ScratchDir dir;
    auto index = MakeMapIndex(dir.path(), "names.map",
                              {{"SMITH JOHN", "12 ELM ST|100|1|10|20|30|40|"},
                               {"SMITH JOHN", "12 ELM ST|101|2|10|50|30|70|"},
                               {"SMITH JOHN", "9 OAK AVE|102|1|10|80|30|90|"},
                               {"SMITH MARY", "1 MAIN ST|200|3|10|20|30|40|"},
                               {"SMITH ZED", "2 MAIN ST|100|3|10|20|30|40|"}},
                              1, 5, true);
    std::vector<Kv::ResultGroup> groups;
    EXPECT_EQ(index->AddWhitePageHits(Hits({1, 2, 3, 4, 5}), groups), 3);
    ASSERT_EQ(Titles(groups), (std::vector<std::string>{"(2) - SMITH JOHN", "(1) - SMITH MARY"}));
    ASSERT_EQ(groups[0].items.size(), 2u);
    EXPECT_FALSE(groups[0].hasTarget);
    EXPECT_EQ(groups[0].items[0].title, "12 ELM ST");
    // Two lines share 12 ELM ST; the item leads to the first of them, entry 1 on page 1.
    EXPECT_EQ(groups[0].items[0].location, index->GetHitTarget(Kv::IndexHit(1)));
    EXPECT_FALSE(groups[0].items[0].marker);
    EXPECT_EQ(groups[0].items[1].title, "9 OAK AVE");
    ASSERT_EQ(groups[1].items.size(), 1u);
    EXPECT_EQ(groups[1].items[0].title, "1 MAIN ST");
}

// Without the address field only neighbouring hits of one name share a group, so 5, 2, 6 gives
// SMITH twice. A repeated entry neither adds to the count nor changes the title.
TEST(WhitePageGroups, FlatGroupsCountTheLinesOfARunOfOneName) {
    ScratchDir dir;
    auto index = MakeMapIndex(dir.path(), "names.map",
                              {{"", "9|1|10|20|30|40|"},
                               {"JONES", "1|1|10|20|30|40|"},
                               {"JONES", "2|1|50|20|90|40|"},
                               {"JONES", "3|1|10|50|30|70|"},
                               {"SMITH", "4|1|10|80|30|90|"},
                               {"SMITH", "5|1|10|95|30|99|"}},
                              1, 5, false);
    const struct {
        const char* name;
        std::vector<std::int32_t> entries;
        std::vector<std::string> titles;
        std::int32_t count;
    } cases[] = {
        {"a second line retitles the group", {2, 3, 4}, {"JONES (2)"}, 2},
        {"names apart make groups apart", {5, 2, 6}, {"SMITH", "JONES", "SMITH"}, 3},
        {"a line seen before is left out", {5, 5, 2}, {"SMITH", "JONES"}, 2},
        {"an empty first name opens a group", {1}, {""}, 1},
    };
    for (const auto& c : cases) {
        std::vector<Kv::ResultGroup> groups;
        EXPECT_EQ(index->AddWhitePageHits(Hits(c.entries), groups), c.count) << c.name;
        EXPECT_EQ(Titles(groups), c.titles) << c.name;
        // Here the group itself carries the target and has no items, the reverse of the aggregate
        // layout.
        for (const Kv::ResultGroup& group : groups) {
            EXPECT_TRUE(group.hasTarget) << c.name;
            EXPECT_TRUE(group.items.empty()) << c.name;
        }
    }
}

}  // namespace
