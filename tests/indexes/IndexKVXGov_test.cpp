#include "indexes/IndexKVXGov.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <stdexcept>
#include <string>
#include <vector>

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

std::vector<std::string> Texts(Kv::IndexKVXGov& index, const std::vector<Kv::IndexHit>& hits) {
    std::vector<std::string> texts;
    for (const Kv::IndexHit& hit : hits) texts.push_back(index.GetHitText(hit));
    return texts;
}

class IndexKVXGovTest : public ::testing::Test {
protected:
    IndexKVXGovTest() : index_("Government", 3, 3, dir_.Write("gov.lst", kList).string()) {}

    ScratchDir dir_;
    Kv::IndexKVXGov index_;
};

TEST_F(IndexKVXGovTest, ReadsPagesAndBrowsesInTextOrder) {
    EXPECT_EQ(index_.GetFirstPage(), 12);
    EXPECT_EQ(index_.GetPageCount(), 4) << "runs of page numbers: 12, 13, 12, 14";
    std::vector<std::string> texts;
    for (Kv::IndexHit hit = index_.FirstEntry(); !index_.IsAtEnd(); hit = index_.NextEntry())
        texts.push_back(index_.GetHitText(hit));
    EXPECT_EQ(texts, (std::vector<std::string>{"", "COUNCIL OFFICES", "DEPT OF HEALTH",
                                               "FIRE DEPARTMENT", "POLICE DEPARTMENT"}));
    EXPECT_EQ(index_.NextEntry().GetEntry(), 0);
    EXPECT_TRUE(index_.IsAtEnd());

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
    EXPECT_EQ(index_.GetEntries()[3].left, 100);
    EXPECT_EQ(index_.GetEntries()[3].right, 300);
    EXPECT_THROW(index_.GetHitText(Kv::IndexHit(5)), std::out_of_range);
    index_.Unload();
    EXPECT_THROW(index_.GetHitTarget(Kv::IndexHit(0)), std::out_of_range);
    EXPECT_EQ(index_.GetPageCount(), 4);
}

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
    index_.SetResultLimit(3);
    std::string query = "X";
    bool truncated = false;
    EXPECT_EQ(index_.FindMatches(query, nullptr, &truncated).size(), 3u);
    EXPECT_TRUE(truncated);
}

// In a Turkish locale toupper does not make 'i' into 'I'; the search upper-cases as ASCII does.
TEST_F(IndexKVXGovTest, QueriesAreUpperCasedWhateverTheLocale) {
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    if (!std::setlocale(LC_CTYPE, "tr_TR.utf8")) GTEST_SKIP() << "no tr_TR.utf8 locale";
    const bool differs = std::toupper('i') != 'I';
    std::string query = "police";
    bool exact = false;
    const std::vector<std::string> texts =
        Texts(index_, index_.FindMatches(query, &exact, nullptr));
    std::setlocale(LC_CTYPE, before.c_str());
    if (!differs) GTEST_SKIP() << "toupper of the Turkish locale makes 'i' into 'I'";
    EXPECT_EQ(query, "POLICE");
    EXPECT_TRUE(exact);
    EXPECT_EQ(texts, (std::vector<std::string>{"POLICE DEPARTMENT"}));
}

TEST(IndexKVXGov, AMissingListIsEmpty) {
    ScratchDir dir;
    Kv::IndexKVXGov index("Government", 3, 3, (dir / "missing.lst").string());
    EXPECT_EQ(index.GetFirstPage(), -1);
    EXPECT_EQ(index.GetPageCount(), 0);
    std::string query = "A";
    bool exact = true;
    EXPECT_TRUE(index.FindMatches(query, &exact, nullptr).empty());
    EXPECT_FALSE(exact);
    EXPECT_EQ(index.FirstEntry().GetEntry(), 0);
    EXPECT_TRUE(index.IsAtEnd());
}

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
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->firstPage, 12);
    EXPECT_EQ(pages->pageCount, 4);
    EXPECT_EQ(pages->sectionType, 3);
}

}  // namespace
