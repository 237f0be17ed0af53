// The sample white pages' indexes agree with what their pages print: every listing that
// pdftotext reads off a page is found on that page by its name in the keyword index, by its
// number in the phone index, and a residence by its name in the name index.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/Section.h"
#include "indexes/IndexKVFreeText.h"
#include "indexes/IndexKVMapFile.h"
#include "tests/indexes/FreeTextTesting.h"
#include "tests/testing/PdfFixture.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ListingsIndexRecord;
using varolis::testing::RunTool;
using varolis::testing::ShellQuote;

const fs::path kWhitePages = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "WHP26";

// The listing pages' four columns: left edge and width in points, and the band they fill.
constexpr double kLeft = 30;
constexpr double kColumnStep = 140.5;
constexpr int kColumnWidth = 131;
constexpr int kBandTop = 42;
constexpr int kBandHeight = 720;

struct PrintedListing {
    std::int32_t page;  // from 0
    std::string name;   // the words before the house number
    std::string phone;  // as printed: "555 214-0187"
};

// pdftotext's UTF-8 as the indexes spell it: Latin-1, the printed apostrophe as '\''.
std::string Latin1(const std::string& utf8) {
    std::string text;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (utf8.compare(i, 3, "\xE2\x80\x99") == 0) {
            text += '\'';
            i += 2;
        } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size()) {
            text += static_cast<char>(((byte & 0x03) << 6) | (utf8[i + 1] & 0x3F));
            ++i;
        } else {
            text += utf8[i];
        }
    }
    return text;
}

// The listings of one column of every page from firstPage (from 1): the lines up to one that
// ends in a phone number make a listing; its name is the text before the first number.
void ReadColumn(const fs::path& pdf, std::int32_t firstPage, std::int32_t lastPage, int column,
                std::vector<PrintedListing>& listings) {
    const std::string text = RunTool(
        "pdftotext -raw -f " + std::to_string(firstPage) + " -l " + std::to_string(lastPage) +
        " -x " + std::to_string(static_cast<int>(kLeft + column * kColumnStep)) + " -y " +
        std::to_string(kBandTop) + " -W " + std::to_string(kColumnWidth) + " -H " +
        std::to_string(kBandHeight) + " " + ShellQuote(pdf.string()) + " -");
    static const std::regex kListing(R"(^(.*?) \d+ .*?\.* ?(\d{3} \d{3}-\d{4})$)");
    std::int32_t page = firstPage - 1;
    std::string pending;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && line.front() == '\f') {
            line.erase(0, 1);
            ++page;
            pending.clear();
        }
        if (line.empty()) continue;
        line = Latin1(line);
        pending += pending.empty() ? line : " " + line;
        std::smatch match;
        if (!std::regex_search(pending, match, std::regex(R"(\d{3} \d{3}-\d{4}$)"))) continue;
        if (std::regex_match(pending, match, kListing))
            listings.push_back({page, match[1].str(), match[2].str()});
        else
            ADD_FAILURE() << "page " << page << ": unreadable listing " << pending;
        pending.clear();
    }
}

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
    // The title page, then the listing pages up to the first blue page.
    const std::int32_t pages = std::stoi(RunTool("qpdf --show-npages " + ShellQuote(pdf.string())));
    std::int32_t lastListingPage = 2;
    while (lastListingPage < pages &&
           RunTool("pdftotext -f " + std::to_string(lastListingPage + 1) + " -l " +
                   std::to_string(lastListingPage + 1) + " " + ShellQuote(pdf.string()) + " -")
                   .find("BLUE PAGES") == std::string::npos)
        ++lastListingPage;
    ASSERT_LT(lastListingPage, pages) << "the blue pages follow the listings";

    std::vector<PrintedListing> listings;
    for (int column = 0; column < 4; ++column)
        ReadColumn(pdf, 2, lastListingPage, column, listings);
    ASSERT_GT(listings.size(), 2000u) << "dense pages of listings";

    Kv::IndexKVFreeText keywords(ListingsIndexRecord((kWhitePages / "white").string(), 8));
    Kv::IndexKVFreeText phones(ListingsIndexRecord((kWhitePages / "white").string(), 9));
    Kv::Book book("Harbour City White Pages", kWhitePages.string(), false);
    auto& residential = dynamic_cast<Kv::Section&>(*book.GetSection(0));
    auto& names = dynamic_cast<Kv::IndexKVMapFile&>(*residential.GetIndex(0));
    std::size_t residences = 0;
    for (const PrintedListing& listing : listings) {
        SCOPED_TRACE("page " + std::to_string(listing.page) + ": " + listing.name);
        EXPECT_TRUE(Holds(PagesOf(keywords, listing.name), listing.page));
        std::string digits = listing.phone;
        std::replace(digits.begin(), digits.end(), '-', ' ');
        EXPECT_TRUE(Holds(PagesOf(phones, digits), listing.page));
        // A residence: a surname and given names, keyed as "SURNAME, GIVEN".
        const std::size_t blank = listing.name.find(' ');
        std::string key = listing.name.substr(0, blank) + ", " + listing.name.substr(blank + 1);
        bool exact = false;
        if (!names.Search(key, &exact, nullptr).empty() && exact) ++residences;
    }
    EXPECT_GT(residences, listings.size() * 9 / 10) << "most listings are residences";
}

}  // namespace
