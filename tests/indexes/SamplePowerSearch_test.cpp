// The sample white pages' power-search databases (tools/sample_power_search.py), made by the
// book reader from the book's "** Database **" schema line and its "** SectionDB **" record,
// against the listings that pdftotext reads off the white pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "indexes/Database.h"
#include "indexes/IndexKVMapIndex.h"
#include "indexes/IndexPowerSearch.h"
#include "tests/indexes/PrintedListings.h"

namespace {

namespace fs = std::filesystem;

using Criteria = std::vector<Kv::IndexPowerSearch::Criterion>;
using varolis::testing::BusinessKey;
using varolis::testing::ListingPages;
using varolis::testing::PrintedListing;
using varolis::testing::ReadListings;
using varolis::testing::ResidenceKey;

const fs::path kWhitePages = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "WHP26";

class SamplePowerSearch : public ::testing::TestWithParam<bool> {
protected:
    SamplePowerSearch() : book_("Harbour City White Pages", kWhitePages.string(), false) {}

    void SetUp() override {
        ASSERT_TRUE(fs::exists(kWhitePages / "power" / "reverse.sch"))
            << "the build makes the sample";
        const std::shared_ptr<Kv::BookImages> images = book_.GetImages();
        ASSERT_TRUE(images);
        ASSERT_EQ(images->databases.size(), 2u);
        const Kv::BookImages::Database& record = images->databases[GetParam() ? 1 : 0];
        EXPECT_EQ(record.name, GetParam() ? "Residents" : "Reverse");
        database_ = dynamic_cast<Kv::Database*>(record.database.get());
        ASSERT_TRUE(database_) << "the book reader makes the database";
        table_ = database_->GetTable(0);
        index_ = dynamic_cast<Kv::IndexPowerSearch*>(table_->FindIndex(7));
        ASSERT_NE(index_, nullptr);
        ASSERT_GT(printed_.size(), 100u) << "full pages of listings";
    }

    std::vector<std::vector<std::string>> Records(const Criteria& indexed,
                                                  const Criteria& plain = {}) {
        std::vector<std::vector<std::string>> records;
        index_->OpenTable();
        for (const Kv::IndexHit& hit : index_->SearchByCriteria(indexed, nullptr, nullptr, plain))
            records.push_back(index_->GetRecordFields(hit));
        index_->CloseTable();
        return records;
    }

    // The records of the flat file: its lines.
    static std::size_t RecordCount() {
        std::ifstream flat(kWhitePages / "power" / "listings.txt", std::ios::binary);
        std::size_t lines = 0;
        for (std::string line; std::getline(flat, line);) ++lines;
        return lines;
    }

    // The listings of the first and the last listing page, as pdftotext reads them.
    static void SetUpTestSuite() {
        const fs::path pdf = kWhitePages / "white" / "white.pdf";
        if (!fs::exists(pdf)) return;
        const auto [firstPage, lastPage] = ListingPages(pdf);
        printed_ = ReadListings(pdf, firstPage, firstPage);
        for (PrintedListing& listing : ReadListings(pdf, lastPage, lastPage))
            printed_.push_back(std::move(listing));
    }

    static std::vector<PrintedListing> printed_;

    Kv::Book book_;
    Kv::Database* database_ = nullptr;
    Kv::DBTable* table_ = nullptr;
    Kv::IndexPowerSearch* index_ = nullptr;
};

std::vector<PrintedListing> SamplePowerSearch::printed_;

TEST_P(SamplePowerSearch, EveryFileOfTheDatabaseValidates) {
    std::vector<std::string> messages;
    EXPECT_TRUE(database_->Validate(messages)) << "a section database has no schema to miss";
    EXPECT_TRUE(table_->Validate(messages));
    EXPECT_TRUE(index_->Validate(messages));
    for (const Kv::DBTable::Field& field : table_->GetFields()) {
        for (Kv::IndexKVMapIndex* index : {field.first.get(), field.second.get()}) {
            if (index) EXPECT_TRUE(index->Validate(messages));
        }
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_EQ(table_->GetFields().size(), 4u);
    EXPECT_EQ(table_->FindFieldPosition(5), 2);
}

TEST_P(SamplePowerSearch, BrowsingTheNameIndexListsEveryRecordInOrder) {
    Kv::IndexKVMapIndex& names = *table_->GetFields()[0].first;
    std::vector<std::string> keys;
    for (Kv::IndexHit hit = names.FirstEntry(); !names.IsAtEnd(); hit = names.NextEntry())
        keys.push_back(names.GetHitText(hit));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(keys.size(), RecordCount()) << "every listing of the pages has a name";
    for (const PrintedListing& listing : printed_) {
        EXPECT_TRUE(std::binary_search(keys.begin(), keys.end(), ResidenceKey(listing.name)) ||
                    std::binary_search(keys.begin(), keys.end(), BusinessKey(listing.name)))
            << listing.name;
    }
}

// A listing read off the page is found by the first word of its name, its street and its
// phone number as printed, and its record holds what the page shows.
TEST_P(SamplePowerSearch, AListingReadOffItsPageIsFoundByNameStreetAndPhone) {
    for (const PrintedListing& listing : printed_) {
        SCOPED_TRACE("page " + std::to_string(listing.page) + ": " + listing.name);
        const std::string firstWord = listing.name.substr(0, listing.name.find(' '));
        const std::vector<std::vector<std::string>> records =
            Records({{0, firstWord}, {1, listing.street}, {3, listing.phone}});
        ASSERT_EQ(records.size(), 1u);
        const std::vector<std::string>& fields = records[0];
        ASSERT_GE(fields.size(), 4u);
        EXPECT_TRUE(fields[0] == ResidenceKey(listing.name) ||
                    fields[0] == BusinessKey(listing.name))
            << fields[0];
        EXPECT_EQ(fields[1], BusinessKey(listing.street));
        EXPECT_EQ(fields[3], listing.phone);
    }
}

TEST_P(SamplePowerSearch, EveryCriterionNarrowsTheListings) {
    const PrintedListing& first = printed_.front();
    const PrintedListing& other = printed_.back();
    const std::string firstWord = first.name.substr(0, first.name.find(' '));
    const std::size_t byName = Records({{0, firstWord}}).size();
    const std::size_t byNameAndStreet = Records({{0, firstWord}, {1, first.street}}).size();
    EXPECT_GT(byName, byNameAndStreet) << "a name is printed more than once";
    EXPECT_EQ(byNameAndStreet, 1u);
    EXPECT_EQ(Records({{0, firstWord}, {1, first.street}}, {{5, "HARBOUR"}}).size(), 1u);
    EXPECT_TRUE(Records({{0, firstWord}, {1, first.street}}, {{5, "NOWHERE"}}).empty());
    EXPECT_TRUE(Records({{0, firstWord}, {1, first.street}, {3, other.phone}}).empty());
    EXPECT_TRUE(Records({{0, "ZZZ"}}).empty());
}

TEST_P(SamplePowerSearch, AHitReadsItsWholeRecord) {
    const PrintedListing& first = printed_.front();
    index_->OpenTable();
    const std::vector<Kv::IndexHit> hits = index_->SearchByCriteria(
        {{0, first.name.substr(0, first.name.find(' '))}, {3, first.phone}}, nullptr, nullptr, {});
    ASSERT_EQ(hits.size(), 1u);
    // The first listing page is the book's own city's.
    const std::string rest =
        "|" + BusinessKey(first.street) + "|HARBOUR CITY|" + first.phone + "\r\n";
    const std::string text = index_->GetRecordText(hits[0]);
    EXPECT_TRUE(text == ResidenceKey(first.name) + rest || text == BusinessKey(first.name) + rest)
        << text;
    index_->CloseTable();
}

INSTANTIATE_TEST_SUITE_P(SchemaOrSectionRecord, SamplePowerSearch, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SectionDB" : "Schema"; });

}  // namespace
