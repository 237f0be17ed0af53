/*
 * Gets the listings back from a PDF by running command-line tools and parsing their text.
 * ListingPages finds the page range, ReadListings crops the pages to one column at a time, and
 * ReadColumn joins printed lines until a phone number closes a listing. The two key functions then
 * turn printed names into index keys.
 */
#include "tests/indexes/PrintedListings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <sstream>

#include "tests/testing/PdfFixture.h"

namespace varolis::testing {

namespace {

// The listing pages' four columns: left edge and width in points, and the band they fill.
constexpr double kLeft = 30;
// The left edge is cut to whole points when used: column 3 starts at 30 + 3 * 140.5 = 451.5,
// passed as 451.
constexpr double kColumnStep = 140.5;
constexpr int kColumnWidth = 131;
constexpr int kBandTop = 42;
constexpr int kBandHeight = 720;

// pdftotext's UTF-8 as the indexes spell it: Latin-1, the printed apostrophe as '\''.
std::string Latin1(const std::string& utf8) {
    std::string text;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // The apostrophe takes three bytes: two are skipped here and the third by the loop's own
        // step.
        if (utf8.compare(i, 3, "\xE2\x80\x99") == 0) {
            text += '\'';
            i += 2;
        } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size()) {
            // The lead byte's low two bits go on top of the next byte's low six: C3 A9 gives C0 |
            // 29 = E9.
            text += static_cast<char>(((byte & 0x03) << 6) | (utf8[i + 1] & 0x3F));
            ++i;
        } else {
            text += utf8[i];
        }
    }
    return text;
}

void ReadColumn(const std::filesystem::path& pdf, std::int32_t firstPage, std::int32_t lastPage,
                int column, std::vector<PrintedListing>& listings) {
    const std::string text = RunTool(
        "pdftotext -raw -f " + std::to_string(firstPage) + " -l " + std::to_string(lastPage) +
        " -x " + std::to_string(static_cast<int>(kLeft + column * kColumnStep)) + " -y " +
        std::to_string(kBandTop) + " -W " + std::to_string(kColumnWidth) + " -H " +
        std::to_string(kBandHeight) + " " + ShellQuote(pdf.string()) + " -");
    // The name ends at the first blank before a number and a blank: "Smith John 12 Oak St .... 555
    // 214-0187" gives "Smith John", "12 Oak St" and the phone number.
    static const std::regex kListing(R"(^(.*?) (\d+ .*?) ?\.* ?(\d{3} \d{3}-\d{4})$)");
    static const std::regex kPhoneAtEnd(R"(\d{3} \d{3}-\d{4}$)");
    std::int32_t page = firstPage - 1;
    std::string pending;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // pdftotext ends a page with a form feed, which lands at the front of the next line read.
        // Text still pending is dropped there, so a listing never joins lines of two pages.
        while (!line.empty() && line.front() == '\f') {
            line.erase(0, 1);
            ++page;
            pending.clear();
        }
        if (line.empty()) continue;
        line = Latin1(line);
        pending += pending.empty() ? line : " " + line;
        std::smatch match;
        // No phone number at the end yet, so the listing goes on in the next line.
        if (!std::regex_search(pending, match, kPhoneAtEnd)) continue;
        if (std::regex_match(pending, match, kListing))
            listings.push_back({page, match[1].str(), match[2].str(), match[3].str()});
        else
            ADD_FAILURE() << "page " << page << ": unreadable listing " << pending;
        // Cleared after a failed match too, so one unreadable listing does not spoil the next. The
        // match points into pending, which is why its parts are copied out before this.
        pending.clear();
    }
}

}  // namespace

std::pair<std::int32_t, std::int32_t> ListingPages(const std::filesystem::path& pdf) {
    const std::int32_t pages = std::stoi(RunTool("qpdf --show-npages " + ShellQuote(pdf.string())));
    std::int32_t last = 2;
    // Looks one page ahead, so last stays on the page before the blue pages. Without such a page
    // the loop stops at the final page and the check below fails.
    while (last < pages && RunTool("pdftotext -f " + std::to_string(last + 1) + " -l " +
                                   std::to_string(last + 1) + " " + ShellQuote(pdf.string()) + " -")
                                   .find("BLUE PAGES") == std::string::npos)
        ++last;
    EXPECT_LT(last, pages) << "the blue pages follow the listings";
    return {2, last};
}

std::vector<PrintedListing> ReadListings(const std::filesystem::path& pdf, std::int32_t firstPage,
                                         std::int32_t lastPage) {
    std::vector<PrintedListing> listings;
    // The result runs column by column over the whole page range, not page by page.
    for (int column = 0; column < 4; ++column)
        ReadColumn(pdf, firstPage, lastPage, column, listings);
    return listings;
}

std::string ResidenceKey(const std::string& name) {
    const std::size_t blank = name.find(' ');
    // Splits at the first blank, so further given names stay together: "Smith John Paul" gives
    // "SMITH, JOHN PAUL".
    return BusinessKey(name.substr(0, blank) + ", " + name.substr(blank + 1));
}

std::string BusinessKey(const std::string& name) {
    // Latin-1 upper case: the letters from 0xE0 but the division sign are 0x20 above theirs.
    std::string key = name;
    for (char& c : key) {
        const auto byte = static_cast<unsigned char>(c);
        // 0xE9 becomes 0xC9. 0xFF is left to toupper because its capital is not in Latin-1.
        if (byte >= 0xE0 && byte != 0xF7 && byte != 0xFF)
            c = static_cast<char>(byte - 0x20);
        else
            c = static_cast<char>(std::toupper(byte));
    }
    return key;
}

}  // namespace varolis::testing
