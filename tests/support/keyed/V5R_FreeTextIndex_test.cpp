#include "support/keyed/V5R_FreeTextIndex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/core/BigEndian.h"
#include "support/core/V5R_Exception.h"
#include "tests/support/keyed/FreeTextFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::BuildFreeText;
using varolis::testing::HitLimit;
using varolis::testing::Listing;
using varolis::testing::MakeListing;
using varolis::testing::ScratchDir;

std::vector<Listing> Listings() {
    return {
        MakeListing("JOE'S DINER|12 MAIN STREET|", "JOES DINER 12 MAIN STREET"),
        MakeListing("ACME BATTERY|4 MAIN STRAND|", "ACME BATTERY 4 MAIN STRAND"),
        MakeListing("CORNER SHOP|MAIN ST|", "CORNER SHOP MAIN ST"),
        MakeListing("BUS DEPOT|STREET OF MAIN|", "BUS DEPOT STREET OF MAIN"),
        MakeListing("CAR WASH|9 ELM ST|", "CAR WASH 9 ELM ST"),
        MakeListing("O BRIEN PUB|1 HIGH ST|", "O BRIEN PUB 1 HIGH ST"),
        MakeListing("OBRIEN LAW|2 HIGH ST|", "OBRIEN LAW 2 HIGH ST"),
    };
}

class FreeText : public ::testing::Test {
protected:
    void SetUp() override { OpenIndex(-1); }

    void OpenIndex(int flag) {
        index_.Close();
        auto files = BuildFreeText(dir_, Listings(), flag, "flag" + std::to_string(flag));
        ASSERT_TRUE(index_.Open(files.occurrences.string(), files.data.string(), ""));
    }

    // First fields of the hits' listings, in hit order.
    std::vector<std::string> Search(std::string& query) {
        hits_.clear();
        index_.Search(query, hits_, allUsed_, tooMany_);
        std::vector<std::string> names;
        for (auto& hit : hits_) {
            std::string text = index_.GetHitText(hit);
            names.push_back(text.substr(0, text.find('|')));
        }
        return names;
    }

    std::vector<std::string> Search(const char* query) {
        std::string q = query;
        return Search(q);
    }

    ScratchDir dir_;
    V5R_FreeTextIndex index_;
    V5R_FreeTextIndex::Hits hits_;
    bool allUsed_ = false;
    bool tooMany_ = true;
};

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(FreeText, LastWordMatchesAsAPrefixOthersAsWholeWords) {
    EXPECT_THAT(Search("main str"), ElementsAre("JOE'S DINER", "ACME BATTERY"));
    EXPECT_TRUE(allUsed_);
    EXPECT_FALSE(tooMany_);
    EXPECT_THAT(Search("MAIN ST"), ElementsAre("CORNER SHOP"));
    EXPECT_THAT(Search("ST"), ElementsAre("CORNER SHOP", "CAR WASH", "O BRIEN PUB", "OBRIEN LAW"));
}

TEST_F(FreeText, HitsCarryTheBoxOfEveryQueryWord) {
    Search("MAIN STREET");
    ASSERT_EQ(hits_.size(), 1u);
    const auto rects = index_.HitRects(hits_[0]);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], v5r::Rect(30, 5, 8, 10));  // MAIN, fourth word
    EXPECT_EQ(rects[1], v5r::Rect(40, 5, 8, 10));  // STREET, fifth word
    // Number and text come from the occurrence of the rarest word.
    EXPECT_EQ(index_.HitNumber(hits_[0]), 5);
    EXPECT_EQ(index_.HitKeyText(hits_[0]), "STREET");
    EXPECT_EQ(index_.HitDataOffset(hits_[0]), 0);
    EXPECT_EQ(index_.HitDataLength(hits_[0]), 27);
}

TEST_F(FreeText, SingleWordsLoseTheirPluralEnding) {
    std::string query = "batteries";
    EXPECT_THAT(Search(query), ElementsAre("ACME BATTERY"));
    EXPECT_EQ(query, "BATTER");
    query = "CARS";
    EXPECT_THAT(Search(query), ElementsAre("CAR WASH"));
    EXPECT_EQ(query, "CAR");
    query = "BUS";
    EXPECT_THAT(Search(query), ElementsAre("BUS DEPOT"));
    EXPECT_EQ(query, "BUS");
}

TEST_F(FreeText, UnknownLastWordIsShortenedLetterByLetter) {
    std::string query = "main strxyz";
    EXPECT_THAT(Search(query), ElementsAre("JOE'S DINER", "ACME BATTERY"));
    EXPECT_EQ(query, "MAIN STR");
    EXPECT_FALSE(allUsed_);
}

TEST_F(FreeText, UnknownMiddleWordDropsTheRest) {
    std::string query = "DINER QQQQ MAIN";
    EXPECT_THAT(Search(query), ElementsAre("JOE'S DINER"));
    EXPECT_EQ(query, "DINER");
    EXPECT_FALSE(allUsed_);
}

// A middle word without occurrences stays a whole word: it is dropped with the words after it,
// never shortened and searched as a prefix (MAINX must not become MAIN, STRX not STR).
TEST_F(FreeText, UnknownMiddleWordIsNeverShortened) {
    struct Case {
        const char* query;
        const char* searched;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"12 MAINX STREET", "12", {"JOE'S DINER"}},
        {"MAIN STRX ELM", "MAIN", {"JOE'S DINER", "ACME BATTERY", "CORNER SHOP", "BUS DEPOT"}},
    };
    for (const Case& c : cases) {
        std::string query = c.query;
        EXPECT_EQ(Search(query), c.names) << c.query;
        EXPECT_EQ(query, c.searched) << c.query;
        EXPECT_FALSE(allUsed_) << c.query;
    }
}

TEST_F(FreeText, WordsOfOneOrTwoLettersMatchWholeWords) {
    EXPECT_THAT(Search("O"), ElementsAre("O BRIEN PUB"));
    EXPECT_THAT(Search("12"), ElementsAre("JOE'S DINER"));
}

TEST_F(FreeText, ApostrophesFollowTheHeaderFlag) {
    std::string query = "O'Brien";
    EXPECT_THAT(Search(query), ElementsAre("O BRIEN PUB"));
    EXPECT_EQ(query, "O BRIEN");
    OpenIndex(1);
    query = "O'Brien";
    EXPECT_THAT(Search(query), ElementsAre("OBRIEN LAW"));
    EXPECT_EQ(query, "OBRIEN");
}

TEST_F(FreeText, QueriesWithoutWordsFindNothing) {
    EXPECT_THAT(Search("?!*, --"), IsEmpty());
    EXPECT_TRUE(allUsed_);
    EXPECT_FALSE(tooMany_);
    EXPECT_EQ(index_.NormalizeQuery("Caf\xE9 & Bar"), "CAFE & BAR");
}

TEST_F(FreeText, TooManyHitsOfTheRarestWordStopTheSearch) {
    HitLimit limit(2);
    EXPECT_EQ(Search("ST").size(), 3u);
    EXPECT_TRUE(tooMany_);
}

TEST_F(FreeText, FrequentPrefixAfterARareWordStillMatchesLongerWords) {
    // STR* occurs three times, at the limit, after the rare ACME: its occurrences are matched
    // by position; a probe by key would find no whole word STR and lose the listing's last word.
    HitLimit limit(3);
    std::string query = "ACME BATTERY 4 MAIN STR";
    EXPECT_THAT(Search(query), ElementsAre("ACME BATTERY"));
    EXPECT_EQ(query, "ACME BATTERY 4 MAIN STR");
    EXPECT_TRUE(allUsed_);
    ASSERT_EQ(hits_.size(), 1u);
    EXPECT_EQ(hits_[0].rects.at(4), v5r::Rect(40, 5, 8, 10));
}

// The application may set the process-wide limit from another thread while a search runs.
TEST_F(FreeText, HitLimitMayBeSetWhileASearchRuns) {
    HitLimit restore(V5R_FreeTextIndex::hitLimit.Get());
    std::atomic<bool> done{false};
    std::thread setter([&] {
        for (int i = 0; !done; ++i) V5R_FreeTextIndex::hitLimit.Set(1000 + i % 2);
    });
    for (int i = 0; i < 20; ++i) {
        EXPECT_THAT(Search("main str"), ElementsAre("JOE'S DINER", "ACME BATTERY"));
    }
    done = true;
    setter.join();
}

TEST_F(FreeText, ProbeAndMergeAgree) {
    // MAIN (4 occurrences) against STREET: probed; OF against MAIN: merged after OF.
    EXPECT_THAT(Search("STREET OF MAIN"), ElementsAre("BUS DEPOT"));
    EXPECT_THAT(Search("12 MAIN STREET"), ElementsAre("JOE'S DINER"));
    EXPECT_THAT(Search("HIGH ST"), ElementsAre("O BRIEN PUB", "OBRIEN LAW"));
}

TEST_F(FreeText, PrefetchedHitsReadTheirRecords) {
    Search("HIGH");
    index_.BeginAccess();
    index_.PrefetchAll(hits_);
    EXPECT_EQ(index_.GetHitText(hits_[0]), "O BRIEN PUB|1 HIGH ST|");
    EXPECT_EQ(index_.GetHitText(hits_[1]), "OBRIEN LAW|2 HIGH ST|");
    index_.EndAccess();
    EXPECT_EQ(index_.GetData(0, 5), "JOE'S");
}

TEST_F(FreeText, DumpShowsWordNumbersAndPosition) {
    int record = 0;
    ASSERT_TRUE(index_.Find(4, "ACME", record));
    std::ostringstream out;
    index_.Dump(record, out);
    EXPECT_EQ(out.str(), "|ACME|1|2|7");
    V5R_FreeTextHit hit;
    index_.ReadHitOf(record, hit);
    EXPECT_EQ(hit.position, 7u);
    EXPECT_EQ(index_.GetRecordCount(), 35);
}

TEST_F(FreeText, LayoutBCarriesTheSignedByte) {
    std::vector<Listing> listings = {MakeListing("A|", "ALPHA")};
    listings[0].words[0].byte = -3;
    auto files = BuildFreeText(dir_, listings, 2, "layoutb");
    V5R_FreeTextIndex index;
    index.Open(files.occurrences.string(), files.data.string(), "");
    V5R_FreeTextIndex::Hits hits;
    std::string query = "alpha";
    index.Search(query, hits, allUsed_, tooMany_);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(index.HitByte(hits[0]), -3);
    EXPECT_EQ(index.HitNumber(hits[0]), 1);
    EXPECT_EQ(index.HitKeyText(hits[0]), "ALPHA");
    EXPECT_EQ(index.GetHitText(hits[0]), "A|");
}

TEST_F(FreeText, MissingDataFileThrowsTheOpenText) {
    auto files = BuildFreeText(dir_, Listings(), -1, "nodata");
    V5R_FreeTextIndex index;
    index.Open(files.occurrences.string(), (dir_ / "missing.dat").string(), "");
    try {
        index.GetData(0, 1);
        FAIL();
    } catch (const V5R_EXCEPTION& e) {
        EXPECT_EQ(std::string(e.what()), "V5R_FreeTextIndex::GetData(). Could not open: " +
                                             (dir_ / "missing.dat").string());
    }
}

TEST_F(FreeText, RecordsBeyondTheDataFileAreRefused) {
    EXPECT_THROW(index_.GetData(0, 1u << 30), V5R_EXCEPTION);
    EXPECT_THROW(index_.GetData(0xFFFFFFF0u, 16), V5R_EXCEPTION);
}

TEST_F(FreeText, ShortOccurrenceDataIsRefused) {
    V5R_MapFile builder;
    const std::string path = (dir_ / "short.map").string();
    builder.Create(path);
    std::string key("WORD\0\0\0\0\1", 9);
    builder.AddRecord(static_cast<int>(key.size()), key.data(), 10, "0123456789");
    ASSERT_TRUE(builder.Finish(-1));
    V5R_FreeTextIndex index;
    index.Open(path, (dir_ / "x.dat").string(), "");
    V5R_FreeTextIndex::Hits hits;
    std::string query = "WORD";
    EXPECT_THROW(index.Search(query, hits, allUsed_, tooMany_), V5R_EXCEPTION);
}

// A prefix whose occurrences fill many blocks is walked through the blocks' summaries; each
// phrase with the rare word before a word of that prefix is found, in listing order, on every
// search, and words beside the prefix (shorter, or sorting after it) end the walk.
TEST_F(FreeText, PrefixWalkedOverManyBlocksFindsEveryPhrase) {
    std::vector<Listing> listings;
    std::vector<std::string> expected;
    const char* surnames[] = {"SMITH", "JONES", "DAVIS", "GREEN"};
    // C, right after the last BAR word, has a key shorter than the prefix.
    const char* firsts[] = {"BARRY", "BART", "BARNABY", "BA", "C", "ANNA", "BARB"};
    for (int i = 0; i < 3000; ++i) {
        const std::string surname = surnames[(i * 7) % 4];
        const std::string first = firsts[(i * 5 + i / 3) % 7];
        const std::string name = surname + " " + first + " " + std::to_string(i);
        listings.push_back(MakeListing(name + "|", surname + " " + first));
        if (surname == "SMITH" && first.starts_with("BAR")) expected.push_back(name);
    }
    auto files = BuildFreeText(dir_, listings, -1, "many");
    index_.Close();
    ASSERT_TRUE(index_.Open(files.occurrences.string(), files.data.string(), ""));
    ASSERT_GT(index_.GetBlockCount(), 20u);
    ASSERT_GT(expected.size(), 100u);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Search("SMITH BAR"), expected) << round;
        EXPECT_TRUE(allUsed_);
    }
    index_.BeginAccess();
    for (std::size_t i = 0; i < hits_.size(); ++i)
        EXPECT_EQ(hits_[i].rects.at(1), v5r::Rect(10, 5, 8, 10)) << i;
    index_.EndAccess();
}

// An occurrence too short for its layout in a walked block fails the search when it stands in
// a phrase's place, as a block read record by record does.
TEST_F(FreeText, ShortOccurrenceInAWalkedBlockIsRefused) {
    auto occurrence = [](std::uint32_t position, std::uint32_t dataLength) {
        std::string key = "BARRY";
        key += '\0';
        key += v5r::BigEndianBytes(position);
        std::string data(dataLength, '\0');
        return std::make_pair(key, data);
    };
    for (const std::uint32_t shortLength : {29u, 30u}) {
        V5R_MapFile builder;
        const std::string path =
            (dir_ / ("walked" + std::to_string(shortLength) + ".map")).string();
        builder.Create(path);
        std::vector<std::pair<std::string, std::string>> records;
        std::string smith = "SMITH";
        smith += '\0';
        smith += v5r::BigEndianBytes(10);
        records.emplace_back(smith, std::string(30, '\0'));
        records.push_back(occurrence(11, shortLength));
        for (std::uint32_t p = 20; p < 400; ++p) records.push_back(occurrence(p * 3, 30));
        for (const auto& [key, data] : records) {
            ASSERT_TRUE(builder.AddRecord(static_cast<int>(key.size()), key.data(),
                                          static_cast<int>(data.size()), data.data()));
        }
        ASSERT_TRUE(builder.Finish(-1));
        V5R_FreeTextIndex index;
        index.Open(path, (dir_ / "x.dat").string(), "");
        V5R_FreeTextIndex::Hits hits;
        std::string query = "SMITH BAR";
        if (shortLength < 30) {
            EXPECT_THROW(index.Search(query, hits, allUsed_, tooMany_), V5R_EXCEPTION);
        } else {
            index.Search(query, hits, allUsed_, tooMany_);
            EXPECT_EQ(hits.size(), 1u);
        }
    }
}

// With a key encoding, occurrence keys are compared in their normalised form up to their NUL
// only: the position after it keeps its bytes, as in the probes.
TEST_F(FreeText, NormalisingEncodingLeavesThePositionAsStored) {
    V5R_MapFile builder;
    const std::string path = (dir_ / "mixed.map").string();
    builder.Create(path);
    for (const std::string& key :
         {std::string("cafe\0\0\0\0a", 9), std::string("smith\0\0\0\0b", 10)}) {
        builder.AddRecord(static_cast<int>(key.size()), key.data(), 1, "x");
    }
    ASSERT_TRUE(builder.Finish(-1));
    V5R_FreeTextIndex index;
    index.Attach(path, v5r::FontEncoding::kWinAnsi);
    const struct {
        std::string probe;
        bool found;
        int record;
    } cases[] = {
        {std::string("CAFE\0\0\0\0a", 9), true, 1},    {std::string("cafe\0\0\0\0a", 9), true, 1},
        {std::string("CAFE\0\0\0\0A", 9), false, 0},   {std::string("SMITH\0\0\0\0b", 10), true, 2},
        {std::string("SMITH\0\0\0\0B", 10), false, 0},
    };
    for (const auto& c : cases) {
        int record = 0;
        EXPECT_EQ(index.Find(static_cast<int>(c.probe.size()), c.probe.data(), record), c.found)
            << c.probe;
        if (c.found) EXPECT_EQ(record, c.record) << c.probe;
    }
}

}  // namespace
