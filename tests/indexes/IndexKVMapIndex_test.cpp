// The field index of a power-search table: prefix searches whose hits point into the flat
// file, the nearest record when nothing matches, browsing by index record, and Escape.
#include "indexes/IndexKVMapIndex.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "indexes/Database.h"
#include "support/core/MachineInfo.h"
#include "support/core/V5R_Exception.h"
#include "tests/indexes/PowerSearchFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::PowerTable;
using varolis::testing::ScratchDir;

// Fixture for a table with the one field NAME. Make() writes and opens it, and RowsOf() turns hits
// back into row numbers, so the tests can state what they expect without knowing file offsets.
class IndexKVMapIndexTest : public ::testing::Test {
protected:
    void Make(const std::vector<std::string>& names) {
        table_.fields = {{"NAME", 1, true, false}};
        // The rows are replaced, not added to, so a second call starts a new table.
        table_.rows.clear();
        for (const std::string& name : names) table_.rows.push_back({name});
        // The table must be written before RowsOf is used, which compares hits with the offsets
        // and lengths held in table_.
        varolis::testing::WritePowerTable(dir_.path(), table_);
        database_ = varolis::testing::OpenPowerDatabase(dir_.path());
        // A plain pointer into database_, which owns the index. Whoever opens the database again
        // must fetch it again.
        index_ = database_->GetTable(0)->GetFields()[0].first.get();
    }
    // The rows (in flat-file order) that hits point to.
    std::vector<std::size_t> RowsOf(const std::vector<Kv::IndexHit>& hits) const {
        std::vector<std::size_t> rows;
        for (const Kv::IndexHit& hit : hits) {
            for (std::size_t r = 0; r < table_.offsets.size(); ++r) {
                // A hit names its row by two numbers, the offset in the flat file and the length,
                // and both must agree. A hit that fits no row is left out, which makes the result
                // too short for the expected list.
                if (table_.offsets[r] == hit.GetEntry() &&
                    table_.lengths[r] == hit.GetSecondNumber())
                    rows.push_back(r);
            }
        }
        return rows;
    }

    // Declared first and so destroyed last: the database goes before the folder that holds its
    // files.
    ScratchDir dir_;
    PowerTable table_;
    std::unique_ptr<Kv::Database> database_;
    Kv::IndexKVMapIndex* index_ = nullptr;
};

// The rows sort as ADAMS (1), BAKER (2), BAKER (4), BAKERS (0), CARR (3). "BAKER" is a prefix of
// three keys and gives 2, 4, 0, in key order and not in file order. "BB" fits none and gives the
// record before its place, BAKERS; "ZZZ" lies past the end and gives the last, CARR.
TEST_F(IndexKVMapIndexTest, SearchesAnswerEveryKeyWithThePrefixOrTheNearestRecord) {
    Make({"BAKERS", "ADAMS", "BAKER", "CARR", "BAKER"});
    const struct {
        std::string query;
        std::vector<std::size_t> rows;
        bool exact;
    } cases[] = {
        {"BAKER", {2, 4, 0}, true}, {"BAKERS", {0}, true}, {"CARR", {3}, true},
        {"A", {1}, true},           {"BB", {0}, false},    {"ZZZ", {3}, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a search that leaves the flag alone
        // fails the test.
        bool exact = !c.exact;
        bool truncated = true;
        std::string query = c.query;
        EXPECT_EQ(RowsOf(index_->FindMatches(query, &exact, &truncated)), c.rows) << c.query;
        EXPECT_EQ(exact, c.exact) << c.query;
        EXPECT_FALSE(truncated) << c.query;
    }
}

TEST_F(IndexKVMapIndexTest, ThousandsOfHitsAreNeverTruncated) {
    Make(std::vector<std::string>(3000, "SAME"));
    bool exact = false;
    bool truncated = true;
    std::string query = "SAM";
    EXPECT_EQ(index_->FindMatches(query, &exact, &truncated).size(), 3000u);
    // A key that merely begins with the query counts as exact: "SAM" against "SAME".
    EXPECT_TRUE(exact);
    EXPECT_FALSE(truncated);
}

// Hits from browsing carry the number of an index record, unlike those of FindMatches, which point
// into the flat file. GetHitText takes the browsing kind.
TEST_F(IndexKVMapIndexTest, BrowsingGivesIndexRecordsAndTheirKeys) {
    Make({"BAKER", "ADAMS"});
    Kv::IndexHit hit = index_->FirstEntry();
    EXPECT_EQ(index_->GetHitText(hit), "ADAMS");
    hit = index_->NextEntry();
    EXPECT_EQ(index_->GetHitText(hit), "BAKER");
    // There are two records, so this third step is the one that reaches the end.
    index_->NextEntry();
    EXPECT_TRUE(index_->IsAtEnd());
    EXPECT_THROW(index_->GetHitText(Kv::IndexHit(3)), V5R_EXCEPTION);
    std::vector<std::string> messages;
    EXPECT_TRUE(index_->Validate(messages));
}

TEST_F(IndexKVMapIndexTest, EscapeInterruptsAWalk) {
    Make({"SAME", "SAME", "SAME"});
    // The key state is set through a static call and outlives the index, so it has to be released
    // again before the next search.
    v5r::MachineInfo_for_Windows::SetEscapeDown(true);
    std::string query = "SAME";
    bool exact = false;
    try {
        index_->FindMatches(query, &exact, nullptr);
        ADD_FAILURE() << "the walk went on";
    } catch (const v5r::V5R_INTERRUPT_EXCEPTION& interrupted) {
        // The text names FindMatchSet, although the call made here is FindMatches.
        EXPECT_STREQ(interrupted.what(), "IndexKVMapIndex::FindMatchSet()");
    }
    v5r::MachineInfo_for_Windows::SetEscapeDown(false);
    v5r::MachineInfo_for_Windows().IsEscapePressed();
    // The interrupted walk leaves nothing behind: the same index then finds all three rows.
    EXPECT_EQ(index_->FindMatches(query, &exact, nullptr).size(), 3u);
}

TEST_F(IndexKVMapIndexTest, AMissingIndexFileThrowsOnSearch) {
    Make({"ADAMS"});
    std::filesystem::remove(dir_ / "NAME.idx");
    // Opening the database succeeds without the index file; the search is what fails. The old
    // index goes away with the old database, so index_ is fetched anew on the next line.
    database_ = varolis::testing::OpenPowerDatabase(dir_.path());
    index_ = database_->GetTable(0)->GetFields()[0].first.get();
    std::string query = "A";
    EXPECT_THROW(index_->FindMatches(query, nullptr, nullptr), V5R_EXCEPTION);
}

}  // namespace
