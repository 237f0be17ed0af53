#include "support/keyed/V5R_RecordSorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/core/BigEndian.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::ScratchDir;

struct Given {
    std::string key;
    std::size_t sequence;
};

// Sorts records of dataSize data bytes, keeping sorted runs of up to keptBytes in memory, and
// returns the sequence numbers (carried in each record's data) in the order the sorter gave them.
std::vector<std::size_t> SortedSequences(const std::vector<Given>& records, std::size_t tieGroup,
                                         bool& ok, std::size_t dataSize = 1000,
                                         std::size_t keptBytes = V5R_RecordSorter::kKeptBytes) {
    ScratchDir dir;
    const std::string spillPath = (dir / "spill.tmp").string();
    V5R_RecordSorter sorter(std::fopen(spillPath.c_str(), "wbx"), spillPath, tieGroup, keptBytes);
    for (const Given& g : records) {
        std::string data = std::to_string(g.sequence);
        data.resize(dataSize, ' ');
        EXPECT_TRUE(sorter.Add(g.key.data(), static_cast<std::uint32_t>(g.key.size()), data.data(),
                               static_cast<std::uint32_t>(data.size())));
    }
    std::vector<std::size_t> order;
    ok = sorter.Merge([&](const unsigned char* record, std::uint32_t size) {
        const std::uint32_t keyLength = v5r::BigEndianWord(record);
        const char* data = reinterpret_cast<const char*>(record) + 8 + keyLength;
        EXPECT_EQ(size, keyLength + dataSize + 8);
        order.push_back(std::stoul(std::string(data, dataSize)));
        return true;
    });
    return order;
}

// Runs kept in memory, spilled, or some of each (their buffers then serve later runs), with
// records large enough for a run to be sorted whole or small enough for it to be sorted in
// slices on several threads: the same order, by key and equal keys by group.
TEST(V5R_RecordSorter, MergesRunsKeptOrSpilledByKeyAndEqualKeysByGroup) {
    struct Case {
        std::size_t dataSize, halfRuns;
    };
    for (const Case& c : {Case{1000, 10}, Case{24, 5}}) {
        const std::size_t count = c.halfRuns * V5R_RecordSorter::kRunBytes / 2 / (c.dataSize + 16);
        std::vector<Given> records;
        for (std::size_t i = 0; i < count; ++i) {
            // Keys of different lengths that share beginnings, with many repeats across runs.
            const std::size_t k = (i * 7919) % 997;
            records.push_back({"KEY" + std::string(k % 3, 'A') + std::to_string(k), i});
        }
        const std::size_t tieGroup = 5000;
        std::vector<Given> expected = records;
        std::stable_sort(expected.begin(), expected.end(), [&](const Given& a, const Given& b) {
            if (a.key != b.key) return a.key < b.key;
            return a.sequence / tieGroup > b.sequence / tieGroup;
        });
        std::vector<std::size_t> wanted;
        for (const Given& g : expected) wanted.push_back(g.sequence);
        for (const std::size_t keptRuns : {0, 2, 5}) {
            SCOPED_TRACE(::testing::Message() << c.dataSize << " data bytes, " << keptRuns
                                              << " runs kept");
            bool ok = false;
            // Room for keptRuns sorted runs (records and sequence numbers), not one more.
            const std::size_t keptBytes = keptRuns * V5R_RecordSorter::kRunBytes * 5 / 4;
            EXPECT_EQ(SortedSequences(records, tieGroup, ok, c.dataSize, keptBytes), wanted);
            EXPECT_TRUE(ok);
        }
    }
}

TEST(V5R_RecordSorter, KeysSortAsUnsignedBytesWithPrefixesFirst) {
    const std::vector<Given> records = {{"\xFF", 0}, {"ABCDEFGHI", 1}, {"ABCDEFGH", 2},
                                        {"", 3},     {"ABCDEFGH\0", 4}, {"\x7F", 5}};
    bool ok = false;
    EXPECT_EQ(SortedSequences(records, 10, ok), (std::vector<std::size_t>{3, 2, 4, 1, 5, 0}));
    EXPECT_TRUE(ok);
}

// Keys are ordered by their first 16 bytes where those differ (held beside each record as two
// words, zero-filled past the key's end) and by the whole key where they do not: keys that end,
// hold a zero byte or differ just before, at and after bytes 8 and 16 sort as unsigned bytes,
// equal keys in input order.
TEST(V5R_RecordSorter, KeysAroundTheirCachedBytesSortAsUnsignedBytes) {
    const std::string base = "ABCDEFGHIJKLMNOPQRST";
    std::vector<std::string> keys;
    for (const std::size_t length : {7, 8, 9, 15, 16, 17, 20}) {
        const std::string key = base.substr(0, length);
        keys.push_back(key);
        keys.push_back(key + std::string(1, '\0'));
        keys.push_back(key + "\xFF");
        for (const std::size_t at : {7, 8, 15, 16}) {
            if (at >= length) continue;
            for (const char byte : {'\0', '\x80', 'A'}) {
                std::string changed = key;
                changed[at] = byte;
                keys.push_back(changed);
            }
        }
    }
    std::vector<Given> records;
    for (int copy = 0; copy < 2; ++copy) {
        for (std::size_t i = 0; i < keys.size(); ++i)
            records.push_back(
                {keys[(i * 7 + static_cast<std::size_t>(copy)) % keys.size()], records.size()});
    }
    std::vector<Given> wanted = records;
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const Given& a, const Given& b) { return a.key < b.key; });
    std::vector<std::size_t> wantedOrder;
    for (const Given& g : wanted) wantedOrder.push_back(g.sequence);
    bool ok = false;
    EXPECT_EQ(SortedSequences(records, records.size(), ok), wantedOrder);
    EXPECT_TRUE(ok);
}

TEST(V5R_RecordSorter, FailedSpillFailsTheMerge) {
    ScratchDir dir;
    const std::string spillPath = (dir / "spill.tmp").string();
    // A spill file opened for reading only refuses every write; no run is kept in memory.
    std::fclose(std::fopen(spillPath.c_str(), "wb"));
    V5R_RecordSorter sorter(std::fopen(spillPath.c_str(), "rb"), spillPath, 10, 0);
    // Two runs' worth: the first is spilled, the last stays in memory.
    const std::string data(1000, 'D');
    for (std::size_t i = 0; i < 2 * V5R_RecordSorter::kRunBytes / data.size(); ++i)
        sorter.Add("K", 1, data.data(), static_cast<std::uint32_t>(data.size()));
    EXPECT_FALSE(sorter.Merge([](const unsigned char*, std::uint32_t) { return true; }));
}

// Records that fit one run are sorted and handed out from memory: nothing is spilled.
TEST(V5R_RecordSorter, RecordsOfOneRunAreNeverSpilled) {
    ScratchDir dir;
    const std::string spillPath = (dir / "spill.tmp").string();
    std::vector<std::string> keys;
    {
        V5R_RecordSorter sorter(std::fopen(spillPath.c_str(), "wbx"), spillPath, 10);
        for (const char* key : {"B", "C", "A"}) EXPECT_TRUE(sorter.Add(key, 1, "D", 1));
        EXPECT_TRUE(sorter.Merge([&](const unsigned char* record, std::uint32_t size) {
            EXPECT_EQ(size, 10u);
            keys.emplace_back(reinterpret_cast<const char*>(record) + 4, 1);
            return true;
        }));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(std::filesystem::file_size(spillPath), 0u);
}

}  // namespace
