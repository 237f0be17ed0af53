// The map-file indexes of the sample white pages (tools/sample_indexes.py), read through the
// book file as the program reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/sections/Section.h"
#include "indexes/IndexKVMapFile.h"
#include "support/core/FileFault.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/Thrown.h"

namespace {

namespace fs = std::filesystem;

using varolis::testing::ScratchDir;
using varolis::testing::ThrownText;

const fs::path kWhitePages = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "WHP26";

// The catalogue's own indexes search their map files: a heading gives its page and the far
// corner of its box, a community is found without a place, and a role no index has finds
// nothing.
// A catalogue index line without a file name loads with the rest of the catalogue and is
// written back as it was; only a search of that index fails.
TEST(CatalogueIndexes, ALineWithoutAFileFailsOnlyItsOwnSearch) {
    ScratchDir dir;
    fs::create_directories(dir / "books");
    fs::copy_file(kWhitePages / "index" / "headings.map", dir / "books" / "headings.map");
    dir.Write("books/_bksinst.kva",
              "** Name **\r\nMetro\r\n** Index4.0 **\r\nBookmarks|9|3|\r\n"
              "Headings|2|3|headings.map\r\n");
    Kv::Archive archive((dir / "books" / "_bksinst.kva").string(), false);
    ASSERT_NE(archive.FirstIndex(), nullptr);
    EXPECT_EQ(archive.FirstIndex()->GetWrittenFileName(), "");
    Kv::PageLocation location;
    EXPECT_TRUE(archive.FindInIndexes(2, "Bakers", location));
    EXPECT_EQ(
        ThrownText([&] { archive.FindInIndexes(9, "Bakers", location); }),
        v5r::FileFault::Text((dir / "books").string() + "/", v5r::FileFault::Kind::kUnreadable));
    ASSERT_TRUE(archive.Save(v5r::Version("4.2.0")));
    EXPECT_NE(ScratchDir::Read(archive.GetFilePath()).find("\r\nBookmarks|9|3|\r\n"),
              std::string::npos);
}

TEST(SampleCatalogueIndexes, TheCatalogueSearchesItsIndexes) {
    Kv::Archive archive((fs::path(VAROLIS_SAMPLE_DIR) / "books" / "_bksinst.kva").string(), false);
    Kv::PageLocation location;
    ASSERT_TRUE(archive.FindInIndexes(2, "Bakers", location));
    EXPECT_EQ(location.GetPageIndex(), 6);
    EXPECT_EQ(location.GetX(), 582);
    EXPECT_EQ(location.GetY(), 454);
    ASSERT_EQ(location.GetRectangles().size(), 1u);
    EXPECT_EQ(location.GetRectangles()[0], v5r::Rect(452, 446, 130, 8));

    Kv::PageLocation community(7, 1, 1);
    ASSERT_TRUE(archive.FindInIndexes(4, "Northbank", community));
    EXPECT_TRUE(community.IsEmpty());

    Kv::PageLocation untouched(7, 1, 1);
    EXPECT_FALSE(archive.FindInIndexes(2, "Zebra crossings", untouched));
    EXPECT_FALSE(archive.FindInIndexes(9, "Bakers", untouched));
    EXPECT_EQ(untouched.GetPageIndex(), 7);
}

class SampleIndexes : public ::testing::Test {
protected:
    SampleIndexes() : book_("Harbour City White Pages", kWhitePages.string(), false) {}

    Kv::IndexKVMapFile& Index(std::size_t section, std::size_t index) {
        auto& found = dynamic_cast<Kv::Section&>(*book_.GetSection(section));
        return dynamic_cast<Kv::IndexKVMapFile&>(*found.GetIndex(index));
    }

    struct Found {
        std::vector<std::string> texts;
        std::vector<std::int32_t> counts;
        bool exact = false;
    };
    static Found Search(Kv::IndexKVMapFile& index, const std::string& query) {
        Found found;
        for (const Kv::IndexHit& hit : index.Search(query, &found.exact, nullptr)) {
            found.texts.push_back(index.GetHitText(hit));
            found.counts.push_back(hit.GetTrailingNumber());
        }
        return found;
    }

    Kv::Book book_;
};

TEST_F(SampleIndexes, TheBookFileMakesMapFileIndexesThatValidate) {
    ASSERT_TRUE(fs::exists(kWhitePages / "index" / "names.map")) << "the build makes the sample";
    // The third section is the residence listings of the free-text indexes, the fourth and
    // fifth are government sections, the last two the yellow pages the search panes use.
    ASSERT_EQ(book_.GetSectionCount(), 7u);
    const std::vector<std::vector<std::string>> names = {{"Names", "Communities", "Codes"},
                                                         {"Business Names", "Headings"}};
    for (std::size_t s = 0; s < names.size(); ++s) {
        auto& section = dynamic_cast<Kv::Section&>(*book_.GetSection(s));
        ASSERT_EQ(section.GetIndexCount(), names[s].size());
        EXPECT_EQ(section.IsAggregate(), s == 0);
        for (std::size_t i = 0; i < names[s].size(); ++i) {
            EXPECT_EQ(Index(s, i).GetName(), names[s][i]);
            std::vector<std::string> messages;
            EXPECT_TRUE(Index(s, i).Validate(messages)) << names[s][i];
        }
    }
}

TEST_F(SampleIndexes, NameSearchesGroupTheListingsOfANameByCommunity) {
    // The name index is written in the newer record layout (community, page, corners, display
    // text, sequence): the sequence numbers and pages below are read from that order.
    // Two Nina Collins in Harbour City and one in Saltford, whose listings come later.
    Found found = Search(Index(0, 0), "Collins, Nina");
    EXPECT_TRUE(found.exact);
    EXPECT_EQ(found.texts, (std::vector<std::string>{"COLLINS, NINA|Harbour City|313",
                                                     "COLLINS, NINA|Saltford|2746"}));
    EXPECT_EQ(found.counts, (std::vector<std::int32_t>{2, 1}));
    found = Search(Index(0, 0), "collins nina");
    EXPECT_FALSE(found.exact) << "found only in its normalised form";
    EXPECT_EQ(found.texts.size(), 2u);
    // The first cluster leads to the first listing page, where Harbour City's listings begin.
    bool exact = false;
    const std::vector<Kv::IndexHit> hits = Index(0, 0).Search("Collins, Nina", &exact, nullptr);
    ASSERT_FALSE(hits.empty());
    const Kv::PageLocation target = Index(0, 0).GetHitTarget(hits[0]);
    EXPECT_EQ(target.GetPageIndex(), 1);
    ASSERT_EQ(target.GetRectangles().size(), 1u);
}

TEST_F(SampleIndexes, KeywordSearchesOfTheWhitePagesMakeGroups) {
    Kv::IndexKVMapFile& names = Index(0, 0);
    names.SetKeywordMode(true);
    bool exact = false;
    const std::vector<Kv::IndexHit> hits = names.Search("Nina Collins", &exact, nullptr);
    EXPECT_TRUE(exact);
    ASSERT_EQ(hits.size(), 3u);
    std::vector<Kv::ResultGroup> groups;
    // An item for each community the name is listed in.
    EXPECT_EQ(names.AddWhitePageHits(hits, groups), 2);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].title, "(2) - COLLINS, NINA");
    ASSERT_EQ(groups[0].items.size(), 2u);
    EXPECT_EQ(groups[0].items[0].title, "Harbour City");
    EXPECT_EQ(groups[0].items[1].title, "Saltford");
}

TEST_F(SampleIndexes, CommunityCodeBusinessAndHeadingSearches) {
    const struct {
        std::size_t section;
        std::size_t index;
        const char* query;
        std::vector<std::string> texts;
        bool exact;
    } cases[] = {
        {0, 1, "northbank", {"NORTHBANK|Northbank|NO|2|NORTHBANK HARBOUR"}, true},
        {0, 2, "NB03 X", {"NB01|North Quay|NB||", "NB02|Mill End|NB||"}, false},
        {1, 0, "kelly & kemp accountants", {"KELLY & KEMP ACCOUNTANTS||827"}, true},
        {1, 0, "kelly & kemp accountancy", {"KELLY & KEMP ACCOUNTANTS||827"}, false},
        {1, 1, "plumb", {"Plumbers"}, true},
        {1, 1, "Bakery", {"Bakers"}, false},
    };
    for (const auto& c : cases) {
        const Found found = Search(Index(c.section, c.index), c.query);
        EXPECT_EQ(found.texts, c.texts) << c.query;
        EXPECT_EQ(found.exact, c.exact) << c.query;
    }
    // The first plumber of the white pages is on the first listing page.
    bool exact = false;
    const std::vector<Kv::IndexHit> plumbers = Index(1, 1).Search("plumbers", &exact, nullptr);
    ASSERT_FALSE(plumbers.empty());
    EXPECT_EQ(Index(1, 1).GetHitTarget(plumbers[0]).GetPageIndex(), 1);
}

TEST_F(SampleIndexes, ARepeatedBusinessSearchVisitsEveryCluster) {
    // A business with a branch in each of the four communities.
    Kv::IndexKVMapFile& business = Index(1, 0);
    EXPECT_EQ(Search(business, "kelly & kemp accountants").texts,
              std::vector<std::string>{"KELLY & KEMP ACCOUNTANTS||827"});
    for (const char* sequence : {"1980", "2443", "2883", "827"}) {
        EXPECT_EQ(Search(business, "@kelly & kemp accountants").texts,
                  std::vector<std::string>{std::string("KELLY & KEMP ACCOUNTANTS||") + sequence});
    }
    EXPECT_EQ(Search(business, "kelly & kemp accountants").texts,
              std::vector<std::string>{"KELLY & KEMP ACCOUNTANTS||827"});
}

// The earlier white pages of the parent catalogue hold the two oldest section record kinds: a
// "** SectionKVP **" record with a business-name map file and a "** Section7 **" record with an
// "Index" line, each with a banner.
TEST(SampleEarlierBook, TheOldestSectionRecordsMakeMapFileIndexesAndBanners) {
    const fs::path folder = fs::path(VAROLIS_SAMPLE_DIR) / "parent" / "OLD25";
    ASSERT_TRUE(fs::exists(folder / "OLD25.kvb")) << "the build makes the sample";
    Kv::Book book("Harbour City White Pages 2025", folder.string(), false);
    EXPECT_EQ(book.GetLoadMessages(), std::vector<std::string>{});
    ASSERT_EQ(book.GetSectionCount(), 2u);
    const struct {
        const char* name;
        std::int32_t type;
        const char* index;
        const char* file;
        const char* query;
        const char* text;
        const char* banner;
        std::string group;
    } cases[] = {
        {"Business", 6, "Business Name", "business.map", "kelly & kemp accountants",
         "KELLY & KEMP ACCOUNTANTS||827", "Market", ""},
        {"Surrounding Areas", 7, "", "business.map", "kelly & kemp accountants",
         "KELLY & KEMP ACCOUNTANTS||827", "Ferry", "TRAVEL"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        auto& section = dynamic_cast<Kv::Section&>(*book.GetSection(i));
        EXPECT_EQ(section.GetName(), c.name);
        EXPECT_EQ(section.GetSectionType(), c.type) << c.name;
        ASSERT_EQ(section.GetIndexCount(), 1u) << c.name;
        auto& index = dynamic_cast<Kv::IndexKVMapFile&>(*section.GetIndex(0));
        EXPECT_EQ(index.GetName(), c.index);
        EXPECT_EQ(index.GetRoleId(), 1);
        EXPECT_EQ(index.GetSectionType(), c.type);
        EXPECT_EQ(index.GetMapFilePath(), (folder / "index" / c.file).string());
        bool exact = false;
        const std::vector<Kv::IndexHit> hits = index.Search(c.query, &exact, nullptr);
        ASSERT_FALSE(hits.empty()) << c.query;
        EXPECT_EQ(index.GetHitText(hits[0]), c.text);
        EXPECT_TRUE(exact) << c.query;
        ASSERT_EQ(section.GetSortedBanners().size(), 1u) << c.name;
        EXPECT_EQ(section.GetSortedBanners()[0].GetName(), c.banner);
        EXPECT_EQ(section.GetSortedBanners()[0].GetGroup(), c.group);
    }
    EXPECT_EQ(book.GetChild(0)->GetName(), "White Pages");
}

}  // namespace
