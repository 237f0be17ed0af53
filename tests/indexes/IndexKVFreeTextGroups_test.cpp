// The keyword panes' result trees built from the hits of small keyword indexes whose every
// listing, page, box and record kind the test chooses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "indexes/IndexKVFreeText.h"
#include "tests/indexes/FreeTextTesting.h"
#include "tests/indexes/NumberedSection.h"
#include "tests/indexes/OccurrenceFiles.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::ListingsIndexRecord;
using varolis::testing::NumberedSection;
using varolis::testing::OccurrenceFiles;
using varolis::testing::ScratchDir;

struct Listing {
    std::string record;
    std::uint32_t page = 0;
    std::array<std::int32_t, 4> box{10, 20, 40, 60};
    std::int8_t recordKind = 0;
};

class FreeTextIndexGroups : public ::testing::Test {
protected:
    // An index of the listings, each holding the word HIT (a searched word's hits come in
    // position order, here the listings' order); the hits of HIT.
    void Index(const std::vector<Listing>& listings, std::int32_t sectionType,
               bool withKinds = false) {
        OccurrenceFiles files(withKinds);
        for (std::size_t i = 0; i < listings.size(); ++i) {
            const Listing& l = listings[i];
            files.Add({"HIT", static_cast<std::uint32_t>(10 * i + 1), files.AddListing(l.record),
                       l.page, l.box, l.recordKind});
        }
        // A folder per index: the block cache knows files by their paths.
        const std::filesystem::path folder = dir_ / std::to_string(++indexes_);
        std::filesystem::create_directory(folder);
        files.Write(folder);
        index_ = std::make_unique<Kv::IndexKVFreeText>(
            ListingsIndexRecord(folder.string(), 8, sectionType));
        std::string query = "hit";
        hits_ = index_->FindMatches(query, nullptr, nullptr);
        ASSERT_EQ(hits_.size(), listings.size());
    }
    Kv::PageLocation Target(std::size_t hit) { return index_->GetHitTarget(hits_.at(hit)); }

    static std::vector<std::string> Titles(const std::vector<Kv::ResultGroup>& groups) {
        std::vector<std::string> titles;
        for (const Kv::ResultGroup& group : groups) titles.push_back(group.title);
        return titles;
    }
    static std::vector<std::string> Titles(const Kv::ResultGroup& group) {
        std::vector<std::string> titles;
        for (const Kv::ResultItem& item : group.items) titles.push_back(item.title);
        return titles;
    }

    ScratchDir dir_;
    int indexes_ = 0;
    std::unique_ptr<Kv::IndexKVFreeText> index_;
    std::vector<Kv::IndexHit> hits_;
    std::vector<Kv::ResultGroup> groups_;
};

TEST_F(FreeTextIndexGroups, CategoriesAreHeadingsWithTheListingsAfterThem) {
    Index({{"A|A"}, {"L1|A", 0, {1, 2, 5, 8}}, {"L2|A"}, {"B|B"}}, 4);
    EXPECT_EQ(index_->AddCategoryHits(hits_, groups_), 2);
    ASSERT_EQ(Titles(groups_), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(groups_[0].hasTarget);
    EXPECT_EQ(Titles(groups_[0]), (std::vector<std::string>{"L1", "L2"}));
    EXPECT_EQ(groups_[0].items[0], (Kv::ResultItem{"L1", Target(1), true}));
    EXPECT_TRUE(groups_[0].items[1].marker);
    EXPECT_TRUE(groups_[1].items.empty());

    Index({{"L0|H"}, {"H|H"}}, 4);
    groups_.clear();
    EXPECT_EQ(index_->AddCategoryHits(hits_, groups_), 1);
    ASSERT_EQ(Titles(groups_), (std::vector<std::string>{"", "H"}));
    EXPECT_FALSE(groups_[0].hasTarget);
    EXPECT_EQ(Titles(groups_[0]), std::vector<std::string>{"L0"});
    EXPECT_TRUE(groups_[1].items.empty());
}

TEST_F(FreeTextIndexGroups, AHeadingWithOneBoxLeadsToTheMiddleOfItsBottomLine) {
    Index({{"A|A", 3, {10, 20, 40, 60}}}, 4);
    EXPECT_EQ(index_->AddCategoryHits(hits_, groups_), 1);
    ASSERT_EQ(groups_.size(), 1u);
    EXPECT_EQ(groups_[0].location, Kv::PageLocation(3, 25, 59));
    EXPECT_TRUE(groups_[0].location.GetRectangles().empty());

    // Two words matched: two boxes, and the target stays as the index gives it.
    OccurrenceFiles files;
    const std::size_t heading = files.AddListing("A B|A B");
    files.Add({"HIT", 1, heading, 3, {10, 20, 40, 60}});
    files.Add({"TWO", 2, heading, 3, {50, 20, 80, 60}});
    files.Write(dir_.path());
    Kv::IndexKVFreeText index(ListingsIndexRecord(dir_.path().string(), 8, 4));
    std::string query = "hit two";
    const auto hits = index.FindMatches(query, nullptr, nullptr);
    ASSERT_EQ(hits.size(), 1u);
    std::vector<Kv::ResultGroup> groups;
    EXPECT_EQ(index.AddCategoryHits(hits, groups), 1);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].location, index.GetHitTarget(hits[0]));
    EXPECT_EQ(groups[0].location.GetRectangles().size(), 2u);
}

// Business names and the two-level white pages group by name and list each detail once,
// both compared without regard to case.
TEST_F(FreeTextIndexGroups, BusinessNamesGroupTheirDistinctDetails) {
    Index({{"ACME|MAIN ST"}, {"ACME|Main St", 1}, {"Acme|ELM ST", 2}, {"BOLT|X", 3}}, 5);
    for (const bool whitePages : {false, true}) {
        groups_.clear();
        const std::int32_t count = whitePages ? index_->AddWhitePageHits(hits_, groups_, true)
                                              : index_->AddBusinessNameHits(hits_, groups_);
        EXPECT_EQ(count, 3);
        ASSERT_EQ(Titles(groups_), (std::vector<std::string>{"(2) - Acme", "(1) - BOLT"}));
        EXPECT_FALSE(groups_[0].hasTarget);
        // An item stands at the last listing of its run and is titled as that one writes it.
        EXPECT_EQ(groups_[0].items, (std::vector<Kv::ResultItem>{{"Main St", Target(1), false},
                                                                 {"ELM ST", Target(2), false}}));
        EXPECT_EQ(groups_[1].items, (std::vector<Kv::ResultItem>{{"X", Target(3), false}}));
    }
}

TEST_F(FreeTextIndexGroups, ListingsGroupByNameWithAnItemPerPage) {
    Index({{"SMITH|P", 4, {10, 20, 40, 60}},
           {"SMITH|P", 4, {10, 80, 40, 90}},
           {"SMITH|P", 4, {10, 100, 40, 110}},
           {"SMITH|P", 6},
           {"JONES|P", 6}},
          5);
    NumberedSection section(5);
    EXPECT_EQ(index_->AddListingHits(hits_, groups_, section, "Page"), 5);
    ASSERT_EQ(Titles(groups_), (std::vector<std::string>{"(4) - SMITH", "(1) - JONES"}));
    EXPECT_FALSE(groups_[0].hasTarget);
    EXPECT_EQ(Titles(groups_[0]), (std::vector<std::string>{"(3) - Page 5", "(1) - Page 7"}));
    // The first page's item leads to the first listing and highlights all three.
    const Kv::PageLocation& first = groups_[0].items[0].location;
    EXPECT_EQ(first.GetPageIndex(), 4);
    EXPECT_EQ(first.GetX(), Target(0).GetX());
    EXPECT_EQ(first.GetY(), Target(0).GetY());
    ASSERT_EQ(first.GetRectangles().size(), 3u);
    EXPECT_EQ(first.GetRectangles()[2], Target(2).GetRectangles()[0]);
    EXPECT_EQ(groups_[0].items[1].location, Target(3));
    EXPECT_EQ(Titles(groups_[1]), std::vector<std::string>{"(1) - Page 7"});
}

// In sections of type 4 the listings group by heading; a guide is listed by what follows the
// first dash of its name.
TEST_F(FreeTextIndexGroups, GuidesAndHeadingsKeyTheGroupsOfYellowPages) {
    Index({{"A|** Guide - RESTAURANTS", 1},
           {"B|** Guide - RESTAURANTS", 2},
           {"C|** GUIDE RESTAURANTS", 2},
           {"D|PIZZA", 2},
           {"E|PIZZA", 2}},
          4);
    NumberedSection section(4);
    EXPECT_EQ(index_->AddGuideHits(hits_, groups_, section, "Pg"), 5);
    EXPECT_EQ(Titles(groups_),
              (std::vector<std::string>{"(2) -  RESTAURANTS", "(1) - ** GUIDE RESTAURANTS",
                                        "(2) - PIZZA"}));
    EXPECT_EQ(Titles(groups_[0]), (std::vector<std::string>{"(1) - Pg 2", "(1) - Pg 3"}));
    EXPECT_EQ(Titles(groups_[2]), std::vector<std::string>{"(2) - Pg 3"});
    groups_.clear();
    EXPECT_EQ(index_->AddListingHits(hits_, groups_, section, "Page"), 5);
    EXPECT_EQ(Titles(groups_),
              (std::vector<std::string>{"(2) - ** Guide - RESTAURANTS",
                                        "(1) - ** GUIDE RESTAURANTS", "(2) - PIZZA"}));
}

// Ad and listing text: indexes whose occurrences carry record kinds group by heading with an
// item per name and kind, display ads marked; older indexes list pages.
TEST_F(FreeTextIndexGroups, TextHitsGroupByHeadingWhenTheIndexHasRecordKinds) {
    const std::vector<Listing> listings = {{"A|H1", 1, {10, 20, 40, 60}, 0},
                                           {"A|H1", 1, {10, 20, 40, 60}, 0},
                                           {"B|H1", 1, {10, 20, 40, 60}, 4},
                                           {"B|H1", 1, {10, 20, 40, 60}, 0},
                                           {"C|H2", 2, {10, 20, 40, 60}, 4}};
    NumberedSection section(4);
    Index(listings, 4, true);
    EXPECT_EQ(index_->AddTextHits(hits_, groups_, section, "Page"), 4);
    ASSERT_EQ(Titles(groups_), (std::vector<std::string>{"(3) - H1", "(1) - H2"}));
    EXPECT_EQ(groups_[0].items,
              (std::vector<Kv::ResultItem>{
                  {"A", Target(1), false}, {"B", Target(2), true}, {"B", Target(3), false}}));
    EXPECT_EQ(groups_[1].items, (std::vector<Kv::ResultItem>{{"C", Target(4), true}}));

    Index(listings, 4, false);
    groups_.clear();
    EXPECT_EQ(index_->AddTextHits(hits_, groups_, section, "Page"), 5);
    EXPECT_EQ(Titles(groups_), (std::vector<std::string>{"(4) - H1", "(1) - H2"}));
}

TEST_F(FreeTextIndexGroups, FlatWhitePagesCountRunsOfOneName) {
    Index({{"SMITH|1 ELM", 1}, {"SMITH|2 OAK", 2}, {"JONES|3 ASH", 3}, {"SMITH|4 FIR", 4}}, 5);
    EXPECT_EQ(index_->AddWhitePageHits(hits_, groups_, false), 4);
    ASSERT_EQ(Titles(groups_), (std::vector<std::string>{"SMITH (2)", "JONES", "SMITH"}));
    for (const Kv::ResultGroup& group : groups_) {
        EXPECT_TRUE(group.hasTarget);
        EXPECT_TRUE(group.items.empty());
    }
    EXPECT_EQ(groups_[0].location, Target(0));
    EXPECT_EQ(groups_[2].location, Target(3));
}

// Builders append to what the pane already holds, and a hit list of an older, longer query
// fails with the out-of-range error.
TEST_F(FreeTextIndexGroups, BuildersAppendAndRefuseTheHitsOfAnOlderQuery) {
    Index({{"A|A"}, {"B|B"}}, 4);
    groups_.push_back({"earlier", false, {}, {}});
    EXPECT_EQ(index_->AddCategoryHits(hits_, groups_), 2);
    EXPECT_EQ(Titles(groups_), (std::vector<std::string>{"earlier", "A", "B"}));
    const std::vector<Kv::IndexHit> older = hits_;
    std::string query = "nothing";
    ASSERT_TRUE(index_->FindMatches(query, nullptr, nullptr).empty());
    NumberedSection section(4);
    std::vector<Kv::ResultGroup> groups;
    EXPECT_THROW(index_->AddCategoryHits(older, groups), std::out_of_range);
    EXPECT_THROW(index_->AddListingHits(older, groups, section, "Page"), std::out_of_range);
    EXPECT_THROW(index_->AddWhitePageHits(older, groups, false), std::out_of_range);
    // The access bracket closed: a later search and its groups work.
    query = "hit";
    const auto hits = index_->FindMatches(query, nullptr, nullptr);
    EXPECT_EQ(index_->AddMultiListingHits(hits, groups), 2);
}

}  // namespace
