/*
 * Builds small phone indexes on disk from made-up listings and checks what V5R_PhoneIndex finds in
 * them. A listing's number is cut into two or three parts, each spelled with a leading digit for
 * its place, and indexed as separate words. A query gives the beginnings of those parts by place,
 * and an empty string leaves a place open. The fixture's Numbers runs a query and refills the
 * shared hits and flags, so checks on them concern the latest query.
 */
#include "support/keyed/V5R_PhoneIndex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/keyed/FreeTextFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::BuildFreeText;
using varolis::testing::Listing;
using varolis::testing::ScratchDir;
using varolis::testing::Word;

// A listing whose number is indexed by its parts, the way phone indexes spell them.
Listing PhoneListing(const std::string& record, const std::string& number) {
    Listing listing{record, {}};
    // Ten digits mean an area code is present: "2125551234" becomes "0212", "1555" and "21234".
    // The seven digits "5551234" become just "1555" and "21234", so the leading digit still tells
    // the place.
    const bool area = number.size() == 10;
    std::vector<std::string> parts;
    if (area) parts.push_back("0" + number.substr(0, 3));
    parts.push_back("1" + number.substr(area ? 3 : 0, 3));
    parts.push_back("2" + number.substr(area ? 6 : 3, 4));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Part i gets the box from x = 10i to 10i + 9, so the parts of one number do not overlap.
        const auto x = static_cast<std::int32_t>(10 * i);
        listing.words.push_back(Word{parts[i], number, 0, 1, {x, 0, x + 9, 9}});
    }
    return listing;
}

// Opens UseCount to the tests, which need it to see whether a search has let go of the index.
class PhoneIndexProbe : public V5R_PhoneIndex {
public:
    using V5R_PhoneIndex::UseCount;
};

class Phone : public ::testing::Test {
protected:
    void SetUp() override {
        // The listings are given out of number order, so the ordered expectations below show that
        // the order comes from the index and not from the input.
        auto files =
            BuildFreeText(dir_,
                          {PhoneListing("ZED|", "2125559999"), PhoneListing("ABLE|", "2125551234"),
                           PhoneListing("BAKER|", "3125551234"), PhoneListing("LOCAL|", "5551234")},
                          -1, "phone");
        index_.Open(files.occurrences.string(), files.data.string(), "");
    }

    std::vector<std::string> Numbers(V5R_PhoneIndex::Words words) {
        hits_.clear();
        index_.Evaluate(words, hits_, allUsed_, tooMany_);
        std::vector<std::string> numbers;
        for (const auto& hit : hits_) numbers.push_back(index_.HitKeyText(hit));
        return numbers;
    }

    ScratchDir dir_;
    PhoneIndexProbe index_;
    V5R_PhoneIndex::Hits hits_;
    // Both flags start at the opposite of what a successful query gives, so the checks show that
    // Evaluate set them.
    bool allUsed_ = false;
    bool tooMany_ = true;
};

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(Phone, PartsOfTheNumberNarrowTheHits) {
    EXPECT_THAT(Numbers({"212"}), ElementsAre("2125551234", "2125559999"));
    // The open first place lets LOCAL match although it has no area code, and "12" is the
    // beginning of 1234 but not of 9999.
    EXPECT_THAT(Numbers({"", "555", "12"}), ElementsAre("2125551234", "3125551234", "5551234"));
    EXPECT_THAT(Numbers({"212", "555", "1"}), ElementsAre("2125551234"));
    EXPECT_THAT(Numbers({"3", "5"}), ElementsAre("3125551234"));
    EXPECT_FALSE(tooMany_);
    EXPECT_TRUE(allUsed_);
}

TEST_F(Phone, SevenDigitNumbersHaveNoAreaCode) {
    // The first word is looked up as an area code, so LOCAL's 555, indexed in the second place,
    // does not match.
    EXPECT_THAT(Numbers({"555", "123"}), IsEmpty());
    EXPECT_THAT(Numbers({"", "", "1234"}), ElementsAre("2125551234", "3125551234", "5551234"));
}

TEST_F(Phone, PartWithoutOccurrencesEndsTheSearchWithTheIndexIdle) {
    EXPECT_THAT(Numbers({"212", "999"}), IsEmpty());
    EXPECT_EQ(index_.UseCount(), 0);
    // A query without words finds nothing, rather than every number.
    EXPECT_THAT(Numbers({}), IsEmpty());
}

TEST_F(Phone, HitsGetARectanglePerWord) {
    Numbers({"212", "555"});
    ASSERT_EQ(hits_.size(), 2u);
    for (const auto& hit : hits_) {
        // The rectangles follow the words asked for, two here, not the three parts of the number.
        ASSERT_EQ(hit.rects.size(), 2u);
        EXPECT_FALSE(hit.rects[0].IsEmpty() && hit.rects[1].IsEmpty());
    }
}

TEST_F(Phone, HitTextLeadsWithTheNumberParts) {
    Numbers({"", "555", "9999"});
    ASSERT_EQ(hits_.size(), 1u);
    EXPECT_EQ(index_.GetHitText(hits_[0]), "212|555|9999|ZED|");
    Numbers({"", "555", "1234"});
    // LOCAL's lacking area code leaves an empty first field, so the other fields keep their
    // places. It comes last because hits without an area code follow the others.
    EXPECT_EQ(index_.GetHitText(hits_.back()), "|555|1234|LOCAL|");
}

TEST(PhoneIndex, TooFrequentRarestPartReportsTooMany) {
    ScratchDir dir;
    std::vector<Listing> listings;
    // The inclusive bound makes kMaxCount + 1 listings, one more than the limit, all sharing the
    // part "0800".
    for (int i = 0; i <= V5R_PhoneIndex::kMaxCount; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "800%07d", i);
        listings.push_back(PhoneListing("X|", number));
    }
    auto files = BuildFreeText(dir, listings, -1, "many");
    V5R_PhoneIndex index;
    index.Open(files.occurrences.string(), files.data.string(), "");
    V5R_PhoneIndex::Words words = {"800"};
    V5R_PhoneIndex::Hits hits;
    bool allUsed = false, tooMany = false;
    index.Evaluate(words, hits, allUsed, tooMany);
    EXPECT_TRUE(tooMany);
    EXPECT_THAT(hits, IsEmpty());
    // "800" is still over the limit here. The query succeeds because "0001" is rarer, and with
    // "000" before it just the listing for i = 1 is left.
    words = {"800", "000", "0001"};
    index.Evaluate(words, hits, allUsed, tooMany);
    EXPECT_FALSE(tooMany);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(index.HitKeyText(hits[0]), "8000000001");
}

}  // namespace
