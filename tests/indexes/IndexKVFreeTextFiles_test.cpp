// The free-text index over missing, empty and damaged files, and at the reader's hit limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "indexes/IndexKVFreeText.h"
#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "tests/indexes/FreeTextTesting.h"
#include "tests/indexes/ListingsReference.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ListingsIndexRecord;
using varolis::testing::ListingsReference;
using varolis::testing::RecordsOf;
using varolis::testing::ScopedHitLimit;
using varolis::testing::ScratchDir;
using varolis::testing::Sorted;

// The tests copy from this folder and spoil only the copies; the reference listings are read from
// here undamaged.
const fs::path kWhiteListings = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "WHP26" / "white";

// Returns the error's text, or a fixed text when nothing was thrown, so a missing error shows up
// as a plain mismatch. Exceptions of other types pass through and fail the test.
std::string MessageOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const V5R_EXCEPTION& e) {
        return e.what();
    }
    return "(no error)";
}

// A copy of the sample's listings and indexes in a scratch folder, to be spoilt.
class FreeTextIndexFiles : public ::testing::Test {
protected:
    // Runs before each test, so damage done by one never reaches the next. A failed assertion here
    // keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kWhiteListings / "keywords.map")) << "the build makes the sample";
        for (const char* name : {"keywords.map", "phones.map", "listings.dat"})
            fs::copy_file(kWhiteListings / name, dir_ / name);
    }
    std::string Folder() const { return dir_.path().string(); }
    void Cut(const char* name, std::uintmax_t size) { fs::resize_file(dir_ / name, size); }

    ScratchDir dir_;
};

TEST_F(FreeTextIndexFiles, ValidateNamesEveryMissingFileInOrder) {
    // '@' stands for the folder.
    const struct {
        std::vector<const char*> removed;
        bool compressed;
        std::vector<std::string> problems;
    } cases[] = {
        {{}, false, {}},
        {{"listings.dat"}, false, {"[59] Free Text flat file missing: @/listings.dat."}},
        {{"keywords.map"}, false, {"[60] Free Text index file missing: @/keywords.map."}},
        {{}, true, {"[75] Compressed Free Text flat file missing: @/listings.kvc."}},
        {{"listings.dat", "keywords.map"},
         true,
         {"[59] Free Text flat file missing: @/listings.dat.",
          "[60] Free Text index file missing: @/keywords.map.",
          "[75] Compressed Free Text flat file missing: @/listings.kvc."}},
    };
    // Each case gets a folder of its own, because files removed for one case would be missing in
    // the next.
    for (const auto& c : cases) {
        ScratchDir dir;
        for (const char* name : {"keywords.map", "listings.dat"})
            fs::copy_file(kWhiteListings / name, dir / name);
        for (const char* name : c.removed) fs::remove(dir / name);
        auto record = ListingsIndexRecord(dir.path().string(), 8);
        // This file is never created, so naming it in the record is enough to bring up the
        // compressed-file problem.
        if (c.compressed) record.files.compressedFlat = (dir / "listings.kvc").string();
        Kv::IndexKVFreeText index(record);
        // The entry already present shows that Validate appends to the list and does not clear it,
        // while its result speaks only of the problems it added.
        std::vector<std::string> problems = {"earlier"};
        EXPECT_EQ(index.Validate(problems), c.problems.empty());
        std::vector<std::string> expected = {"earlier"};
        // Taken by value because replace changes the string. Each text must hold an '@': without
        // one, find gives npos and replace throws.
        for (std::string problem : c.problems)
            expected.push_back(problem.replace(problem.find('@'), 1, dir.path().string()));
        EXPECT_EQ(problems, expected);
    }
}

TEST_F(FreeTextIndexFiles, AnAbsentIndexFileFailsTheSearchWithItsPath) {
    fs::remove(dir_ / "keywords.map");
    // Building the index stands outside MessageOf, so it must succeed without the file; the error
    // belongs to the search.
    Kv::IndexKVFreeText index(ListingsIndexRecord(Folder(), 8));
    std::string query = "harbour";
    EXPECT_EQ(
        MessageOf([&] { index.FindMatches(query, nullptr, nullptr); }),
        v5r::FileFault::Text((dir_ / "keywords.map").string(), v5r::FileFault::Kind::kMissing));
}

TEST_F(FreeTextIndexFiles, AnAbsentFlatFileFailsTheRecordRead) {
    fs::remove(dir_ / "listings.dat");
    Kv::IndexKVFreeText index(ListingsIndexRecord(Folder(), 8));
    std::string query = "harbour";
    // The search needs only the index file, so it still finds hits; reading a hit's text is what
    // needs the flat file.
    const auto hits = index.FindMatches(query, nullptr, nullptr);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(
        MessageOf([&] { index.GetHitText(hits[0]); }),
        v5r::FileFault::Text((dir_ / "listings.dat").string(), v5r::FileFault::Kind::kMissing));
}

TEST_F(FreeTextIndexFiles, EmptyIndexFilesFindNothing) {
    // With no input the tool writes a well-formed index without entries. A file of zero bytes
    // would not do, as that counts as damage.
    varolis::testing::RunTool(
        "python3 " +
        varolis::testing::ShellQuote(
            (varolis::testing::SourceDir() / "tools" / "make_keyed_file.py").string()) +
        " " + varolis::testing::ShellQuote((dir_ / "keywords.map").string()) +
        " --version 3 < /dev/null");
    Cut("listings.dat", 0);
    for (std::int32_t role : {8, 9}) {
        // The phone search gets the same empty index in place of the sample's phones.map.
        if (role == 9)
            fs::copy_file(dir_ / "keywords.map", dir_ / "phones.map",
                          fs::copy_options::overwrite_existing);
        Kv::IndexKVFreeText index(ListingsIndexRecord(Folder(), role));
        std::string query = role == 9 ? "555" : "harbour";
        bool exact = true;
        // Starts as true so that the later check proves the search cleared it.
        bool truncated = true;
        EXPECT_THAT(index.FindMatches(query, &exact, &truncated), ::testing::IsEmpty()) << role;
        EXPECT_FALSE(truncated) << role;
        if (role == 8) {
            // Set again so that this search does not depend on what the first one left in the
            // string.
            query = "harbour";
            EXPECT_THAT(index.FindByKind(query, &exact, &truncated, 6, "us"), ::testing::IsEmpty());
        }
    }
}

// A cut or overwritten index file fails the searches that reach the damage with the reader's
// text; whatever a search still finds is a listing that holds the query.
TEST_F(FreeTextIndexFiles, DamagedIndexFilesFailTheSearchAndNeverGiveOtherListings) {
    const ListingsReference reference(kWhiteListings / "listings.dat");
    // The undamaged bytes, from which each damaged file below is put together.
    const std::string original = ScratchDir::Read(kWhiteListings / "keywords.map");
    const std::size_t size = original.size();
    // Whether some query must fail: a last byte missing may cost only the end of the
    // compressed block's check sum, which the inflater need not read.
    const struct {
        const char* damage;
        // The overwritten case keeps the file's length: for 100 bytes, 33 kept, 33 replaced and
        // the last 34 kept. Version 9 replaces bytes 0 to 3 and is given with its length, since a
        // plain literal would end at its first zero byte. The huge block count replaces bytes 4 to
        // 7.
        std::string bytes;
        bool fails;
    } cases[] = {
        {"empty", "", true},
        {"header only", original.substr(0, 12), true},
        {"cut in the block index", original.substr(0, 200), true},
        {"cut in the middle", original.substr(0, size / 2), true},
        {"last byte missing", original.substr(0, size - 1), false},
        {"blocks overwritten",
         original.substr(0, size / 3) + std::string(size / 3, '\x55') +
             original.substr(2 * (size / 3)),
         true},
        {"version 9", std::string("\0\0\0\x09", 4) + original.substr(4), true},
        {"huge block count", original.substr(0, 4) + "\x7f\xff\xff\xff" + original.substr(8), true},
    };
    // Five fixed queries, then first fields of listings whose offset divides by 7, up to 60 in
    // all. Many different words make it likely that some search reaches the damaged part.
    std::vector<std::string> queries = {"northbank", "v00399", "212", "mill lane", "zoe"};
    for (const auto& listing : reference.Listings()) {
        if (queries.size() == 60) break;
        if (listing.offset % 7 == 0) queries.push_back(listing.fields[0]);
    }
    for (const auto& c : cases) {
        ScratchDir dir;
        dir.Write("keywords.map", c.bytes);
        // The listings stay whole, so a failure can only come from the damaged index.
        fs::copy_file(kWhiteListings / "listings.dat", dir / "listings.dat");
        Kv::IndexKVFreeText index(ListingsIndexRecord(dir.path().string(), 8));
        int failed = 0;
        for (const std::string& query : queries) {
            // The search works on a copy; the unchanged query is still needed for the reference
            // and the messages.
            std::string text = query;
            try {
                // Searching and reading the records share one try block, so an error from either
                // counts as a failure of the query.
                const auto records = RecordsOf(index, index.FindMatches(text, nullptr, nullptr));
                const auto expected = reference.FreeText(query);
                // Checked in one direction only: a damaged index may find fewer listings than the
                // reference, but none outside it.
                for (const std::string& record : records)
                    EXPECT_THAT(expected, ::testing::Contains(record)) << c.damage << ": " << query;
            } catch (const V5R_EXCEPTION& e) {
                ++failed;
                // Only the start of the text is compared, up to the folder.
                EXPECT_THAT(e.what(), ::testing::StartsWith("Unable to access data at:\n\n" +
                                                            dir.path().string()))
                    << c.damage;
            }
        }
        // Where failing is not required, it is not forbidden either: the case with the last byte
        // missing passes both ways.
        if (c.fails) EXPECT_GT(failed, 0) << c.damage;
    }
}

// Records past the end of a cut flat file fail to read; the others read whole.
TEST_F(FreeTextIndexFiles, ACutFlatFileFailsTheRecordsItLost) {
    const ListingsReference reference(kWhiteListings / "listings.dat");
    // The cut falls 10 bytes into the listing at position 200, so the earlier listings stay whole.
    // The offset comes from the undamaged original.
    const std::uint32_t cut = reference.Listings().at(200).offset + 10;
    Cut("listings.dat", cut);
    Kv::IndexKVFreeText index(ListingsIndexRecord(Folder(), 8));
    std::string query = "harbour";
    // The index is intact and still lists records beyond the cut, which is how the lost ones come
    // to be read.
    const auto hits = index.FindMatches(query, nullptr, nullptr);
    const auto expected = reference.FreeText("harbour");
    int lost = 0;
    for (const Kv::IndexHit& hit : hits) {
        try {
            // The record is read inside the check, so an exception from it skips the comparison
            // and lands in the handler below.
            EXPECT_THAT(expected, ::testing::Contains(index.GetRecordText(hit)));
        } catch (const V5R_EXCEPTION& e) {
            ++lost;
            // The file exists but is too short, so the error says damaged, not missing.
            EXPECT_EQ(std::string(e.what()), v5r::FileFault::Text((dir_ / "listings.dat").string(),
                                                                  v5r::FileFault::Kind::kDamaged));
        }
    }
    // Both bounds are needed: some hits must lie beyond the cut and some before it, or one half of
    // the test would check nothing.
    EXPECT_GT(lost, 0);
    EXPECT_LT(lost, static_cast<int>(hits.size()));
}

// The reader keeps one occurrence past its limit to know there are more: the caller gets the
// limit's worth and the truncated flag, and a result that just fits is complete.
TEST_F(FreeTextIndexFiles, AResultCutAtTheHitLimitIsReportedAsCut) {
    const ListingsReference reference(kWhiteListings / "listings.dat");
    Kv::IndexKVFreeText keywords(ListingsIndexRecord(Folder(), 8));
    Kv::IndexKVFreeText phones(ListingsIndexRecord(Folder(), 9));
    const auto all = reference.FreeText("northbank");
    const auto allPhones = reference.Phone({"555"});
    // More than 20 matches make sure that the limit of 10 below really cuts both results.
    ASSERT_GT(all.size(), 20u);
    ASSERT_GT(allPhones.size(), 20u);
    const struct {
        Kv::IndexKVFreeText* index;
        const char* query;
        std::size_t count;
    } cases[] = {{&keywords, "northbank", all.size()}, {&phones, "555", allPhones.size()}};
    for (const auto& c : cases) {
        // With 30 matches the limits would be 29, 30, 31 and 10. The first and last cut the result
        // to 29 and 10 hits and set the flag; 30 and 31 both give all 30 without it.
        for (std::size_t limit : {c.count - 1, c.count, c.count + 1, std::size_t{10}}) {
            // Made anew for each limit and before the search that it is to bound.
            ScopedHitLimit hitLimit(static_cast<int>(limit));
            std::string query = c.query;
            bool exact = false;
            bool truncated = false;
            const auto hits = c.index->FindMatches(query, &exact, &truncated);
            EXPECT_EQ(truncated, limit < c.count) << c.query << " limit " << limit;
            EXPECT_EQ(hits.size(), std::min(limit, c.count)) << c.query << " limit " << limit;
            // The index's own count must be the shortened one, without the extra occurrence.
            EXPECT_EQ(c.index->GetResultCount(), hits.size());
        }
    }
    // The kinds report it too.
    ScopedHitLimit hitLimit(10);
    std::string query = "northbank";
    bool truncated = false;
    // The exact flag is not wanted here, so null is passed for it.
    keywords.FindByKind(query, nullptr, &truncated, 6, "us");
    EXPECT_TRUE(truncated);
    // An upper bound only: the search by kind need not fill the limit.
    EXPECT_LE(keywords.GetResultCount(), 10u);
}

}  // namespace
