// The map-file searches against a brute-force reference that scans every record, on a
// generated file of 10,000 listings, locally and over a real nginx.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "indexes/IndexKVMapFile.h"
#include "indexes/ListingAbbreviations.h"
#include "support/core/Ascii.h"
#include "support/keyed/V5R_MapFile.h"
#include "tests/indexes/MapFileFixture.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::MakeMapFile;
using varolis::testing::MapRecords;
using varolis::testing::NginxServer;
using varolis::testing::ScratchDir;

constexpr std::size_t kListings = 10000;
constexpr std::size_t kLimit = Kv::Index::kDefaultResultLimit;

struct Result {
    std::vector<std::int32_t> entries;
    bool exact = false;
    bool truncated = false;
    bool operator==(const Result&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Result& result) {
    out << (result.exact ? "exact" : "near") << (result.truncated ? ", truncated" : "") << ":";
    for (std::int32_t entry : result.entries) out << ' ' << entry;
    return out;
}

// Sorted "LAST, FIRST" keys, some with an initial, many names repeated.
std::vector<std::string> GeneratedKeys() {
    static const char* const lasts[] = {"ABBOT",  "ADAMS",  "BAKER", "BAXTER", "CARTER", "CHAN",
                                        "DAVIS",  "DAWSON", "EVANS", "FISHER", "GARCIA", "GRANT",
                                        "HARRIS", "HILL",   "JONES", "KING",   "LEE",    "LEWIS",
                                        "MARTIN", "MILLER", "MOORE", "NGUYEN", "OWENS",  "PATEL",
                                        "PRICE",  "REED",   "SMITH", "SMYTHE", "TAYLOR", "WALKER"};
    static const char* const firsts[] = {"ALAN", "ANN",  "BOB",  "CARL", "DIANA", "ED",
                                         "EMMA", "FRED", "JOHN", "JOSE", "KATE",  "LIAM",
                                         "MARY", "NOAH", "OLGA", "PAUL", "ROSE",  "TOM"};
    std::mt19937 random(20261214);
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < kListings; ++i) {
        std::string key = std::string(lasts[random() % std::size(lasts)]) + ", " +
                          firsts[random() % std::size(firsts)];
        if (random() % 3 == 0) key += std::string(" ") + static_cast<char>('A' + random() % 26);
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Queries near the keys: prefixes, altered last letters, lower case, extra words, nonsense.
std::vector<std::string> GeneratedQueries(const std::vector<std::string>& keys) {
    std::mt19937 random(7);
    std::vector<std::string> queries;
    for (int i = 0; i < 300; ++i) {
        const std::string& key = keys[random() % keys.size()];
        std::string query = key.substr(0, 2 + random() % (key.size() - 1));
        switch (random() % 6) {
            case 0:
                query.back() = static_cast<char>('A' + random() % 26);
                break;
            case 1:
                v5r::ToAsciiLower(query);
                break;
            case 2:
                query += " XY";
                break;
            case 3:
                query = {static_cast<char>('A' + random() % 26),
                         static_cast<char>('A' + random() % 26)};
                break;
            default:
                break;
        }
        queries.push_back(query);
    }
    return queries;
}

class Reference {
public:
    explicit Reference(std::vector<std::string> keys) : keys_(std::move(keys)) {}

    // The run of every key that begins with the query, else the same after the back-off.
    Result Run(std::string query) const {
        v5r::ToAsciiUpper(query);
        Result result;
        result.exact = true;
        if (Collect(query, result)) return result;
        result.exact = false;
        for (auto blank = query.rfind(' '); blank != std::string::npos; blank = query.rfind(' ')) {
            query.resize(blank);
            if (!query.empty() && Collect(query, result)) return result;
        }
        while (query.size() >= 2) {
            query.pop_back();
            if (Collect(query, result)) return result;
        }
        return result;
    }

    // The first key that begins with the normalised name, else with the longest prefix of
    // the query; no entry when not even the first letter is a key's.
    Result Jump(std::string query) const {
        v5r::ToAsciiUpper(query);
        std::string name = query;
        Kv::ListingAbbreviations().NormaliseName(name);
        Result result;
        result.exact = true;
        if (First(name, result)) return result;
        result.exact = false;
        while (query.size() > 1) {
            query.pop_back();
            if (First(query, result)) return result;
        }
        return result;
    }

private:
    bool Collect(const std::string& prefix, Result& result) const {
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i].compare(0, prefix.size(), prefix) != 0 || keys_[i].size() < prefix.size())
                continue;
            if (result.entries.size() == kLimit) {
                result.truncated = true;
                break;
            }
            result.entries.push_back(static_cast<std::int32_t>(i + 1));
        }
        result.truncated = result.truncated || result.entries.size() == kLimit;
        return !result.entries.empty();
    }
    bool First(const std::string& prefix, Result& result) const {
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i].compare(0, prefix.size(), prefix) == 0 &&
                keys_[i].size() >= prefix.size()) {
                result.entries = {static_cast<std::int32_t>(i + 1)};
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> keys_;
};

Result Find(Kv::Index& index, const std::string& query) {
    Result result;
    for (const Kv::IndexHit& hit : index.Search(query, &result.exact, &result.truncated))
        result.entries.push_back(hit.GetEntry());
    return result;
}

// An index that tells how many blocks its reader read.
class CountingIndex : public Kv::IndexKVMapFile {
public:
    using IndexKVMapFile::IndexKVMapFile;
    std::uint64_t BlockReads() { return Reader().GetBlockReads(); }
};

class MapFileReference : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        keys_ = new std::vector<std::string>(GeneratedKeys());
        dir_ = new ScratchDir;
        MapRecords records;
        for (std::size_t i = 0; i < keys_->size(); ++i)
            records.push_back({(*keys_)[i], std::to_string(i) + "|1|10|20|30|40|"});
        file_ = new std::string(MakeMapFile(dir_->path(), "names.map", records).string());
    }
    static void TearDownTestSuite() {
        delete file_;
        delete dir_;
        delete keys_;
    }

    static std::vector<std::string>* keys_;
    static ScratchDir* dir_;
    static std::string* file_;
};

std::vector<std::string>* MapFileReference::keys_ = nullptr;
ScratchDir* MapFileReference::dir_ = nullptr;
std::string* MapFileReference::file_ = nullptr;

TEST_F(MapFileReference, RunSearchesAgreeWithAScanOfEveryRecord) {
    const Reference reference(*keys_);
    // Heading and code indexes list the run of keys; community indexes normalise first, which
    // leaves these keys and queries unchanged but for punctuation, so they are not used here.
    for (const std::int32_t roleId : {2, 10}) {
        Kv::IndexKVMapFile index("Names", roleId, 1, "enu", *file_, "names.map", false);
        for (const std::string& query : GeneratedQueries(*keys_))
            EXPECT_EQ(Find(index, query), reference.Run(query)) << roleId << " " << query;
    }
}

TEST_F(MapFileReference, PlainNameSearchesAgreeWithAScanOfEveryRecord) {
    const Reference reference(*keys_);
    Kv::IndexKVMapFile index("Names", 1, 5, "enu", *file_, "names.map", false);
    for (const std::string& query : GeneratedQueries(*keys_)) {
        const Result expected = reference.Jump(query);
        const Result found = Find(index, query);
        EXPECT_EQ(found.exact, expected.exact) << query;
        ASSERT_EQ(found.entries.size(), 1u) << query;
        if (!expected.entries.empty()) EXPECT_EQ(found.entries, expected.entries) << query;
    }
}

// Over http the searches give the same hits, and every block read is one request of one
// byte range; the file is opened once (a HEAD) and stays open between searches.
TEST_F(MapFileReference, OnlineSearchesAgreeAndCostOneRequestPerBlockRead) {
    NginxServer server;
    server.Put("names.map", ScratchDir::Read(*file_));
    Kv::IndexKVMapFile local("Names", 2, 1, "enu", *file_, "names.map", false);
    CountingIndex online("Names", 2, 1, "enu", server.Url("names.map"), "names.map", false);
    online.Open();
    std::vector<std::string> queries = GeneratedQueries(*keys_);
    queries.resize(60);
    int heads = 0;
    for (const std::string& query : queries) {
        server.ClearRequests();
        const std::uint64_t before = online.BlockReads();
        EXPECT_EQ(Find(online, query), Find(local, query)) << query;
        std::uint64_t ranges = 0;
        for (const auto& request : server.Requests()) {
            if (request.method == "HEAD") {
                ++heads;
                continue;
            }
            ++ranges;
            EXPECT_EQ(request.method, "GET") << query;
            EXPECT_EQ(request.status, 206) << query;
            EXPECT_EQ(request.range.find(','), std::string::npos) << query;
        }
        EXPECT_EQ(ranges, online.BlockReads() - before) << query;
    }
    // The index was opened before the searches: its stream opens again from what it learnt.
    EXPECT_EQ(heads, 0);
    EXPECT_GT(online.BlockReads(), 1u) << "the searches read blocks over the network";
}

}  // namespace
