/*
 * Checks an index built on a list of page ranges, in which each page has a first and a last name.
 * A search reads the list, picks a page by comparing the query with those ranges, and then asks a
 * ListingPages object for the best listing there. TablePages stands in for real pages and logs
 * what it is asked, so the tests can check the order of the attempts as well as the hit. Queries
 * are passed by reference and come back in upper case, which is why the tests hand over a fresh
 * copy for each search. Lists that cannot be read whole must raise a FileFault, while a complete
 * list without records is just empty.
 */
#include "indexes/IndexKVXFromTo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "book/TextRecords.h"
#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/ScopedLocale.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::ScopedLocale;
using varolis::testing::ScratchDir;

// Pages of listing names; a listing matches a text by the length of their common beginning,
// and the whole text's length when it begins with the text.
class TablePages : public Kv::ListingPages {
public:
    explicit TablePages(std::map<std::int32_t, std::vector<std::string>> pages)
        : pages_(std::move(pages)) {}

    Match FindText(std::int32_t page, const std::string& text, bool replacePrefixes) override {
        // Logs page and text, with a "+" at the end when prefixes are to be replaced, for example
        // "2:SMITH-JONES".
        asked.push_back(std::to_string(page) + ":" + text + (replacePrefixes ? "+" : ""));
        Match best;
        // A page the table does not hold becomes an empty one here, so asking for it finds nothing
        // instead of failing.
        const auto& listings = pages_[page];
        for (std::size_t i = 0; i < listings.size(); ++i) {
            std::size_t common = 0;
            while (common < text.size() && common < listings[i].size() &&
                   listings[i][common] == text[common])
                ++common;
            // A listing has to be strictly better to replace the best so far, so on a tie the
            // earlier one stays.
            if (static_cast<std::int32_t>(common) > best.length)
                best = {static_cast<std::int32_t>(i), static_cast<std::int32_t>(common)};
        }
        return best;
    }
    std::string GetListingText(std::int32_t page, std::int32_t listing) override {
        // Unlike the page, a listing number out of range throws, so a wrong hit cannot pass as an
        // empty text.
        return pages_[page].at(static_cast<std::size_t>(listing));
    }
    Kv::PageLocation LocationAt(std::int32_t page, std::int32_t listing) override {
        // The height encodes the listing, ten units each, so an expected PageLocation(1, 0, 10)
        // means page 1, listing 1.
        return Kv::PageLocation(page, 0, 10.0 * listing);
    }

    // Public so that a test can compare the order of the requests and clear it between searches.
    std::vector<std::string> asked;

private:
    std::map<std::int32_t, std::vector<std::string>> pages_;
};

class IndexKVXFromToTest : public ::testing::Test {
protected:
    // Writes the text as a new list file and returns an index on it that has not been read yet.
    // The type is the section type handed to the constructor, which the list's own first line can
    // replace.
    std::unique_ptr<Kv::IndexKVXFromTo> Index(const std::string& text, std::int32_t type = 1) {
        const auto path = dir_.Write("list" + std::to_string(++files_) + ".lst", text);
        return std::make_unique<Kv::IndexKVXFromTo>("Name", 1, type, path.string());
    }

    ScratchDir dir_;
    int files_ = 0;
};

// A type line, a count line, then two lines for each page with its first and last name. The
// printed pages 3 to 10 are entries 0 to 7. Some neighbours share a name, such as BAKER on pages 3
// and 4, and a blank line follows the first record.
const char* const kPages =
    "BUSINESS\n8\n"
    "3|ABBOT\n3|BAKER\n\n"
    "4|BAKER\n4|DAVIS\n"
    "5|DAVIS\n5|JONES\n"
    "6|JONES A\n6|MILLER\n"
    "7|MOORE\n7|SMITH\n"
    "8|SMITH ANN\n8|TAYLOR\n"
    "9|TURNER\n9|WHITE\n"
    "10|WILSON\n10|YOUNG\n";

// The type line is read without regard to case and accepts short forms; a word it does not know,
// "Yellow", leaves the constructor's type 1.
TEST_F(IndexKVXFromToTest, ReadsTypeCountAndPageRanges) {
    const struct {
        const char* file;
        std::int32_t type;
        // Taken from the count line and not from the records: the last list says 3 and holds one.
        // A line that is no number gives 0.
        std::int16_t count;
        // The printed number of the first record's page, or -1 when there is no record.
        std::int16_t first;
        std::size_t entries;
    } cases[] = {
        {kPages, 6, 8, 3, 8},
        {"res/bus\n2\n1|A\n1|B\n2|C\n2|D\n", 7, 2, 1, 2},
        {"Residence\r\n1\r\n12|A\r\n12|B\r\n", 5, 1, 12, 1},
        {"BUS/RES\nabc\n", 7, 0, -1, 0},
        {"Yellow\n3\n7\n7|Z\n", 1, 3, 7, 1},
    };
    for (const auto& c : cases) {
        auto index = Index(c.file);
        EXPECT_EQ(index->GetListSectionType(), c.type) << c.file;
        EXPECT_EQ(index->GetPageCount(), c.count) << c.file;
        EXPECT_EQ(index->GetFirstPage(), c.first) << c.file;
        EXPECT_EQ(index->GetEntries().size(), c.entries) << c.file;
    }
    auto index = Index(kPages);
    // Nothing has been asked of this index yet, so the list is read before its entries are looked
    // at.
    index->Load();
    const auto& third = index->GetEntries()[2];
    EXPECT_EQ(third.number, 2);
    // Counted from the first listed page: printed page 5 less first page 3 gives 2.
    EXPECT_EQ(third.pageIndex, 2);
    EXPECT_EQ(third.firstName, "DAVIS");
    EXPECT_EQ(third.lastName, "JONES");
    EXPECT_EQ(index->GetEntries().front().pageIndex, 0);

    // A record line without its name and a record whose second line is empty.
    auto shortRecords = Index("BUSINESS\n2\n4\n4|B\n5|C\n\n");
    shortRecords->Load();
    // The empty line after "5|C" is taken as that record's second line, whereas a blank line
    // between two records is skipped.
    ASSERT_EQ(shortRecords->GetEntries().size(), 2u);
    EXPECT_EQ(shortRecords->GetEntries()[0].firstName, "");
    EXPECT_EQ(shortRecords->GetEntries()[1].lastName, "");
}

// A list without records finds nothing: there is no page to lead to.
TEST_F(IndexKVXFromToTest, EmptyListsFindNoHit) {
    // The second list promises three pages but holds blank lines alone. Its header is complete, so
    // it is empty and not damaged.
    for (const char* file : {"RESIDENCE\n0\n", "BUSINESS\n3\n\n\n"}) {
        auto index = Index(file);
        std::string query = "SMITH";
        bool exact = true;
        bool truncated = true;
        EXPECT_TRUE(index->FindMatches(query, &exact, &truncated).empty()) << file;
        EXPECT_FALSE(exact);
        EXPECT_FALSE(truncated);
        EXPECT_EQ(index->GetFirstPage(), -1) << file;
    }
}

// A list that is missing, emptied, or cut before its header or a record ends is told as the
// file's fault, naming it, whether the book asks for its pages or a search reads it first; it
// never passes for a list without pages.
TEST_F(IndexKVXFromToTest, AMissingEmptiedOrCutListIsTheFilesFault) {
    using Kind = v5r::FileFault::Kind;
    const struct {
        const char* name;
        // Without a value no file is written, which is the missing case.
        std::optional<std::string> file;
        // A last line without its line end counts as cut off, even where its text could be read,
        // as in "RESIDENCE" followed by a bare 2.
        Kind kind;
    } cases[] = {
        {"missing", std::nullopt, Kind::kMissing},
        {"emptied", "", Kind::kDamaged},
        {"cut in the type line", "RESID", Kind::kDamaged},
        {"without the page count line", "RESIDENCE\r\n", Kind::kDamaged},
        {"cut in the page count line", "RESIDENCE\r\n2", Kind::kDamaged},
        {"cut after a record's first line", "RESIDENCE\r\n2\r\n1|ABBOTT\r\n", Kind::kDamaged},
        {"cut in a record's first line", "RESIDENCE\r\n2\r\n1|ABBOTT\r\n1|BAKER\r\n2|CA",
         Kind::kDamaged},
        {"a line longer than any list's",
         "BUSINESS\n1\n1|" + std::string(Kv::kMaxRecordLine + 1, 'A'), Kind::kDamaged},
    };
    for (const auto& c : cases) {
        const std::string path = (dir_ / (std::string(c.name) + ".lst")).string();
        if (c.file) dir_.Write(std::string(c.name) + ".lst", *c.file);
        for (const bool search : {false, true}) {
            // A new index for each way of asking, so that both of them are the first to read the
            // file.
            Kv::IndexKVXFromTo index("Name", 1, 5, path);
            std::string query = "SMITH";
            try {
                if (search)
                    index.FindMatches(query, nullptr, nullptr);
                else
                    index.GetListedPages();
                ADD_FAILURE() << c.name << " read as a list";
            } catch (const v5r::FileFault& fault) {
                EXPECT_EQ(fault.GetKind(), c.kind) << c.name;
                EXPECT_EQ(fault.GetPath(), path) << c.name;
                // The message is meant for a reader of the book, so it must not hold a qualified
                // C++ name.
                EXPECT_EQ(std::string(fault.what()).find("::"), std::string::npos) << c.name;
            }
        }
    }
    // A folder where the list should be cannot be read.
    std::filesystem::create_directory(dir_ / "folder.lst");
    Kv::IndexKVXFromTo folder("Name", 1, 5, (dir_ / "folder.lst").string());
    try {
        folder.GetListedPages();
        ADD_FAILURE() << "a folder read as a list";
    } catch (const v5r::FileFault& fault) {
        EXPECT_EQ(fault.GetKind(), Kind::kUnreadable);
    }
}

// The expected entries follow one rule: the first page whose last name is not before the query, or
// the last page if there is none. BAKER ends page 3 and begins page 4, and gives entry 0; BAKERS
// is past it and gives 1; ZZZ is past them all and gives 7.
TEST_F(IndexKVXFromToTest, FindsThePageWhoseRangeHoldsTheName) {
    auto index = Index(kPages);
    index->Load();
    const struct {
        const char* name;
        std::size_t entry;
    } cases[] = {
        {"AARON", 0}, {"ABBOT", 0}, {"BAKER", 0},  {"BAKERS", 1}, {"CARTER", 1},
        {"DAVIS", 1}, {"JONES", 2}, {"JONES A", 3}, {"LEE", 3},    {"SMITH", 4},
        {"SMITH ANN", 5}, {"TURNER", 6}, {"ZZZ", 7},
    };
    for (const auto& c : cases) EXPECT_EQ(index->FindPageEntry(c.name), c.entry) << c.name;
}

// A hyphen sorts after a comma, so SMITH-JONES falls behind "SMITH, Z" and onto the third page.
// The listing there shares only "SMITH-" with it, and the search goes back to the second page,
// where SMITH-JONES MARY begins with the whole query.
TEST_F(IndexKVXFromToTest, ResidenceSearchRetriesDoubleNames) {
    auto index = Index(
        "RESIDENCE\n3\n1|ADAMS\n1|SMITH\n2|SMITH, A\n2|SMITH, Z\n3|SMITH-A\n3|YOUNG\n");
    TablePages pages({{0, {"ADAMS", "EVANS JACK"}},
                      {1, {"SMITH, ANN", "SMITH-JONES MARY"}},
                      {2, {"SMITH-ADAM"}}});
    index->SetListingPages(&pages);

    std::string query = "smith-jones";
    bool exact = false;
    auto hits = index->FindMatches(query, &exact, nullptr);
    // The caller's string is changed in place.
    EXPECT_EQ(query, "SMITH-JONES");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(exact);
    EXPECT_EQ(hits[0].GetLocation(), Kv::PageLocation(1, 0, 10));
    EXPECT_EQ(pages.asked, (std::vector<std::string>{"2:SMITH-JONES", "1:SMITH-JONES"}));
    EXPECT_TRUE(hits[0].GetText().empty());
    // The hit carries its own location, and the target is that location as it stands.
    EXPECT_EQ(index->GetHitTarget(hits[0]), hits[0].GetLocation());

    query = "EVANS, JOHN";
    hits = index->FindMatches(query, &exact, nullptr);
    EXPECT_FALSE(exact);
    ASSERT_EQ(hits.size(), 1u);
    // EVANS JACK is the nearest listing on the page, so there is a hit, but not an exact one.
    EXPECT_EQ(hits[0].GetLocation(), Kv::PageLocation(0, 0, 10));
}

// Guide names printed without the comma sort "ABBOTT, AMY" after every ABBOTT: the name is
// found on its page all the same, typed with the comma or without.
TEST_F(IndexKVXFromToTest, AResidenceTypedLastCommaFirstFindsItsPageAmongGuideNamesWithoutComma) {
    // A comma sorts after a space, so "ABBOTT, AMY" compares greater than "ABBOTT DAN" and by
    // plain comparison would belong to the second page. The cases expect the first.
    auto index = Index("RESIDENCE\n2\n1|ABBOTT AMY\n1|ABBOTT DAN\n2|ABBOTT SEAN\n2|BAKER ED\n");
    TablePages pages({{0, {"ABBOTT AMY", "ABBOTT DAN"}}, {1, {"ABBOTT SEAN", "BAKER ED"}}});
    index->SetListingPages(&pages);
    const struct {
        const char* query;
        Kv::PageLocation found;
    } cases[] = {
        {"Abbott, Amy", Kv::PageLocation(0, 0, 0)},  {"abbott amy", Kv::PageLocation(0, 0, 0)},
        {"Abbott, Dan", Kv::PageLocation(0, 0, 10)}, {"Abbott, Sean", Kv::PageLocation(1, 0, 0)},
        {"Baker, Ed", Kv::PageLocation(1, 0, 10)},
    };
    for (const auto& c : cases) {
        std::string query = c.query;
        bool exact = false;
        const std::vector<Kv::IndexHit> hits = index->FindMatches(query, &exact, nullptr);
        ASSERT_EQ(hits.size(), 1u) << c.query;
        EXPECT_TRUE(exact) << c.query;
        EXPECT_EQ(hits[0].GetLocation(), c.found) << c.query;
    }
}

// A query that is the beginning of a listing is exact, as ACM is for ACME PLUMBING; ACRE shares
// just "AC" with it and gives it as the nearest.
TEST_F(IndexKVXFromToTest, BusinessSearchTriesItsCandidatesInOrder) {
    auto index = Index(kPages);
    // Only entries 0 and 4 have listings. SMITH BROS and SMITHSON both sort after SMITH, the last
    // name of entry 4, so the ranges put them on the empty entry 5, and their hits on entry 4 show
    // that the search tries further. Spelled out with spaces, the name sorts before SMITH and
    // falls on entry 4, where "S M I T H BROS" is listing 1.
    TablePages pages({{0, {"ABBOT", "ACME PLUMBING"}},
                      {4, {"MOORE", "S M I T H BROS", "SAINT LOUIS BAKERY", "SMITHSON"}}});
    index->SetListingPages(&pages);
    const struct {
        const char* query;
        bool exact;
        Kv::PageLocation location;
    } cases[] = {
        {"ACME PLUMBING", true, {0, 0, 10}},
        {"ACME", true, {0, 0, 10}},
        {"ACM", true, {0, 0, 10}},
        {"ACRE", false, {0, 0, 10}},
        {"@SMITH BROS", true, {4, 0, 10}},
        {"SMITHSON", true, {4, 0, 30}},
        {"SMITHY", false, {4, 0, 30}},
    };
    for (const auto& c : cases) {
        std::string query = c.query;
        bool exact = !c.exact;
        const auto hits = index->FindMatches(query, &exact, nullptr);
        ASSERT_EQ(hits.size(), 1u) << c.query;
        EXPECT_EQ(exact, c.exact) << c.query;
        EXPECT_EQ(hits[0].GetLocation(), c.location) << c.query;
    }
    // A query beginning with '@' asks only for the name pattern and its spelled-out form.
    pages.asked.clear();
    std::string query = "@ZED";
    index->FindMatches(query, nullptr, nullptr);
    // ZED is past the last name of the list, so both forms go to the last entry, 7. The
    // spelled-out form has a space after each letter, the last one included.
    EXPECT_EQ(pages.asked, (std::vector<std::string>{"7:ZED", "7:Z E D "}));
}

// Reading the list file and the query does not depend on the user's locale.
TEST_F(IndexKVXFromToTest, UpperCasingIgnoresTheLocale) {
    // Set before the index exists, so that both the list file and the query are read under this
    // locale.
    ScopedLocale turkish("tr_TR.UTF-8");
    if (!turkish.IsSet()) GTEST_SKIP() << turkish.Missing();
    auto index = Index("business\n1\n1|SMITH\n1|SMITH\n");
    // The word holds an "i", which the Turkish locale does not turn into a plain "I". Upper-cased
    // that way it would not be known as BUSINESS, and the type would not become 6.
    EXPECT_EQ(index->GetListSectionType(), 6);
    TablePages pages({{0, {"SMITH"}}});
    index->SetListingPages(&pages);
    std::string query = "smith";
    bool exact = false;
    index->FindMatches(query, &exact, nullptr);
    EXPECT_EQ(query, "SMITH");
    EXPECT_TRUE(exact);
}

// The white pages' list of the sample book: every page's first name leads to that page.
TEST(IndexKVXFromToSample, EveryPageHoldsItsOwnNames) {
    // The section type given is 0, so the 5 expected next has to come from the list itself.
    Kv::IndexKVXFromTo index("Name", 1, 0,
                             std::string(VAROLIS_SAMPLE_DIR) + "/books/WHP26/white/names.lst");
    EXPECT_EQ(index.GetListSectionType(), 5);
    EXPECT_EQ(index.GetFirstPage(), 3);
    ASSERT_EQ(static_cast<std::size_t>(index.GetPageCount()), index.GetEntries().size());
    ASSERT_GT(index.GetEntries().size(), 2u) << "the sample list has pages";
    for (const auto& entry : index.GetEntries()) {
        // Holds when the pages are listed without a gap, so that the entry's place and its
        // distance from the first page agree.
        EXPECT_EQ(entry.pageIndex, entry.number);
        for (const std::string& name : {entry.firstName, entry.lastName}) {
            // A query is made plain (accented letters lose their accents) while the list keeps
            // them, so only names without accents are sure to compare equal to their query.
            if (std::any_of(name.begin(), name.end(), [](char c) { return c & 0x80; })) continue;
            // A copy, because the search rewrites its query and the name is still needed for the
            // messages.
            std::string query = name;
            const auto hits = index.FindMatches(query, nullptr, nullptr);
            ASSERT_EQ(hits.size(), 1u) << name;
            // No listing pages are set, so the page comes from the ranges alone. A name shared by
            // two neighbours leads to the earlier page, as BAKER does in kPages, so the check
            // relies on a list whose pages share none of the names tried here.
            EXPECT_EQ(hits[0].GetLocation().GetPageIndex(), entry.pageIndex) << name;
        }
    }
}

}  // namespace
