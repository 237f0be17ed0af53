#pragma once
// The listings of the sample white pages as pdftotext reads them off the pages: what a person
// reads, for the tests that check the indexes against the pages.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace varolis::testing {

struct PrintedListing {
    std::int32_t page;   // from 0
    std::string name;    // the words before the house number, in Latin-1
    std::string street;  // the house number and street, before the leader dots
    std::string phone;   // as printed: "555 214-0187"
};

// The listing pages of the white pages at pdf: from the page after the title page up to the
// page before the first blue page, as page numbers from 1.
std::pair<std::int32_t, std::int32_t> ListingPages(const std::filesystem::path& pdf);

// The listings of the four columns of pages firstPage to lastPage (from 1): the lines up to
// one that ends in a phone number make a listing. A line that does not read as a listing
// fails the calling test.
std::vector<PrintedListing> ReadListings(const std::filesystem::path& pdf, std::int32_t firstPage,
                                         std::int32_t lastPage);

// A residence's printed name "Surname Given" keyed as the name index keys it:
// "SURNAME, GIVEN"; a business's name in upper case.
std::string ResidenceKey(const std::string& name);
std::string BusinessKey(const std::string& name);

}  // namespace varolis::testing
