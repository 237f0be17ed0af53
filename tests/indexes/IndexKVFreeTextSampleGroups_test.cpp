// The result trees of the sample white pages' keyword and phone indexes, read through the book
// file, with the page labels of the section's own document.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/Section.h"
#include "indexes/IndexKVFreeText.h"
#include "tests/indexes/FreeTextTesting.h"
#include "tests/indexes/ListingsReference.h"
#include "tests/indexes/NumberedSection.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ListingsIndexRecord;
using varolis::testing::ListingsReference;
using varolis::testing::NginxServer;
using varolis::testing::NumberedSection;
using varolis::testing::ScratchDir;

const fs::path kWhite = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "WHP26";

std::size_t CountIn(const std::string& title) {
    return std::stoul(title.substr(1, title.find(')') - 1));
}

class FreeTextSampleGroups : public ::testing::Test {
protected:
    FreeTextSampleGroups()
        : book_("Harbour City White Pages", kWhite.string(), false),
          reference_(kWhite / "white" / "listings.dat") {}

    void SetUp() override {
        ASSERT_TRUE(fs::exists(kWhite / "white" / "keywords.map")) << "the build makes the sample";
        ASSERT_EQ(book_.GetSectionCount(), 7u);
    }
    Kv::Section& Residence() { return dynamic_cast<Kv::Section&>(*book_.GetSection(2)); }
    Kv::IndexKVFreeText& Keywords() { return *Kv::IndexKVFreeText::OfSection(Residence()); }
    Kv::IndexKVFreeText& Phones() {
        return dynamic_cast<Kv::IndexKVFreeText&>(*Residence().FindIndexByRole(9));
    }

    // The white pages hold thousands of listings: the searches compare whole with the scan.
    varolis::testing::ScopedHitLimit hitLimit_{1000000};
    Kv::Book book_;
    ListingsReference reference_;
};

// The keyword pane of a section that is not of type 4 runs the listings block: a group per
// name with an item per page, titled with the labels of the section's PDF ("1", "B-1", ...).
TEST_F(FreeTextSampleGroups, TheListingsBlockTitlesPagesWithTheDocumentsLabels) {
    std::string query = "harbour";
    bool exact = false;
    const auto hits = Keywords().FindByKind(query, &exact, nullptr, 6, "us");
    ASSERT_TRUE(exact);
    ASSERT_GT(hits.size(), 20u);
    std::vector<Kv::ResultGroup> groups;
    EXPECT_EQ(Keywords().AddListingHits(hits, groups, Residence(), "Page"),
              static_cast<std::int32_t>(hits.size()));
    const auto document = Residence().GetDocument(false);
    ASSERT_NE(document, nullptr);
    ASSERT_GT(document->GetPageCount(), 2);
    std::size_t counted = 0;
    std::set<std::string> labels;
    for (const Kv::ResultGroup& group : groups) {
        EXPECT_FALSE(group.hasTarget);
        std::size_t inItems = 0;
        for (const Kv::ResultItem& item : group.items) {
            inItems += CountIn(item.title);
            labels.insert(item.title.substr(item.title.find("Page ") + 5));
            EXPECT_EQ(item.location.GetRectangles().size(), CountIn(item.title)) << item.title;
        }
        EXPECT_EQ(CountIn(group.title), inItems) << group.title;
        counted += inItems;
    }
    EXPECT_EQ(counted, hits.size());
    // The items name the labels of the pages the hits are on.
    std::set<std::string> printed;
    for (const Kv::IndexHit& hit : hits) {
        std::string label;
        document->GetPageLabel(Keywords().GetHitTarget(hit).GetPageIndex(), label);
        printed.insert(label);
    }
    EXPECT_GT(printed.size(), 2u);
    EXPECT_EQ(labels, printed);
}

// The phone pane's numbers group by area code with an item per exchange.
TEST_F(FreeTextSampleGroups, PhoneNumbersGroupByAreaCodeAndExchange) {
    std::string query = "555";
    const auto hits = Phones().FindMatches(query, nullptr, nullptr);
    const auto expected = reference_.Phone({"555"});
    ASSERT_EQ(hits.size(), expected.size());
    std::set<std::string> exchanges;
    for (const std::string& record : expected) exchanges.insert(record.substr(4, 3));
    std::vector<Kv::ResultGroup> groups;
    // The index lists the numbers in order: one run per exchange.
    EXPECT_EQ(Phones().AddWhitePageHits(hits, groups, true),
              static_cast<std::int32_t>(exchanges.size()));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].title, "(" + std::to_string(exchanges.size()) + ") - 555");
    std::set<std::string> titles;
    for (const Kv::ResultItem& item : groups[0].items) titles.insert(item.title);
    EXPECT_EQ(titles, exchanges);
}

// The white-pages pane's names: one group per run of a name, leading to its first listing.
TEST_F(FreeTextSampleGroups, WhitePageNamesCountTheirRuns) {
    const auto& listing = reference_.Listings().at(2);  // a private listing: "Surname Given"
    ASSERT_EQ(listing.fields[0], listing.fields[1]);
    std::string query = listing.fields[0].substr(0, listing.fields[0].find(' '));
    bool exact = false;
    const auto hits = Keywords().FindByKind(query, &exact, nullptr, 12, "us");
    ASSERT_FALSE(hits.empty());
    std::vector<Kv::ResultGroup> groups;
    EXPECT_EQ(Keywords().AddWhitePageHits(hits, groups, false),
              static_cast<std::int32_t>(hits.size()));
    std::size_t runs = 0;
    std::string previous;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const std::string name = Keywords().GetRecordFields(hits[i]).at(0);
        if (i > 0 && name == previous) continue;
        ASSERT_LT(runs, groups.size());
        EXPECT_THAT(groups[runs].title, ::testing::StartsWith(name));
        EXPECT_EQ(groups[runs].location, Keywords().GetHitTarget(hits[i]));
        ++runs;
        previous = name;
    }
    EXPECT_EQ(groups.size(), runs);
}

// Served by nginx, the records of a whole hit list come in one request of many ranges, for
// every builder.
TEST_F(FreeTextSampleGroups, ABuilderReadsAnOnlineListingsFileInOneRequest) {
    NginxServer server;
    for (const char* name : {"keywords.map", "listings.dat"})
        server.Put(name, ScratchDir::Read(kWhite / "white" / name));
    Kv::IndexKVFreeText index(ListingsIndexRecord(server.Url(""), 8));
    NumberedSection section(5);
    using Builder = std::function<std::int32_t(const std::vector<Kv::IndexHit>&,
                                               std::vector<Kv::ResultGroup>&)>;
    const std::vector<Builder> builders = {
        [&](const auto& hits, auto& groups) { return index.AddCategoryHits(hits, groups); },
        [&](const auto& hits, auto& groups) { return index.AddBusinessNameHits(hits, groups); },
        [&](const auto& hits, auto& groups) {
            return index.AddListingHits(hits, groups, section, "Page");
        },
        [&](const auto& hits, auto& groups) {
            return index.AddTextHits(hits, groups, section, "Page");
        },
        [&](const auto& hits, auto& groups) { return index.AddWhitePageHits(hits, groups, false); },
    };
    for (std::size_t b = 0; b < builders.size(); ++b) {
        // A street word of a hundred or so listings, a hit list of one request.
        std::string query = "way";
        const auto hits = index.FindMatches(query, nullptr, nullptr);
        ASSERT_GT(hits.size(), 100u);
        // The listings file open already, as after the pane's first search.
        index.GetRecordText(hits[0]);
        server.ClearRequests();
        std::vector<Kv::ResultGroup> groups;
        builders[b](hits, groups);
        EXPECT_FALSE(groups.empty());
        std::size_t gets = 0;
        for (const auto& request : server.Requests())
            gets += request.target == "/listings.dat" && request.method == "GET";
        EXPECT_EQ(gets, 1u) << "builder " << b;
    }
}

}  // namespace
