/*
 * Checks an index over a flat list in which a line holds a page number, two corners and a text.
 * The list is read on first use, its records are sorted by text, and a hit is simply the record's
 * place in that order, counted from zero. Searching shortens the query until some record begins
 * with what is left, so a query that fits nothing ends at the empty text and finds every record.
 * The same reading serves searches, browsing and the page numbers a book asks for, which is why
 * the failure cases go through all three.
 */
#include "indexes/IndexKVXGov.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "book/TextRecords.h"
#include "support/core/FileFault.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::ScratchDir;

// Records of three pages, given out of text order, one rectangle given right to left and one
// line short of its text.
const char* const kList =
    "12|10|20|15|25|POLICE DEPARTMENT\r\n"
    "12|300|40|100|60|FIRE DEPARTMENT\r\n"
    "\r\n"
    "13|0|0|8|8|DEPT OF HEALTH\r\n"
    "12|1|1|3|3|COUNCIL OFFICES|extra\r\n"
    "14|x|2|4\r\n";

// Replaces hits by their texts, so that a test compares readable lists and also checks the order.
std::vector<std::string> Texts(Kv::IndexKVXGov& index, const std::vector<Kv::IndexHit>& hits) {
    std::vector<std::string> texts;
    for (const Kv::IndexHit& hit : hits) texts.push_back(index.GetHitText(hit));
    return texts;
}

class IndexKVXGovTest : public ::testing::Test {
protected:
    // The list file is written while index_ is being initialised, so dir_ has to stay declared
    // before it.
    IndexKVXGovTest() : index_("Government", 3, 3, dir_.Write("gov.lst", kList).string()) {}

    ScratchDir dir_;
    Kv::IndexKVXGov index_;
};

// Sorted by text, the records become 0 the one without text (page 14), 1 COUNCIL OFFICES (12), 2
// DEPT OF HEALTH (13), 3 FIRE DEPARTMENT (12) and 4 POLICE DEPARTMENT (12).
TEST_F(IndexKVXGovTest, ReadsPagesAndBrowsesInTextOrder) {
    EXPECT_EQ(index_.GetFirstPage(), 12);
    // Runs are counted in the order of the file, before sorting, so page 12 counts twice. The
    // blank line is no record.
    EXPECT_EQ(index_.GetPageCount(), 4) << "runs of page numbers: 12, 13, 12, 14";
    std::vector<std::string> texts;
    for (Kv::IndexHit hit = index_.FirstEntry(); !index_.IsAtEnd(); hit = index_.NextEntry())
        texts.push_back(index_.GetHitText(hit));
    EXPECT_EQ(texts, (std::vector<std::string>{"", "COUNCIL OFFICES", "DEPT OF HEALTH",
                                               "FIRE DEPARTMENT", "POLICE DEPARTMENT"}));
    // Entry 0 is also a real record here, so the end of a browse can be told by IsAtEnd and not by
    // the hit.
    EXPECT_EQ(index_.NextEntry().GetEntry(), 0);
    EXPECT_TRUE(index_.IsAtEnd());

    // The page counts from the first page, 12, so page 13 gives 1. The point is the centre in
    // whole numbers: 10 and 15 give 12, 20 and 25 give 22. In the short line "14|x|2|4" the x
    // reads as 0 and the missing bottom as 0, so the centre is 2, 1.
    const struct {
        std::int32_t entry, page;
        double x, y;
    } targets[] = {{4, 0, 12, 22}, {3, 0, 200, 50}, {2, 1, 4, 4}, {0, 2, 2, 1}};
    for (const auto& t : targets) {
        const Kv::PageLocation target = index_.GetHitTarget(Kv::IndexHit(t.entry));
        EXPECT_EQ(target.GetPageIndex(), t.page) << t.entry;
        EXPECT_EQ(target.GetX(), t.x) << t.entry;
        EXPECT_EQ(target.GetY(), t.y) << t.entry;
    }
    // The file gives 300 first and 100 second; the entry holds them in order.
    EXPECT_EQ(index_.GetEntries()[3].left, 100);
    EXPECT_EQ(index_.GetEntries()[3].right, 300);
    // Five records have the entries 0 to 4, so 5 is the first one out of range.
    EXPECT_THROW(index_.GetHitText(Kv::IndexHit(5)), std::out_of_range);
    index_.Unload();
    // Asking for a hit's target does not read the list again, so after Unload even entry 0 is out
    // of range. The page count on the next line is still answered.
    EXPECT_THROW(index_.GetHitTarget(Kv::IndexHit(0)), std::out_of_range);
    EXPECT_EQ(index_.GetPageCount(), 4);
}

// "DEPT OF WORKS" is shortened to "DEPT OF " and "DEPUTY" to "DEP" before DEPT OF HEALTH fits. ZOO
// fits nothing until it is empty, and the empty text begins all five records. An answer found
// after shortening is not exact.
TEST_F(IndexKVXGovTest, SearchesByPrefixDownToTheEmptyText) {
    const struct {
        std::string query;
        std::vector<std::string> texts;
        bool exact;
    } cases[] = {
        {"fire", {"FIRE DEPARTMENT"}, true},
        {"DEPT OF", {"DEPT OF HEALTH"}, true},
        {"DEPT OF WORKS", {"DEPT OF HEALTH"}, false},
        {"DEPUTY", {"DEPT OF HEALTH"}, false},
        {"ZOO",
         {"", "COUNCIL OFFICES", "DEPT OF HEALTH", "FIRE DEPARTMENT", "POLICE DEPARTMENT"},
         false},
    };
    for (const auto& c : cases) {
        std::string query = c.query;
        bool exact = !c.exact;
        bool truncated = true;
        EXPECT_EQ(Texts(index_, index_.FindMatches(query, &exact, &truncated)), c.texts) << c.query;
        EXPECT_EQ(exact, c.exact) << c.query;
        EXPECT_FALSE(truncated);
    }
    // The query X also ends at the empty text with five matches, so a limit of 3 cuts the answer
    // and must say so.
    index_.SetResultLimit(3);
    std::string query = "X";
    bool truncated = false;
    EXPECT_EQ(index_.FindMatches(query, nullptr, &truncated).size(), 3u);
    EXPECT_TRUE(truncated);
}

// In a Turkish locale toupper does not make 'i' into 'I'; the search upper-cases as ASCII does.
TEST_F(IndexKVXGovTest, QueriesAreUpperCasedWhateverTheLocale) {
    // Copied into a string, because a later setlocale call may overwrite the text it returned.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    // A failed call leaves the locale as it was, so nothing has to be restored before skipping.
    if (!std::setlocale(LC_CTYPE, "tr_TR.utf8")) GTEST_SKIP() << "no tr_TR.utf8 locale";
    // Noted now and judged later: skipping leaves the test at once, and the locale has to be put
    // back first.
    const bool differs = std::toupper('i') != 'I';
    std::string query = "police";
    bool exact = false;
    const std::vector<std::string> texts =
        Texts(index_, index_.FindMatches(query, &exact, nullptr));
    // Restored before the expectations, so that a failure or a skip cannot leave the Turkish
    // locale to later tests.
    std::setlocale(LC_CTYPE, before.c_str());
    if (!differs) GTEST_SKIP() << "toupper of the Turkish locale makes 'i' into 'I'";
    EXPECT_EQ(query, "POLICE");
    EXPECT_TRUE(exact);
    EXPECT_EQ(texts, (std::vector<std::string>{"POLICE DEPARTMENT"}));
}

// A list of empty lines holds no records: it is an empty index, which finds and browses
// nothing.
TEST(IndexKVXGov, AListWithoutRecordsIsEmpty) {
    ScratchDir dir;
    Kv::IndexKVXGov index("Government", 3, 3, dir.Write("gov.lst", "\r\n\r\n").string());
    // With no record there is no first page, which is told as -1 and not as page 0.
    EXPECT_EQ(index.GetFirstPage(), -1);
    EXPECT_EQ(index.GetPageCount(), 0);
    std::string query = "A";
    bool exact = true;
    EXPECT_TRUE(index.FindMatches(query, &exact, nullptr).empty());
    EXPECT_FALSE(exact);
    // The hit holds 0 even though there is no record 0, so IsAtEnd must be asked before it is
    // used.
    EXPECT_EQ(index.FirstEntry().GetEntry(), 0);
    EXPECT_TRUE(index.IsAtEnd());
}

// A list that is missing, emptied, or cut inside a record's fields is told as the file's
// fault, naming it, whether the book asks for its pages or a search or browse reads it first.
TEST(IndexKVXGov, AMissingEmptiedOrCutListIsTheFilesFault) {
    using Kind = v5r::FileFault::Kind;
    const struct {
        const char* name;
        // Left without a value for the missing case, so that no file is written.
        std::optional<std::string> file;
        // "13|0|0|8" has as many fields as the last line of kList, which is accepted with its
        // gaps. What differs is the line end: without it the record counts as cut off.
        Kind kind;
    } cases[] = {
        {"missing", std::nullopt, Kind::kMissing},
        {"emptied", "", Kind::kDamaged},
        {"cut in its first record", "12|10|2", Kind::kDamaged},
        {"cut in its last record", "12|10|20|15|25|POLICE\r\n13|0|0|8", Kind::kDamaged},
        {"a line longer than any list's", std::string(Kv::kMaxRecordLine + 1, '1'), Kind::kDamaged},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        const std::string path = (dir / (std::string(c.name) + ".lst")).string();
        if (c.file) dir.Write(std::string(c.name) + ".lst", *c.file);
        // Three ways to be the first reader, each with a new index: asking for the pages,
        // searching and browsing.
        for (int use = 0; use < 3; ++use) {
            Kv::IndexKVXGov index("Government", 3, 3, path);
            std::string query = "POLICE";
            try {
                if (use == 0) index.GetListedPages();
                if (use == 1) index.FindMatches(query, nullptr, nullptr);
                if (use == 2) index.FirstEntry();
                ADD_FAILURE() << c.name << " read as a list, use " << use;
            } catch (const v5r::FileFault& fault) {
                EXPECT_EQ(fault.GetKind(), c.kind) << c.name;
                EXPECT_EQ(fault.GetPath(), path) << c.name;
                // The text must name the file's fault without a qualified C++ name in it.
                EXPECT_EQ(std::string(fault.what()).find("::"), std::string::npos) << c.name;
            }
        }
    }
}

// A URL in place of a path gives the same list. The server is declared before the index and so
// outlives it.
TEST(IndexKVXGov, ReadsItsListOverHttp) {
    const varolis::testing::NginxServer server;
    server.Put("gov.lst", kList);
    Kv::IndexKVXGov index("Government", 3, 3, server.Url("gov.lst"));
    EXPECT_EQ(index.GetFirstPage(), 12);
    std::string query = "POLICE";
    EXPECT_EQ(Texts(index, index.FindMatches(query, nullptr, nullptr)),
              (std::vector<std::string>{"POLICE DEPARTMENT"}));
}

TEST(IndexKVXGov, BookFilesMakeItForGovernmentIndexRecords) {
    // Comes before Make, which is handed nothing but the kind to choose this class by.
    Kv::IndexKVXGov::Install();
    ScratchDir dir;
    Kv::RecordedIndex::Files files;
    files.main = dir.Write("gov.lst", kList).string();
    const auto index = Kv::RecordedIndex::Make(
        {"Government", 3, 3, "enu", Kv::Index::kGovernment, files, false, nullptr});
    auto* government = dynamic_cast<Kv::IndexKVXGov*>(index.get());
    ASSERT_TRUE(government);
    EXPECT_EQ(government->GetPageCount(), 4);
    // A page-description section of kind 3 takes its pages from the list.
    const auto pages = index->GetListedPages();
    // Checked before use, since the result can be without a value.
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->firstPage, 12);
    EXPECT_EQ(pages->pageCount, 4);
    EXPECT_EQ(pages->sectionType, 3);
}

}  // namespace
