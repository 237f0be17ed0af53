// The numbered query kinds of the keyword panes over the sample white pages' indexes, with the
// phone-number retry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "indexes/IndexKVFreeText.h"
#include "support/keyed/V5R_MultiIndex.h"
#include "tests/indexes/FreeTextTesting.h"
#include "tests/indexes/ListingsReference.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ListingsIndexRecord;
using varolis::testing::ListingsReference;
using varolis::testing::RecordsOf;

const fs::path kWhiteListings = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "WHP26" / "white";

class FreeTextIndexKinds : public ::testing::Test {
protected:
    FreeTextIndexKinds()
        : keywords_(ListingsIndexRecord(kWhiteListings.string(), 8)),
          phones_(ListingsIndexRecord(kWhiteListings.string(), 9)),
          reference_(kWhiteListings / "listings.dat") {}

    void SetUp() override {
        ASSERT_TRUE(fs::exists(kWhiteListings / "keywords.map")) << "the build makes the sample";
    }

    // The records a kind finds, with the flags and the text the reader searched.
    struct Found {
        std::vector<std::string> records;
        bool exact = false;
        bool truncated = false;
        std::string searched;
    };
    Found ByKind(Kv::IndexKVFreeText& index, std::string query, std::int32_t kind,
                 const std::string& country = "us") {
        Found found;
        const auto hits = index.FindByKind(query, &found.exact, &found.truncated, kind, country);
        found.records = RecordsOf(index, hits);
        found.searched = index.GetLastQuery();
        return found;
    }
    Found Matches(Kv::IndexKVFreeText& index, std::string query) {
        Found found;
        const auto hits = index.FindMatches(query, &found.exact, &found.truncated);
        found.records = RecordsOf(index, hits);
        found.searched = index.GetLastQuery();
        return found;
    }
    // The listing's phone number as plain digits, and as printed.
    std::string Digits(std::size_t listing) {
        std::string digits = reference_.Listings().at(listing).fields[15];
        std::erase(digits, ' ');
        return digits;
    }
    std::string Printed(std::size_t listing) {
        return reference_.Listings().at(listing).fields[15];
    }

    // The white pages hold thousands of listings: the kinds are told apart on whole results.
    varolis::testing::ScopedHitLimit hitLimit_{1000000};
    Kv::IndexKVFreeText keywords_;
    Kv::IndexKVFreeText phones_;
    ListingsReference reference_;
};

// Each kind runs one way of the multi-field reader, named by a pair of selectors: a reader of
// its own, asked directly with the pair, gives the same listings in the same order.
TEST_F(FreeTextIndexKinds, EachKindRunsItsSelectorPairOfTheMultiFieldReader) {
    const int pairs[13][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 1},
                              {3, 0}, {3, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 4}};
    V5R_MultiIndex reader;
    ASSERT_TRUE(reader.Open((kWhiteListings / "keywords.map").string(),
                            (kWhiteListings / "listings.dat").string(), ""));
    std::vector<std::vector<std::string>> distinct;
    for (const char* query : {"harbour", "smith", "plumb"}) {
        for (std::int32_t kind = 1; kind <= 13; ++kind) {
            std::string text = query;
            V5R_FreeTextIndex::Hits hits;
            bool allUsed = false;
            bool tooMany = true;
            reader.SearchKind(text, hits, allUsed, tooMany, pairs[kind - 1][0], pairs[kind - 1][1]);
            std::vector<std::string> expected;
            for (auto& hit : hits) expected.push_back(reader.GetHitText(hit));
            const Found found = ByKind(keywords_, query, kind);
            EXPECT_EQ(found.records, expected) << query << " kind " << kind;
            EXPECT_EQ(found.exact, allUsed) << query << " kind " << kind;
            EXPECT_EQ(found.truncated, tooMany) << query << " kind " << kind;
            if (std::find(distinct.begin(), distinct.end(), expected) == distinct.end())
                distinct.push_back(expected);
        }
    }
    // The pairs tell the kinds apart on these listings.
    EXPECT_GE(distinct.size(), 8u);
}

TEST_F(FreeTextIndexKinds, KindsOutsideTheTableSearchAsFindMatches) {
    for (std::int32_t kind : {0, 14, -1}) {
        const Found found = ByKind(keywords_, "harbour rd", kind);
        const Found plain = Matches(keywords_, "harbour rd");
        ASSERT_FALSE(plain.records.empty());
        EXPECT_EQ(found.records, plain.records) << kind;
        EXPECT_EQ(found.searched, "HARBOUR RD") << kind;
    }
}

TEST_F(FreeTextIndexKinds, ThePhoneIndexIgnoresTheKind) {
    const std::string query = Digits(4).substr(0, 3) + " " + Digits(4).substr(3, 3);
    const Found plain = Matches(phones_, query);
    ASSERT_FALSE(plain.records.empty());
    for (std::int32_t kind : {0, 3, 12}) {
        const Found found = ByKind(phones_, query, kind);
        EXPECT_EQ(found.records, plain.records) << kind;
        EXPECT_EQ(found.exact, plain.exact) << kind;
    }
}

// An all-digit number is one word the keyword index does not hold; the kinds marked for it run
// again with the number grouped as printed, which finds the listing.
TEST_F(FreeTextIndexKinds, AnInexactDigitQueryIsRetriedAsAGroupedPhoneNumber) {
    // A private listing: the listings kind finds those whose name is their heading.
    const auto& all = reference_.Listings();
    const auto residence = static_cast<std::size_t>(
        std::find_if(all.begin(), all.end(),
                     [](const auto& l) { return l.fields[0] == l.fields[1]; }) -
        all.begin());
    ASSERT_LT(residence, all.size());
    const std::string digits = Digits(residence);
    const std::string printed = Printed(residence);
    const std::string& record = all[residence].record;
    for (std::int32_t kind : {3, 6, 10, 11, 13}) {
        const Found found = ByKind(keywords_, digits, kind);
        EXPECT_EQ(found.searched, printed) << kind;
        EXPECT_TRUE(found.exact) << kind;
    }
    const Found listings = ByKind(keywords_, digits, 6);
    EXPECT_THAT(listings.records, ::testing::Contains(record));

    // Kinds without the retry, a country without the length's pattern, and a country code in
    // upper case run once with the digits.
    const struct {
        std::int32_t kind;
        const char* country;
    } once[] = {{1, "us"}, {2, "us"}, {7, "us"}, {3, "au"}, {3, "US"}, {3, ""}};
    for (const auto& c : once) {
        const Found found = ByKind(keywords_, digits, c.kind, c.country);
        EXPECT_NE(found.searched, printed) << c.kind << " " << c.country;
        EXPECT_FALSE(found.exact) << c.kind << " " << c.country;
    }
}

TEST_F(FreeTextIndexKinds, AnExactFirstRunIsNotRepeated) {
    const Found found = ByKind(keywords_, "harbour", 3);
    EXPECT_TRUE(found.exact);
    EXPECT_EQ(found.searched, "HARBOUR");
}

TEST_F(FreeTextIndexKinds, WhitePagesRunTheGroupedNumberInsteadOfTheDigits) {
    const std::string seven = Digits(8).substr(3);
    EXPECT_EQ(ByKind(keywords_, seven, 12).searched, seven.substr(0, 3) + " " + seven.substr(3));
    EXPECT_EQ(ByKind(keywords_, "smith", 12).searched, "SMITH");
}

}  // namespace
