// The sample white pages' indexes agree with what their pages print: every listing that
// pdftotext reads off a page is found on that page by its name in the keyword index, by its
// number in the phone index, and by its name on that page in the name index (a residence) or
// in the business-name index (a business).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/Section.h"
#include "indexes/IndexKVFreeText.h"
#include "support/core/FontEncoding.h"
#include "indexes/IndexKVMapFile.h"
#include "indexes/ListingAbbreviations.h"
#include "tests/indexes/FreeTextTesting.h"
#include "tests/indexes/PrintedListings.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::BusinessKey;
using varolis::testing::ListingPages;
using varolis::testing::ListingsIndexRecord;
using varolis::testing::PrintedListing;
using varolis::testing::ReadListings;
using varolis::testing::ResidenceKey;

const fs::path kWhitePages = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "WHP26";

std::vector<std::int32_t> PagesOf(Kv::Index& index, std::string query) {
    bool exact = false;
    std::vector<std::int32_t> pages;
    for (const Kv::IndexHit& hit : index.FindMatches(query, &exact, nullptr))
        pages.push_back(index.GetHitTarget(hit).GetPageIndex());
    return exact ? pages : std::vector<std::int32_t>{};
}

bool Holds(const std::vector<std::int32_t>& pages, std::int32_t page) {
    return std::find(pages.begin(), pages.end(), page) != pages.end();
}

// The pages of the listings that a name search finds under the searched name: a hit stands for
// its run (a cluster, or the first of a name's listings), so the records around each hit whose
// key is the hit's key are walked both ways and those that carry the searched name counted.
class NameLookup {
public:
    explicit NameLookup(Kv::IndexKVMapFile& index)
        : index_(index), records_(index.CountKeysWithPrefix("")) {}

    std::int32_t Records() const { return records_; }

    std::vector<std::int32_t> PagesOf(const std::string& name) {
        std::string key = name;
        v5r::FontEncoding encoding;
        encoding.SetMode(v5r::FontEncoding::kWinAnsi);
        Kv::Index::NormaliseKey(key, encoding);
        if (index_.GetSectionType() == 5) Kv::ListingAbbreviations().NormaliseName(key);
        std::vector<std::int32_t> pages;
        for (const Kv::IndexHit& hit : index_.Search(name, nullptr, nullptr)) {
            const std::string hitKey = KeyOf(hit.GetEntry());
            if (hitKey != key) continue;
            std::int32_t first = hit.GetEntry();
            while (first > 1 && KeyOf(first - 1) == key) --first;
            for (std::int32_t record = first; record <= records_ && KeyOf(record) == key; ++record)
                pages.push_back(index_.GetHitTarget(Kv::IndexHit(record)).GetPageIndex());
        }
        return pages;
    }

private:
    std::string KeyOf(std::int32_t record) {
        return index_.ReadListingRecord(record).normalisedKey;
    }

    Kv::IndexKVMapFile& index_;
    std::int32_t records_;
};

TEST(SampleWhitePagesText, EveryPrintedListingIsFoundOnItsPage) {
    const fs::path pdf = kWhitePages / "white" / "white.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << "the build makes the sample";
    const auto [firstPage, lastPage] = ListingPages(pdf);
    const std::vector<PrintedListing> listings = ReadListings(pdf, firstPage, lastPage);
    ASSERT_GT(listings.size(), 2000u) << "dense pages of listings";

    Kv::IndexKVFreeText keywords(ListingsIndexRecord((kWhitePages / "white").string(), 8));
    Kv::IndexKVFreeText phones(ListingsIndexRecord((kWhitePages / "white").string(), 9));
    Kv::Book book("Harbour City White Pages", kWhitePages.string(), false);
    NameLookup names(dynamic_cast<Kv::IndexKVMapFile&>(
        *dynamic_cast<Kv::Section&>(*book.GetSection(0)).GetIndex(0)));
    NameLookup businesses(dynamic_cast<Kv::IndexKVMapFile&>(
        *dynamic_cast<Kv::Section&>(*book.GetSection(1)).GetIndex(0)));
    ASSERT_GT(names.Records(), 1000);
    ASSERT_GT(businesses.Records(), 100);
    std::size_t residences = 0;
    for (const PrintedListing& listing : listings) {
        SCOPED_TRACE("page " + std::to_string(listing.page) + ": " + listing.name);
        EXPECT_TRUE(Holds(PagesOf(keywords, listing.name), listing.page));
        std::string digits = listing.phone;
        std::replace(digits.begin(), digits.end(), '-', ' ');
        EXPECT_TRUE(Holds(PagesOf(phones, digits), listing.page));
        // A residence: a surname and given names, keyed as "SURNAME, GIVEN".
        const bool residence = Holds(names.PagesOf(ResidenceKey(listing.name)), listing.page);
        residences += residence;
        EXPECT_TRUE(residence || Holds(businesses.PagesOf(BusinessKey(listing.name)), listing.page));
    }
    EXPECT_GT(residences, listings.size() * 3 / 4) << "most listings are residences";
}

}  // namespace
