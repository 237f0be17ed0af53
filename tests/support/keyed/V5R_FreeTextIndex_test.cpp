#include "support/keyed/V5R_FreeTextIndex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/core/BigEndian.h"
#include "support/core/FileFault.h"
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
        EXPECT_EQ(std::string(e.what()), v5r::FileFault::Text((dir_ / "missing.dat").string(),
                                                              v5r::FileFault::Kind::kMissing));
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

// Phrases of a word and a following word (or its beginning), over lists of occurrences of very
// different lengths: a few phrases against thousands of occurrences and the other way round,
// whole words and prefixes spanning several words. The hits are those a plain look at every
// listing finds, in listing order.
struct PhraseCase {
    const char* query;
    const char* first;   // the query's first word
    const char* second;  // the beginning of the word after it
};

class FreeTextPhrases : public ::testing::TestWithParam<PhraseCase> {
protected:
    static void SetUpTestSuite() {
        dir_ = new ScratchDir;
        std::vector<Listing> listings;
        // Listing i: a first word and a second word, each drawn with a frequency of its own,
        // and the listing's number. RARE stands first in 3 listings, OFTEN in every second one;
        // the second words range from one listing (UNIQUE) to most of them (COMMON...). DENSE
        // fills the first listings where SPARSELY comes in every tenth of them, while most
        // words of the prefix SPARS come later: the walk leaps over many phrases at a time.
        for (int i = 0; i < 6000; ++i) {
            const char* first = i % 2000 == 7            ? "RARE"
                                : i < 1500 && i % 2 == 0 ? "DENSE"
                                : i % 2                  ? "OFTEN"
                                : i % 7                  ? "SOME"
                                                         : "FEW";
            const char* second = i == 4001                  ? "UNIQUE"
                                 : i < 1500 && i % 20 == 0  ? "SPARSELY"
                                 : i >= 3000 && i % 3 == 0  ? "SPARSER"
                                 : i % 5 == 0               ? "COMMONER"
                                 : i % 5 == 1               ? "COMMONEST"
                                 : i % 5 == 2 && i % 3 == 0 ? "COMMA"
                                 : i % 61 == 0              ? "SCARCE"
                                                            : "COMMON";
            const std::string name = "L" + std::to_string(i);
            words_.push_back({first, second, name});
            listings.push_back(
                MakeListing(name + "|", std::string(first) + " " + second + " " + name));
        }
        files_ = new varolis::testing::FreeTextFiles(BuildFreeText(*dir_, listings, -1, "phrases"));
    }
    static void TearDownTestSuite() {
        delete files_;
        delete dir_;
    }

    // The listings whose first word is first and whose second word begins with second.
    static std::vector<std::string> Reference(const PhraseCase& c) {
        std::vector<std::string> names;
        for (const auto& w : words_) {
            if (w.first == c.first && std::string(w.second).starts_with(c.second))
                names.push_back(w.name);
        }
        return names;
    }

    struct Words {
        std::string first, second, name;
    };
    static inline ScratchDir* dir_ = nullptr;
    static inline varolis::testing::FreeTextFiles* files_ = nullptr;
    static inline std::vector<Words> words_;
};

TEST_P(FreeTextPhrases, FindTheListingsAPlainLookFinds) {
    HitLimit limit(100000);
    V5R_FreeTextIndex index;
    ASSERT_TRUE(index.Open(files_->occurrences.string(), files_->data.string(), ""));
    ASSERT_GT(index.GetBlockCount(), 20u);
    const std::vector<std::string> expected = Reference(GetParam());
    ASSERT_FALSE(expected.empty());
    for (int round = 0; round < 2; ++round) {
        std::string query = GetParam().query;
        V5R_FreeTextIndex::Hits hits;
        bool allUsed = false, tooMany = true;
        index.Search(query, hits, allUsed, tooMany);
        std::vector<std::string> names;
        for (auto& hit : hits) {
            const std::string text = index.GetHitText(hit);
            names.push_back(text.substr(0, text.find('|')));
        }
        EXPECT_EQ(names, expected) << round;
        EXPECT_TRUE(allUsed);
        EXPECT_FALSE(tooMany);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, FreeTextPhrases,
    ::testing::Values(
        // A few phrases against a long prefix over several words, and whole words.
        PhraseCase{"RARE COMM", "RARE", "COMM"}, PhraseCase{"RARE COMMON", "RARE", "COMMON"},
        PhraseCase{"RARE COMMA", "RARE", "COMMA"},
        // Thousands of phrases against a few occurrences.
        PhraseCase{"OFTEN UNIQUE", "OFTEN", "UNIQUE"}, PhraseCase{"OFTEN SCA", "OFTEN", "SCA"},
        PhraseCase{"SOME SCARCE", "SOME", "SCARCE"},
        // Lists of like lengths, the prefix over words that restart the positions.
        PhraseCase{"OFTEN COMM", "OFTEN", "COMM"}, PhraseCase{"FEW COMMO", "FEW", "COMMO"},
        PhraseCase{"SOME COMMONER", "SOME", "COMMONER"}, PhraseCase{"FEW COMMA", "FEW", "COMMA"},
        // Dense phrases against a prefix whose occurrences lie far apart among them.
        PhraseCase{"DENSE SPARS", "DENSE", "SPARS"}, PhraseCase{"OFTEN SPARS", "OFTEN", "SPARS"}),
    [](const auto& info) {
        std::string name = info.param.query;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Records read one by one come whole, in any order, whether announced together beforehand or
// read alone, and also in an order other than the announced one.
TEST_F(FreeText, RecordsReadAloneOrAnnouncedComeWhole) {
    std::vector<Listing> listings;
    std::string data;
    for (int i = 0; i < 2000; ++i) {
        const std::string record =
            "LISTING " + std::to_string(i) + "|" + std::string(i % 97, 'x') + "|";
        listings.push_back(MakeListing(record, i % 3 ? "PLAIN" : "MARKED"));
        data += record;
    }
    auto files = BuildFreeText(dir_, listings, -1, "records");
    V5R_FreeTextIndex index;
    ASSERT_TRUE(index.Open(files.occurrences.string(), files.data.string(), ""));
    std::string query = "MARKED";
    V5R_FreeTextIndex::Hits hits;
    index.Search(query, hits, allUsed_, tooMany_);
    ASSERT_EQ(hits.size(), 667u);
    auto recordOf = [&](const V5R_FreeTextHit& hit) {
        return data.substr(hit.dataOffset, hit.dataLength);
    };
    index.BeginAccess();
    for (std::size_t i = hits.size(); i-- > 0;)
        EXPECT_EQ(index.GetHitText(hits[i]), recordOf(hits[i])) << i;
    hits.clear();
    query = "PLAIN";
    index.Search(query, hits, allUsed_, tooMany_);
    index.PrefetchAll(hits);
    for (std::size_t i = 0; i < hits.size(); i += 2)
        EXPECT_EQ(index.GetHitText(hits[i]), recordOf(hits[i])) << i;
    for (std::size_t i = 1; i < hits.size(); i += 2)
        EXPECT_EQ(index.GetHitText(hits[i]), recordOf(hits[i])) << i;
    index.EndAccess();
    EXPECT_EQ(index.GetData(static_cast<std::uint32_t>(data.size()) - 9, 9),
              data.substr(data.size() - 9));
}
