// The sample catalogue's article indexes (the yellow pages' heading threads, from the book
// file's section and index records) and its government list (tools/sample_government.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "book/Book.h"
#include "book/sections/Section.h"
#include "book/sections/kvf/SectionKVF.h"
#include "book/sections/SectionPDF.h"
#include "indexes/IndexAdobeArticle.h"
#include "indexes/IndexKVXGov.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

// Runs the sample catalogue's article indexes and government list through their public calls and
// compares the results with the text files the sample is built from, or with fixed tables.
// SourceHeadings and SourceOffices read those files afresh, so expected values do not pass through
// the code under test. Each test opens its own book or index and shares only this path. A search
// goes from query text to hits, and a hit is then handed back to the same index for its text and
// its target page. Page indexes count from zero, while the source list and the pages themselves
// carry printed numbers.
const fs::path kSample = fs::path(VAROLIS_SAMPLE_DIR) / "books";

// The headings of the sample's source list, in the order the article index keeps them.
std::set<std::string> SourceHeadings() {
    std::ifstream in(varolis::testing::SourceDir() / "tools" / "sample" / "headings.txt");
    std::set<std::string> headings;
    for (std::string line; std::getline(in, line);) {
        // Blank lines and lines starting with '#' are not headings. The set sorts by byte value
        // and folds repeats, which is the form the index listing is compared in.
        if (!line.empty() && line[0] != '#') headings.insert(line);
    }
    return headings;
}

TEST(SampleHeadings, BothYellowSectionsSearchTheirHeadingThreads) {
    ASSERT_TRUE(fs::exists(kSample / "yel26" / "yel26.kvb")) << "the build makes the sample";
    Kv::Book book("Harbour City Yellow Pages", (kSample / "yel26").string(), false);
    const std::set<std::string> headings = SourceHeadings();
    // A source file that cannot be opened gives an empty set, so the count is checked before
    // anything is compared with it.
    ASSERT_EQ(headings.size(), 60u);
    for (std::size_t s = 0; s < 2; ++s) {
        // The cast to a reference throws when the section is of another kind, which fails the test
        // at once. The pointer cast for the index gives null instead and needs its own assertion.
        auto& section = dynamic_cast<Kv::Section&>(*book.GetSection(s));
        ASSERT_GE(section.GetIndexCount(), 1u);
        auto* index = dynamic_cast<Kv::IndexAdobeArticle*>(section.GetIndex(0));
        ASSERT_TRUE(index) << "section " << s << " makes an article index";
        std::vector<std::string> listed;
        // The end is tested after each step and before the hit is read, so the value returned by
        // the step that runs off the end is never used.
        for (Kv::IndexHit hit = index->FirstEntry(); !index->IsAtEnd(); hit = index->NextEntry())
            listed.push_back(index->GetHitText(hit));
        // Equal neighbours still count as sorted, and the set below folds them, so a heading
        // listed more than once passes both checks.
        EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), headings);

        std::string query = "plumb";
        bool exact = false;
        // The typed text is only the start of "Plumbers", yet the match counts as exact: the flag
        // does not demand the whole heading.
        const std::vector<Kv::IndexHit> hits = index->FindMatches(query, &exact, nullptr);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_TRUE(exact);
        EXPECT_EQ(index->GetHitText(hits[0]), "Plumbers");
        EXPECT_GT(index->GetHitTarget(hits[0]).GetPageIndex(), 0) << "after the title page";
    }
}

// The quick reference's smart bookmarks each name the role of one of its article indexes, whose
// search for the bookmark's text lands on the heading's first page.
TEST(SampleHeadings, TheSmartBookmarksFindTheirHeadings) {
    Kv::Book book("Harbour City Yellow Pages", (kSample / "yel26").string(), false);
    // Stops the test before the fourth section is fetched by its zero-based number 3.
    ASSERT_EQ(book.GetSectionCount(), 4u) << "the build makes the sample";
    auto& section = dynamic_cast<Kv::Section&>(*book.GetSection(3));
    const struct {
        const char* label;
        std::int32_t role;
        const char* text;
        const char* index;
        std::int32_t page;
    } bookmarks[] = {{"Plumbers", 2, "plumb", "Headings", 14}, {"Bakers", 5, "bakers", "Trades", 3}};
    // The loop below indexes both lists with one counter, so the sizes must agree first. The order
    // of the bookmarks matters too.
    ASSERT_EQ(section.GetSmartBookmarks().size(), std::size(bookmarks));
    for (std::size_t i = 0; i < std::size(bookmarks); ++i) {
        const Kv::Section::SmartBookmark& bookmark = section.GetSmartBookmarks()[i];
        EXPECT_EQ(bookmark.label, bookmarks[i].label);
        EXPECT_EQ(bookmark.number, bookmarks[i].role);
        EXPECT_EQ(bookmark.text, bookmarks[i].text);
        Kv::Index* index = section.FindIndexByRole(bookmark.number);
        // Null here means either that no index has the role or that it is an index of another
        // kind.
        ASSERT_TRUE(dynamic_cast<Kv::IndexAdobeArticle*>(index)) << bookmark.label;
        // Compares pointers: both lookups must lead to the same index object, not merely to one
        // like it.
        EXPECT_EQ(section.FindIndex(bookmark.number, "ENU"), index) << bookmark.label;
        EXPECT_EQ(index->GetName(), bookmarks[i].index);
        std::string query = bookmark.text;
        const std::vector<Kv::IndexHit> hits = index->FindMatches(query, nullptr, nullptr);
        ASSERT_EQ(hits.size(), 1u) << bookmark.label;
        EXPECT_EQ(index->GetHitText(hits[0]), bookmark.label);
        EXPECT_EQ(index->GetHitTarget(hits[0]).GetPageIndex(), bookmarks[i].page) << bookmark.label;
    }
}

// The export of the yellow pages' headings: a line per heading thread, with the heading's word
// (the first line of its column) measured on the page.
TEST(SampleHeadings, TheExportMeasuresEveryHeadingsWord) {
    ASSERT_TRUE(fs::exists(kSample / "yel26" / "yel26.kvb")) << "the build makes the sample";
    Kv::Book book("Harbour City Yellow Pages", (kSample / "yel26").string(), false);
    auto& section = dynamic_cast<Kv::Section&>(*book.GetSection(0));
    auto& index = dynamic_cast<Kv::IndexAdobeArticle&>(*section.GetIndex(0));
    varolis::testing::ScratchDir dir;
    // The closing slash is needed because the file name is appended below as plain text.
    const std::string folder = dir.path().string() + "/";
    index.ExportToText(folder, "Harbour City", "2026", "yel", 1000, section, true, nullptr);
    // The name joins the prefix given to the export, "index" and the role number, so role 2 would
    // give "yelindex2.out".
    std::ifstream in(folder + "yelindex" + std::to_string(index.GetRoleId()) + ".out");
    std::size_t lines = 0;
    // A file that cannot be opened leaves the count at zero, which the comparison after the loop
    // then catches unless the index is empty.
    for (std::string line; std::getline(in, line); ++lines) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        // Splitting this way keeps empty fields in the middle but drops one after a final bar:
        // "a||b" gives three fields, "a|b|" gives two.
        for (std::string field; std::getline(split, field, '|');) fields.push_back(field);
        ASSERT_EQ(fields.size(), 10u) << line;
        EXPECT_EQ(fields[0], "Harbour City");
        EXPECT_GT(std::stod(fields[8]), 0) << "a word at the heading's bead: " << line;
        EXPECT_GT(std::stod(fields[9]), 0) << line;
    }
    // Counts entries rather than distinct headings, so a repeated heading needs a line for each
    // entry.
    EXPECT_EQ(lines, index.GetEntries().size());
}

TEST(SampleGovernment, TheListAnswersKnownQueries) {
    const fs::path list = kSample / "WHP26" / "gov" / "government.lst";
    ASSERT_TRUE(fs::exists(list)) << "the build makes the sample";
    Kv::IndexKVXGov index("Government", 3, 3, list.string());
    // First page 40 and three pages make the range 40 to 42, which maps to page indexes 0 to 2.
    EXPECT_EQ(index.GetFirstPage(), 40);
    EXPECT_EQ(index.GetPageCount(), 3);
    const struct {
        std::string query;
        std::vector<std::string> texts;
        bool exact;
    } cases[] = {
        {"dept", {"DEPT OF HEALTH", "DEPT OF WORKS"}, true},
        {"POLICE STATION", {"POLICE DEPARTMENT"}, false},
        {"HARBOUR", {"HARBOUR MASTER"}, true},
    };
    for (const auto& c : cases) {
        std::string query = c.query;
        // Starts as the opposite of the expected answer, so the check passes only if the search
        // really writes the flag. For "dept" it starts false and must become true.
        bool exact = !c.exact;
        std::vector<std::string> texts;
        for (const Kv::IndexHit& hit : index.FindMatches(query, &exact, nullptr))
            texts.push_back(index.GetHitText(hit));
        EXPECT_EQ(texts, c.texts) << c.query;
        EXPECT_EQ(exact, c.exact) << c.query;
    }
    std::string query = "HARBOUR MASTER";
    const std::vector<Kv::IndexHit> hits = index.FindMatches(query, nullptr, nullptr);
    ASSERT_EQ(hits.size(), 1u);
    const Kv::PageLocation target = index.GetHitTarget(hits[0]);
    // Index 1 is the list's second page, printed number 41.
    EXPECT_EQ(target.GetPageIndex(), 1);
    EXPECT_EQ(target.GetX(), 300);
    EXPECT_EQ(target.GetY(), 118);
}

// The offices of the sample's source list: (page number, text) in source order.
std::vector<std::pair<std::int32_t, std::string>> SourceOffices() {
    std::ifstream in(varolis::testing::SourceDir() / "tools" / "sample" / "government.txt");
    std::vector<std::pair<std::int32_t, std::string>> offices;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t bar = line.find('|');
        // Splits at the first bar, so any later bar stays in the office's text. A line "41|HARBOUR
        // MASTER" becomes 41 and "HARBOUR MASTER". A line that does not start with a number makes
        // stoi throw.
        offices.emplace_back(std::stoi(line.substr(0, bar)), line.substr(bar + 1));
    }
    return offices;
}

// The white pages' "** Section0 **" record of kind 3 makes a page-description section over the
// government list: its pages are those the list names, and every office found in the list
// stands on its page at the place the hit points to.
TEST(SampleGovernment, TheWhitePagesShowTheListsOfficesOnTheirPages) {
    ASSERT_TRUE(fs::exists(kSample / "WHP26" / "gov" / "wp.fnt")) << "the build makes the sample";
    Kv::Book book("Harbour City White Pages", (kSample / "WHP26").string(), false);
    ASSERT_EQ(book.GetSectionCount(), 7u);
    auto* section = dynamic_cast<Kv::SectionKVF*>(book.GetSection(4));
    ASSERT_TRUE(section);
    EXPECT_EQ(section->GetName(), "Government Offices");
    EXPECT_EQ(section->GetSectionType(), 3);
    const KVF::KVFDocument::Settings& settings = section->GetKvfDocument()->GetSettings();
    EXPECT_EQ(settings.headerPath, (kSample / "WHP26" / "gov" / "wp.fnt").string());
    EXPECT_EQ(settings.firstOffset, 40);
    EXPECT_EQ(settings.pageCount, 3);
    ASSERT_EQ(section->GetSortedBanners().size(), 1u);
    EXPECT_EQ(section->GetSortedBanners()[0].GetName(), "Town Hall");
    EXPECT_EQ(section->GetSortedBanners()[0].GetNumber(), 1) << "a top banner";
    ASSERT_EQ(section->GetIndexCount(), 1u);
    auto* index = dynamic_cast<Kv::IndexKVXGov*>(section->GetIndex(0));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->GetName(), "Government");
    EXPECT_EQ(index->GetRoleId(), 3);
    EXPECT_EQ(index->GetSectionType(), 3);

    const auto offices = SourceOffices();
    // Without this count an unread source file would leave the loop below with nothing to check,
    // and the test would pass.
    ASSERT_EQ(offices.size(), 8u);
    for (const auto& [page, office] : offices) {
        std::string query = office;
        bool exact = false;
        const std::vector<Kv::IndexHit> hits = index->FindMatches(query, &exact, nullptr);
        ASSERT_FALSE(hits.empty()) << office;
        EXPECT_TRUE(exact) << office;
        EXPECT_EQ(index->GetHitText(hits[0]), office);
        const Kv::PageLocation target = index->GetHitTarget(hits[0]);
        // The printed number less the first page gives the index: page 42 becomes 2.
        EXPECT_EQ(target.GetPageIndex(), page - 40) << office;
        const KVF::KvPage* shown = section->GetPage(target.GetPageIndex());
        ASSERT_TRUE(shown) << office;
        EXPECT_EQ(shown->GetPageNumber(), page);
        // Takes the hit's own coordinates, cut to whole numbers, and asks the page what lies
        // there, which ties the index's positions to the page's layout.
        const KVF::PageItem* item = shown->ItemAt(static_cast<std::int32_t>(target.GetX()),
                                                  static_cast<std::int32_t>(target.GetY()));
        // The item is tested first, so Text() is not called on a null pointer.
        ASSERT_TRUE(item && item->Text()) << office;
        EXPECT_EQ(item->Text()->text, office);
    }
}

// A "** Section0 **" record of kind 4 makes a PDF section whose type its group decides.
TEST(SampleGovernment, TheBluePagesTakeTheirTypeFromTheirGroup) {
    Kv::Book book("Harbour City White Pages", (kSample / "WHP26").string(), false);
    ASSERT_EQ(book.GetSectionCount(), 7u) << "the build makes the sample";
    auto* section = dynamic_cast<Kv::SectionPDF*>(book.GetSection(3));
    ASSERT_TRUE(section);
    EXPECT_EQ(section->GetName(), "Blue Pages");
    // The same type as the section made by the kind 3 record, although this one is a PDF section.
    EXPECT_EQ(section->GetSectionType(), 3);
    // The escaped pair is a single backslash: the name is expected with that separator on any
    // platform.
    EXPECT_EQ(section->GetPdfFileName(), "white\\white.pdf");
    ASSERT_EQ(section->GetIndexCount(), 1u);
    EXPECT_EQ(section->GetIndex(0)->GetName(), "Table of Contents");
    EXPECT_EQ(section->GetIndex(0)->GetRoleId(), 2);
    ASSERT_EQ(section->GetSortedBanners().size(), 1u);
    const Kv::Banner& banner = section->GetSortedBanners()[0];
    EXPECT_EQ(banner.GetName(), "Council");
    EXPECT_EQ(banner.GetGroup(), "CIVIC");
    EXPECT_EQ(banner.GetDisplaySeconds(), 5);
    std::vector<std::string> errors;
    EXPECT_TRUE(section->Validate(errors)) << errors.front();
    // Covers the loading of the whole book, not just this section.
    EXPECT_TRUE(book.GetLoadMessages().empty());
}

}  // namespace
