// The sample white pages' indexes agree with what their pages print: every listing that
// pdftotext reads off a page is found on that page by its name in the keyword index, by its
// number in the phone index, and a residence by its name in the name index.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/Section.h"
#include "indexes/IndexKVFreeText.h"
#include "indexes/IndexKVMapFile.h"
#include "tests/indexes/FreeTextTesting.h"
#include "tests/indexes/PrintedListings.h"

namespace {

namespace fs = std::filesystem;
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

TEST(SampleWhitePagesText, EveryPrintedListingIsFoundOnItsPage) {
    const fs::path pdf = kWhitePages / "white" / "white.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << "the build makes the sample";
    const auto [firstPage, lastPage] = ListingPages(pdf);
    const std::vector<PrintedListing> listings = ReadListings(pdf, firstPage, lastPage);
    ASSERT_GT(listings.size(), 2000u) << "dense pages of listings";

    Kv::IndexKVFreeText keywords(ListingsIndexRecord((kWhitePages / "white").string(), 8));
    Kv::IndexKVFreeText phones(ListingsIndexRecord((kWhitePages / "white").string(), 9));
    Kv::Book book("Harbour City White Pages", kWhitePages.string(), false);
    auto& names = dynamic_cast<Kv::IndexKVMapFile&>(
        *dynamic_cast<Kv::Section&>(*book.GetSection(0)).GetIndex(0));
    std::size_t residences = 0;
    for (const PrintedListing& listing : listings) {
        SCOPED_TRACE("page " + std::to_string(listing.page) + ": " + listing.name);
        EXPECT_TRUE(Holds(PagesOf(keywords, listing.name), listing.page));
        std::string digits = listing.phone;
        std::replace(digits.begin(), digits.end(), '-', ' ');
        EXPECT_TRUE(Holds(PagesOf(phones, digits), listing.page));
        // A residence: a surname and given names, keyed as "SURNAME, GIVEN".
        bool exact = false;
        if (!names.Search(ResidenceKey(listing.name), &exact, nullptr).empty() && exact)
            ++residences;
    }
    EXPECT_GT(residences, listings.size() * 9 / 10) << "most listings are residences";
}

}  // namespace
