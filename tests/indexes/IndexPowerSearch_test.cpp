// The power search over one table: the pivot index, intersection with selective indexes, the
// record check of the other criteria, and records that are short or damaged.
#include "indexes/IndexPowerSearch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "indexes/Database.h"
#include "support/core/FileFault.h"
#include "tests/indexes/PowerSearchFixture.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/ScopedLocale.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/Thrown.h"

namespace {

using Criteria = std::vector<Kv::IndexPowerSearch::Criterion>;
using varolis::testing::PowerTable;
using varolis::testing::ScratchDir;
using varolis::testing::ThrownText;

// Field positions.
constexpr std::int32_t kName = 0;
constexpr std::int32_t kStreet = 1;
// Indexed criteria name a field by its position in the row, counted from 0, while plain criteria
// name it by field number. COMMUNITY stands at position 2 but is asked for as number 5.
constexpr std::int32_t kPhone = 3;
// Field numbers.
constexpr std::int32_t kCommunityNumber = 5;

// 120 SMITHs, 40 of them on ELM ST; 501 JONESes, every other one on PINE RD; one short record
// (SHORT on ELM ST, nothing more).
PowerTable ListingTable() {
    // Rows 0 to 39 are SMITH on ELM ST and 40 to 119 SMITH on OAK AVE. From 120 on, the 250 odd
    // rows 121 to 619 are JONES on PINE RD and the 251 even ones JONES on OAK AVE. The expected
    // rows and counts below all rest on this layout.
    PowerTable table;
    table.fields = {{"NAME", 1, true, false},
                    {"STREET", 2, true, false},
                    {"COMMUNITY", kCommunityNumber, false, false},
                    {"PHONE", 3, false, true}};
    for (int i = 0; i < 621; ++i) {
        const bool smith = i < 120;
        const std::string street =
            smith ? (i < 40 ? "ELM ST" : "OAK AVE") : (i % 2 ? "PINE RD" : "OAK AVE");
        table.rows.push_back({(smith ? "SMITH, " : "JONES, ") + std::to_string(i), street,
                              i % 2 ? "NORTHBANK" : "EASTMERE", "555-" + std::to_string(1000 + i)});
    }
    // Row 621 stops after its street, so its community and phone are missing, not blank. It is
    // also the 41st row on ELM ST.
    table.rows.push_back({"SHORT", "ELM ST"});
    return table;
}

// Each test gets its own scratch folder with the table written out and opened, so a test may
// delete or overwrite the files without touching the next one.
class IndexPowerSearchTest : public ::testing::Test {
protected:
    IndexPowerSearchTest() : table_(ListingTable()) {
        varolis::testing::WritePowerTable(dir_.path(), table_);
        database_ = varolis::testing::OpenPowerDatabase(dir_.path());
        // The cast gives null if index 7 is of another type; the first test asserts that it is
        // not.
        index_ = dynamic_cast<Kv::IndexPowerSearch*>(database_->GetTable(0)->FindIndex(7));
    }

    // Runs a search and turns its hits back into row numbers by looking up each hit's offset among
    // those of the written table. Hits keep their order, so the comparisons check the order as
    // well as the set. It needs no flat file, as offsets and lengths are held in memory.
    std::vector<std::size_t> Search(const Criteria& indexed, const Criteria& plain = {}) {
        bool exact = false;
        bool truncated = false;
        std::vector<std::size_t> rows;
        for (const Kv::IndexHit& hit :
             index_->SearchByCriteria(indexed, &exact, &truncated, plain)) {
            std::size_t r = 0;
            while (r < table_.offsets.size() && table_.offsets[r] != hit.GetEntry()) ++r;
            EXPECT_LT(r, table_.offsets.size()) << "a hit that points to no record";
            // The guard keeps an unknown offset from reading past the lengths. Such a hit still
            // goes into the result as a row number one past the last, so the comparison fails too.
            if (r < table_.offsets.size()) EXPECT_EQ(hit.GetSecondNumber(), table_.lengths[r]);
            rows.push_back(r);
        }
        return rows;
    }
    // Counts from first up to but not including last: Rows(1, 40, 2) gives 1, 3, ... 39.
    static std::vector<std::size_t> Rows(std::size_t first, std::size_t last,
                                         std::size_t step = 1) {
        std::vector<std::size_t> rows;
        for (std::size_t r = first; r < last; r += step) rows.push_back(r);
        return rows;
    }

    // Members are destroyed in reverse order, so the database goes before the folder that holds
    // its files.
    ScratchDir dir_;
    PowerTable table_;
    std::unique_ptr<Kv::Database> database_;
    Kv::IndexPowerSearch* index_ = nullptr;
};

TEST_F(IndexPowerSearchTest, SelectiveIndexesNarrowTheHitsWithoutReadingRecords) {
    ASSERT_NE(index_, nullptr);
    // Records are not read: the hits come from the indexes alone.
    std::filesystem::remove(dir_ / "listings.txt");
    // SHORT is on ELM ST as well and drops out for lack of a SMITH name. The rows come in record
    // order: sorted by name text, "SMITH, 10" would stand before "SMITH, 2".
    EXPECT_EQ(Search({{kName, "SMITH"}, {kStreet, "ELM"}}), Rows(0, 40));
    EXPECT_EQ(Search({{kStreet, "ELM"}, {kName, "smith"}}), Rows(0, 40)) << "values upper-cased";
    EXPECT_EQ(Search({{kName, "SMITH, 3"}}),
              (std::vector<std::size_t>{3, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}));
}

// The 501 JONES keys are too many to be intersected from the index, so that criterion is settled
// by reading each candidate record. Indexed criteria must all hold, while of the plain ones a
// single match is enough: NORTH takes the odd ELM rows and WEST takes none.
TEST_F(IndexPowerSearchTest, CriteriaThatNoIndexNarrowAreCheckedOnTheRecords) {
    const struct {
        const char* what;
        Criteria indexed;
        Criteria plain;
        std::vector<std::size_t> rows;
    } cases[] = {
        {"501 keys are checked on the records",
         {{kStreet, "PINE"}, {kName, "JONES"}},
         {},
         Rows(121, 621, 2)},
        {"501 keys of the pivot's own field", {{kStreet, "ELM"}, {kName, "JONES"}}, {}, {}},
        {"a field without a first index", {{kStreet, "ELM"}, {kPhone, "555-1007"}}, {}, {7}},
        {"plain criteria: one must match",
         {{kStreet, "ELM"}},
         {{kCommunityNumber, "NORTH"}, {kCommunityNumber, "WEST"}},
         Rows(1, 40, 2)},
        {"plain criteria compare case-sensitively",
         {{kStreet, "ELM"}},
         {{kCommunityNumber, "north"}},
         {}},
        {"a plain field number no field has is dropped",
         {{kStreet, "ELM"}},
         {{99, "X"}},
         [] {
             auto rows = Rows(0, 40);
             // With the unknown field dropped no plain criterion is left, so SHORT stays among the
             // ELM rows. In the NORTH case above it falls out, having no community.
             rows.push_back(621);
             return rows;
         }()},
        {"a pivot without keys", {{kName, "ZED"}, {kStreet, "ELM"}}, {}, {}},
        {"only plain criteria", {}, {{kCommunityNumber, "NORTH"}}, {}},
        {"no criterion with an index", {{kPhone, "555"}}, {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Search(c.indexed, c.plain), c.rows) << c.what;
    // The file is removed after the loop because the cases above read it. The same search as the
    // first case must now throw, not return rows that were never checked.
    std::filesystem::remove(dir_ / "listings.txt");
    EXPECT_EQ(
        ThrownText([&] {
            Search({{kStreet, "PINE"}, {kName, "JONES"}});
        }),
        v5r::FileFault::Text((dir_ / "listings.txt").string(), v5r::FileFault::Kind::kMissing))
        << "the 501-key criterion needs the records";
}

// A missing field behaves as an empty text: it fails any value with letters in it and matches the
// empty value. Positions outside the row, 40 and -2, are treated the same way and must not read
// out of range.
TEST_F(IndexPowerSearchTest, AShortRecordReadsItsMissingFieldsAsEmpty) {
    const struct {
        const char* what;
        Criteria indexed;
        Criteria plain;
        std::vector<std::size_t> rows;
    } cases[] = {
        {"a set-aside field the record lacks",
         {{kStreet, "ELM"}, {kPhone, "555"}},
         {},
         Rows(0, 40)},
        {"an empty value matches a missing field", {{kName, "SHORT"}, {kPhone, ""}}, {}, {621}},
        {"a plain field the record lacks", {{kName, "SHORT"}}, {{kCommunityNumber, "E"}}, {}},
        {"a position beyond the fields", {{kName, "SHORT"}, {40, "X"}}, {}, {}},
        {"a negative position", {{kName, "SHORT"}, {-2, "X"}}, {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::size_t> rows;
        // Three of the five cases expect no rows, and a throw would leave the vector empty too, so
        // the comparison alone could not tell the two apart.
        EXPECT_NO_THROW(rows = Search(c.indexed, c.plain)) << c.what;
        EXPECT_EQ(rows, c.rows) << c.what;
    }
}

// A NAME entry that points past the end of the flat file is a flat file cut since the indexes
// were made: the search that reads it fails telling the flat file damaged. One far longer than
// a record is read up to the buffer's end.
TEST_F(IndexPowerSearchTest, AHitPastTheFlatFilesEndIsToldAsDamageAndAGiantOneIsCut) {
    const std::int64_t size =
        static_cast<std::int64_t>(std::filesystem::file_size(dir_ / "listings.txt"));
    // GHOST points 1000 bytes past the end, GIANT at the first record with a length of 2^30, and
    // SMITH at the same record with a length of 30.
    varolis::testing::WritePointerIndex(dir_ / "NAME.idx", {"GHOST", "GIANT", "SMITH"},
                                        {size + 1000, 0, 0}, {50, 1 << 30, 30});
    database_ = varolis::testing::OpenPowerDatabase(dir_.path());
    // The pointer is fetched again because the earlier one came from the database just replaced.
    index_ = dynamic_cast<Kv::IndexPowerSearch*>(database_->GetTable(0)->FindIndex(7));
    const std::string damaged =
        v5r::FileFault::Text((dir_ / "listings.txt").string(), v5r::FileFault::Kind::kDamaged);
    bool exact = false;
    // "G" takes in both GHOST and GIANT, and the plain criterion forces their records to be read.
    // One pointer past the end fails the whole search, although GIANT alone would match.
    EXPECT_EQ(
        ThrownText([&] {
            index_->SearchByCriteria({{kName, "G"}}, &exact, nullptr, {{kCommunityNumber, "EAST"}});
        }),
        damaged);
    std::vector<Kv::IndexHit> hits;
    // "GI" leaves GHOST out. The record at offset 0 is row 0, whose community is EASTMERE, so EAST
    // matches it.
    EXPECT_NO_THROW(hits = index_->SearchByCriteria({{kName, "GI"}}, &exact, nullptr,
                                                    {{kCommunityNumber, "EAST"}}));
    ASSERT_EQ(hits.size(), 1u) << "the giant record is read up to the buffer's end";
    EXPECT_EQ(hits[0].GetEntry(), 0);
    index_->OpenTable();
    // The text is cut at 2047 characters, whatever length the index entry claims.
    EXPECT_EQ(index_->GetRecordText(hits[0]).size(), 2047u);
    EXPECT_EQ(ThrownText([&] {
                  index_->GetRecordText(Kv::IndexHit(static_cast<std::int32_t>(size) + 1000, 50));
              }),
              damaged);
    index_->CloseTable();
}

TEST_F(IndexPowerSearchTest, LowerCaseValuesFindUpperCaseKeysUnderAnyLocale) {
    varolis::testing::ScopedLocale turkish("tr_TR.UTF-8");
    if (!turkish.IsSet()) GTEST_SKIP() << turkish.Missing();
    // The Turkish locale upper-cases 'i' to a letter outside ASCII.
    EXPECT_EQ(Search({{kStreet, "pine"}}).size(), 250u);
    // Rows 100 to 119 also begin with "SMITH, 1" but are on OAK AVE, so the street drops them.
    EXPECT_EQ(Search({{kName, "smith, 1"}, {kStreet, "elm"}}),
              (std::vector<std::size_t>{1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
}

TEST_F(IndexPowerSearchTest, TheIndexItselfFindsAndBrowsesNothing) {
    std::string query = "SMITH";
    // Both flags start as true, so a call that cleared either one would be noticed.
    bool exact = true;
    bool truncated = true;
    EXPECT_TRUE(index_->FindMatches(query, &exact, &truncated).empty());
    EXPECT_TRUE(exact);
    EXPECT_TRUE(truncated);
    EXPECT_EQ(index_->FirstEntry(), Kv::IndexHit(0));
    EXPECT_EQ(index_->NextEntry(), Kv::IndexHit(0));
    EXPECT_EQ(index_->GetHitText(Kv::IndexHit(0, 10)), "");
    EXPECT_EQ(index_->GetKind(), 6);
    EXPECT_EQ(index_->GetTitle(), "enu");
}

TEST_F(IndexPowerSearchTest, RecordsOfHitsAreReadBetweenOpenAndClose) {
    std::vector<Kv::IndexHit> hits =
        index_->SearchByCriteria({{kName, "SMITH, 7"}}, nullptr, nullptr, {});
    ASSERT_FALSE(hits.empty());
    // Reading a record without OpenTable gives an empty text and does not throw, so a forgotten
    // call shows up as blank records.
    EXPECT_EQ(index_->GetRecordText(hits[0]), "") << "the table was never opened";
    index_->OpenTable();
    index_->PrefetchRecords(hits, 0, static_cast<std::int32_t>(hits.size()));
    EXPECT_EQ(index_->GetRecordText(hits[0]), "SMITH, 7|ELM ST|NORTHBANK|555-1007\r\n");
    // The line end is part of the record text: the CR is dropped and the LF is left as a field of
    // its own, so four stored fields come back as five.
    EXPECT_EQ(index_->GetRecordFields(hits[0]),
              (std::vector<std::string>{"SMITH, 7", "ELM ST", "NORTHBANK", "555-1007", "\n"}));
    index_->CloseTable();
    index_->OpenTable();
    EXPECT_EQ(index_->GetRecordText(hits[0]).substr(0, 8), "SMITH, 7") << "reopened";
    index_->CloseTable();
}

// Every field with a first index must have at least the given number of keys. SMITH has 120 and
// ELM has 41 with SHORT, so 40 passes and 42 fails on ELM; exactly 120 passes for SMITH alone.
// With no criteria any number passes.
TEST_F(IndexPowerSearchTest, CriteriaCheckCountsTheKeysOfEachIndexedField) {
    EXPECT_TRUE(index_->CheckCriteria({}, 1000));
    EXPECT_TRUE(index_->CheckCriteria({{kName, "SMITH"}, {kStreet, "ELM"}}, 40));
    EXPECT_FALSE(index_->CheckCriteria({{kName, "SMITH"}, {kStreet, "ELM"}}, 42));
    EXPECT_TRUE(index_->CheckCriteria({{kName, "SMITH"}, {kPhone, "NONE"}}, 120))
        << "fields without a first index are not checked";
}

// A missing flat file is reported through the return value and one message with the full path, not
// by a throw.
TEST_F(IndexPowerSearchTest, ValidationLooksForTheFlatFileInTheBookFolder) {
    std::vector<std::string> messages;
    EXPECT_TRUE(index_->Validate(messages));
    EXPECT_TRUE(messages.empty());
    std::filesystem::remove(dir_ / "listings.txt");
    EXPECT_FALSE(index_->Validate(messages));
    EXPECT_EQ(messages, std::vector<std::string>{"[63] IndexPowerSearch file missing: " +
                                                 (dir_ / "listings.txt").string() + "."});
}

// Online, the records that a search checks are announced together and come in a few range
// requests, not one request each.
TEST_F(IndexPowerSearchTest, OnlineRecordChecksFetchTheAnnouncedRecordsTogether) {
    const varolis::testing::NginxServer server;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        const std::string name = entry.path().filename().string();
        server.Put("power/" + name, ScratchDir::Read(entry.path()));
    }
    Kv::Database online("Reverse", server.Url("power"), "schema.sch");
    auto& index = dynamic_cast<Kv::IndexPowerSearch&>(*online.GetTable(0)->FindIndex(7));
    const Criteria criteria = {{kStreet, "PINE"}, {kName, "JONES"}};
    index.OpenTable();
    // Requests made while the database and the table were opened are forgotten here, so the count
    // below covers the search alone.
    server.ClearRequests();
    const std::vector<Kv::IndexHit> hits = index.SearchByCriteria(criteria, nullptr, nullptr, {});
    index.CloseTable();
    // The same search on the local folder gives the expected hits.
    EXPECT_EQ(hits, index_->SearchByCriteria(criteria, nullptr, nullptr, {}));
    ASSERT_EQ(hits.size(), 250u);
    std::size_t flatRequests = 0;
    for (const auto& request : server.Requests())
        flatRequests += request.target == "/power/listings.txt" && request.method == "GET";
    // The lower bound proves that the records really were read from the server; without it, a
    // search that skipped the check would pass the upper bound.
    EXPECT_GE(flatRequests, 1u);
    EXPECT_LE(flatRequests, 5u) << "250 records checked";
}

}  // namespace
