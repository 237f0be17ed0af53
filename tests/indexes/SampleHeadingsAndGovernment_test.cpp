// The sample catalogue's article indexes (the yellow pages' heading threads, from the book
// file's section and index records) and its government list (tools/sample_government.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/Section.h"
#include "indexes/IndexAdobeArticle.h"
#include "indexes/IndexKVXGov.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSample = fs::path(VAROLIS_SAMPLE_DIR) / "books";

// The headings of the sample's source list, in the order the article index keeps them.
std::set<std::string> SourceHeadings() {
    std::ifstream in(varolis::testing::SourceDir() / "tools" / "sample" / "headings.txt");
    std::set<std::string> headings;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') headings.insert(line);
    }
    return headings;
}

TEST(SampleHeadings, BothYellowSectionsSearchTheirHeadingThreads) {
    ASSERT_TRUE(fs::exists(kSample / "yel26" / "YEL26.KVB")) << "the build makes the sample";
    Kv::Book book("Harbour City Yellow Pages", (kSample / "yel26").string(), false);
    const std::set<std::string> headings = SourceHeadings();
    ASSERT_EQ(headings.size(), 5u);
    for (std::size_t s = 0; s < 2; ++s) {
        auto& section = dynamic_cast<Kv::Section&>(*book.GetSection(s));
        ASSERT_GE(section.GetIndexCount(), 1u);
        auto* index = dynamic_cast<Kv::IndexAdobeArticle*>(section.GetIndex(0));
        ASSERT_TRUE(index) << "section " << s << " makes an article index";
        std::vector<std::string> listed;
        for (Kv::IndexHit hit = index->FirstEntry(); !index->IsAtEnd(); hit = index->NextEntry())
            listed.push_back(index->GetHitText(hit));
        EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), headings);

        std::string query = "plumb";
        bool exact = false;
        const std::vector<Kv::IndexHit> hits = index->FindMatches(query, &exact, nullptr);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_TRUE(exact);
        EXPECT_EQ(index->GetHitText(hits[0]), "Plumbers");
        EXPECT_GT(index->GetHitTarget(hits[0]).GetPageIndex(), 0) << "after the title page";
    }
}

// The export of the yellow pages' headings: a line per heading thread, with the heading's word
// (the first line of its column) measured on the page.
TEST(SampleHeadings, TheExportMeasuresEveryHeadingsWord) {
    ASSERT_TRUE(fs::exists(kSample / "yel26" / "YEL26.KVB")) << "the build makes the sample";
    Kv::Book book("Harbour City Yellow Pages", (kSample / "yel26").string(), false);
    auto& section = dynamic_cast<Kv::Section&>(*book.GetSection(0));
    auto& index = dynamic_cast<Kv::IndexAdobeArticle&>(*section.GetIndex(0));
    varolis::testing::ScratchDir dir;
    const std::string folder = dir.path().string() + "/";
    index.ExportToText(folder, "Harbour City", "2026", "yel", 1000, section, true, nullptr);
    std::ifstream in(folder + "yelindex" + std::to_string(index.GetRoleId()) + ".out");
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '|');) fields.push_back(field);
        ASSERT_EQ(fields.size(), 10u) << line;
        EXPECT_EQ(fields[0], "Harbour City");
        EXPECT_GT(std::stod(fields[8]), 0) << "a word at the heading's bead: " << line;
        EXPECT_GT(std::stod(fields[9]), 0) << line;
    }
    EXPECT_EQ(lines, index.GetEntries().size());
}

TEST(SampleGovernment, TheListAnswersKnownQueries) {
    const fs::path list = kSample / "WHP26" / "gov" / "government.lst";
    ASSERT_TRUE(fs::exists(list)) << "the build makes the sample";
    Kv::IndexKVXGov index("Government", 3, 3, list.string());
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
    EXPECT_EQ(target.GetPageIndex(), 1);
    EXPECT_EQ(target.GetX(), 300);
    EXPECT_EQ(target.GetY(), 118);
}

}  // namespace
