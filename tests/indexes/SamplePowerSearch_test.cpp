// The sample white pages' reverse-search databases (tools/sample_power_search.py), made by the
// book reader from the book's "** Database **" schema line (residences) and its
// "** SectionDB **" record (businesses), searched as the reverse-search form searches them,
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
#include "indexes/ListingAbbreviations.h"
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

// The fields of a reverse-search record, by number.
enum Field {
    kLast = 0,
    kFirst = 1,
    kArea = 2,
    kExchange = 3,
    kLine = 4,
    kHouse = 5,
    kStreet = 7,
    kCity = 9
};

// The street of a printed listing without its house number, as the reverse-search form sends
// it: through the street normaliser ("ANCHOR RD" becomes "ANCHOR ROAD").
std::string FormStreet(const PrintedListing& listing) {
    std::string street = BusinessKey(listing.street.substr(listing.street.find(' ') + 1));
    Kv::ListingAbbreviations().NormaliseStreet(street);
    return street;
}

// A printed listing's criteria as the reverse-search form gives them: the first word of the
// name, the normalised street and the three groups of the phone number.
Criteria FormCriteria(const PrintedListing& listing) {
    const std::string& phone = listing.phone;
    return {{kLast, BusinessKey(listing.name.substr(0, listing.name.find(' ')))},
            {kStreet, FormStreet(listing)},
            {kArea, phone.substr(0, 3)},
            {kExchange, phone.substr(4, 3)},
            {kLine, phone.substr(8, 4)}};
}

// The power-search index of the book's first (residences, from its schema file) or second
// database (businesses, from its "** SectionDB **" record); null after a failure.
Kv::IndexPowerSearch* OpenTable(Kv::Book& book, std::size_t which, Kv::DBTable** table) {
    const std::shared_ptr<Kv::BookImages> images = book.GetImages();
    if (!images || images->databases.size() != 2u) {
        ADD_FAILURE() << "the book has two databases";
        return nullptr;
    }
    const Kv::BookImages::Database& record = images->databases[which];
    EXPECT_EQ(record.name, which == 0 ? "Reverse" : "Businesses");
    auto* database = dynamic_cast<Kv::Database*>(record.database.get());
    if (!database) {
        ADD_FAILURE() << "the book reader makes the database " << record.name;
        return nullptr;
    }
    *table = database->GetTable(0);
    return dynamic_cast<Kv::IndexPowerSearch*>((*table)->FindIndex(Kv::IndexPowerSearch::kRoleId));
}

// The records the criteria (by field number, as the form gives them) find.
std::vector<std::vector<std::string>> Records(Kv::IndexPowerSearch& index,
                                              const Criteria& byNumber) {
    std::vector<std::vector<std::string>> records;
    index.OpenTable();
    for (const Kv::IndexHit& hit : index.FindByCriteria(byNumber, nullptr, nullptr))
        records.push_back(index.GetRecordFields(hit));
    index.CloseTable();
    return records;
}

// The listings of the first and the last listing page, as pdftotext reads them.
const std::vector<PrintedListing>& Printed() {
    static const std::vector<PrintedListing> printed = [] {
        const fs::path pdf = kWhitePages / "white" / "white.pdf";
        std::vector<PrintedListing> listings;
        if (!fs::exists(pdf)) return listings;
        const auto [firstPage, lastPage] = ListingPages(pdf);
        listings = ReadListings(pdf, firstPage, firstPage);
        for (PrintedListing& listing : ReadListings(pdf, lastPage, lastPage))
            listings.push_back(std::move(listing));
        return listings;
    }();
    return printed;
}

class SamplePowerSearch : public ::testing::TestWithParam<bool> {
protected:
    SamplePowerSearch() : book_("Harbour City White Pages", kWhitePages.string(), false) {}

    void SetUp() override {
        ASSERT_TRUE(fs::exists(kWhitePages / "power" / "reverse.sch"))
            << "the build makes the sample";
        index_ = OpenTable(book_, GetParam() ? 1 : 0, &table_);
        ASSERT_NE(index_, nullptr);
        ASSERT_GT(Printed().size(), 100u) << "full pages of listings";
    }

    std::vector<std::vector<std::string>> Find(const Criteria& byNumber) {
        return Records(*index_, byNumber);
    }

    // The records of the flat file: its lines.
    std::size_t RecordCount() const {
        std::ifstream flat(table_->GetFileName(), std::ios::binary);
        std::size_t lines = 0;
        for (std::string line; std::getline(flat, line);) ++lines;
        return lines;
    }

    Kv::Book book_;
    Kv::DBTable* table_ = nullptr;
    Kv::IndexPowerSearch* index_ = nullptr;
};

TEST_P(SamplePowerSearch, EveryFileOfTheDatabaseValidates) {
    std::vector<std::string> messages;
    EXPECT_TRUE(table_->Validate(messages));
    EXPECT_TRUE(index_->Validate(messages));
    for (const Kv::DBTable::Field& field : table_->GetFields()) {
        for (Kv::IndexKVMapIndex* index : {field.first.get(), field.second.get()}) {
            if (index) EXPECT_TRUE(index->Validate(messages));
        }
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_EQ(table_->GetFields().size(), 12u);
    EXPECT_EQ(table_->FindFieldPosition(kCity), kCity);
}

TEST_P(SamplePowerSearch, BrowsingTheNameIndexListsEveryRecordInOrder) {
    Kv::IndexKVMapIndex& names = *table_->GetFields()[kLast].first;
    std::vector<std::string> keys;
    for (Kv::IndexHit hit = names.FirstEntry(); !names.IsAtEnd(); hit = names.NextEntry())
        keys.push_back(names.GetHitText(hit));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(keys.size(), RecordCount()) << "every listing of the pages has a name";
}

// The form's criteria of one listing of the table narrow it: name and street find it alone,
// with its whole number too; a place it is not in or another number finds nothing.
TEST_P(SamplePowerSearch, EveryCriterionNarrowsTheListings) {
    // A listing of this table that its name and street alone find as well as all of it.
    const auto mine =
        std::find_if(Printed().begin(), Printed().end(), [&](const PrintedListing& l) {
            const Criteria all = FormCriteria(l);
            return Find(all).size() == 1u && Find({all[0], all[1]}).size() == 1u;
        });
    ASSERT_NE(mine, Printed().end()) << "a listing of the pages is in this table";
    const Criteria all = FormCriteria(*mine);
    EXPECT_GT(Find({all[0]}).size(), 0u);
    const std::vector<std::vector<std::string>> byNameAndStreet = Find({all[0], all[1]});
    ASSERT_EQ(byNameAndStreet.size(), 1u);
    const std::string city = byNameAndStreet[0][kCity];
    EXPECT_EQ(Find({all[0], all[1], {kCity, city}}).size(), 1u);
    EXPECT_TRUE(Find({all[0], all[1], {kCity, "NOWHERE"}}).empty());
    EXPECT_TRUE(Find({all[0], {kExchange, "000"}, {kLine, "0000"}}).empty());
    EXPECT_TRUE(Find({{kLast, "ZZZ"}}).empty());
}

INSTANTIATE_TEST_SUITE_P(SchemaOrSectionRecord, SamplePowerSearch, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SectionDB" : "Schema"; });

// Every listing read off the pages is in one of the two tables, found by what the form takes,
// and its record holds the name, address and number the page shows.
TEST(SampleReverseDatabases, EveryListingReadOffThePagesIsInOneTableWithWhatThePageShows) {
    Kv::Book book("Harbour City White Pages", kWhitePages.string(), false);
    Kv::DBTable* table = nullptr;
    Kv::IndexPowerSearch* residences = OpenTable(book, 0, &table);
    Kv::IndexPowerSearch* businesses = OpenTable(book, 1, &table);
    ASSERT_NE(residences, nullptr);
    ASSERT_NE(businesses, nullptr);
    ASSERT_GT(Printed().size(), 100u) << "full pages of listings";
    for (const PrintedListing& listing : Printed()) {
        SCOPED_TRACE("page " + std::to_string(listing.page) + ": " + listing.name);
        std::vector<std::vector<std::string>> records = Records(*residences, FormCriteria(listing));
        const bool residence = !records.empty();
        for (std::vector<std::string>& record : Records(*businesses, FormCriteria(listing)))
            records.push_back(std::move(record));
        ASSERT_EQ(records.size(), 1u);
        const std::vector<std::string>& fields = records[0];
        ASSERT_GE(fields.size(), 12u);
        if (residence) {
            EXPECT_EQ(fields[kLast] + ", " + fields[kFirst], ResidenceKey(listing.name));
        } else {
            EXPECT_EQ(fields[kLast], BusinessKey(listing.name));
            EXPECT_EQ(fields[kFirst], "");
        }
        EXPECT_EQ(fields[kHouse], listing.street.substr(0, listing.street.find(' ')));
        EXPECT_EQ(fields[kStreet], FormStreet(listing));
        EXPECT_EQ(fields[kArea] + " " + fields[kExchange] + "-" + fields[kLine], listing.phone);
    }
}

}  // namespace
