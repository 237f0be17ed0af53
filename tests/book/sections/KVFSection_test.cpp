// Page-description documents and sections: page labels under a first-page offset, the cache
// of three reused page objects, and sections made by the book reader from "** Section0 **"
// records of kinds 2 and 3, read from a folder and from a real web server.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/kvf/KVFDocument.h"
#include "book/sections/RecordedIndex.h"
#include "book/sections/kvf/SectionKVF.h"
#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "support/streams/StreamSettings.h"
#include "support/streams/V5R_Fstream.h"
#include "tests/testing/InstalledDownloadCache.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::NginxServer;
using varolis::testing::ScratchDir;

const std::string kHeader =
    "1 10 1.0 |Arial| FT\r\n600 2 20 40 320 0 0 0 260 20 10 10 20 20 PD\r\n";

// The page file of a page number, relative to the page folder.
std::string PageFile(std::int32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "%02d/wp%04d.kvf", number / 100, number % 100);
    return name;
}

// A page whose only listing names its page number.
std::string PageText(std::int32_t number, const std::string& extra = {}) {
    return "1 40 COL\r\n40 60 (f1:10) C(0) |Page " + std::to_string(number) + "| LT\r\n" + extra;
}

std::string FirstText(const KVF::KvPage& page) {
    return page.GetBlocks().front().items.front().Text()->text;
}

class KVFDocumentTest : public ::testing::Test {
protected:
    // A document of ten pages numbered from 5.
    KVFDocumentTest() {
        dir_.Write("wp.fnt", kHeader);
        for (std::int32_t number = 5; number < 15; ++number) WritePage(number);
    }

    void WritePage(std::int32_t number, const std::string& extra = {}) const {
        dir_.Write("pages/" + PageFile(number), PageText(number, extra));
    }

    KVF::KVFDocument::Settings Settings() const {
        return {(dir_ / "pages").string() + "/",
                5,
                (dir_ / "wp.fnt").string(),
                (dir_ / "xtr").string() + "/",
                5,
                10,
                {255, 255, 255}};
    }

    ScratchDir dir_;
};

TEST_F(KVFDocumentTest, LabelsCountFromTheFirstPageNumber) {
    KVF::KVFDocument document(Settings());
    EXPECT_TRUE(document.IsPageDescription());
    EXPECT_EQ(document.GetPageCount(), 10);
    std::string label;
    EXPECT_EQ(document.GetPageLabel(0, label), 1);
    EXPECT_EQ(label, "5");
    const struct {
        const char* label;
        std::int32_t index;
    } cases[] = {{"3", 0}, {"5", 0}, {"7", 2}, {"14", 9}, {"99", 9}, {"x", 0}, {"-40", 0}};
    for (const auto& c : cases) {
        std::int32_t index = -1;
        EXPECT_EQ(document.FindPageByLabel(c.label, index), 1);
        EXPECT_EQ(index, c.index) << c.label;
    }
    // Past the end gives the last page, before the start the first.
    EXPECT_EQ(document.GetPage(12)->GetPageNumber(), 14);
    EXPECT_EQ(document.GetPage(-3)->GetPageNumber(), 5);
}

TEST_F(KVFDocumentTest, ThreePageObjectsAreReusedInTurn) {
    KVF::KVFDocument document(Settings());
    std::vector<KVF::KvPage*> pages;
    for (std::int32_t index = 0; index < 3; ++index) pages.push_back(document.GetPage(index));
    EXPECT_EQ(document.GetCachedPageCount(), 3u);
    // The fourth page goes into the object that held the first.
    KVF::KvPage* fourth = document.GetPage(3);
    EXPECT_EQ(fourth, pages[0]);
    EXPECT_EQ(fourth->GetPageNumber(), 8);
    EXPECT_EQ(FirstText(*fourth), "Page 8");
    EXPECT_EQ(document.GetCachedPageCount(), 3u);
    // A cached page is handed out without reading its file again.
    WritePage(6, "40 72 (f1:10) C(0) |Changed| LT\r\n");
    KVF::KvPage* again = document.GetPage(1);
    EXPECT_EQ(again, pages[1]);
    EXPECT_EQ(again->GetBlocks().front().items.size(), 1u);
    // The page that was reused is read anew when asked for.
    KVF::KvPage* first = document.GetPage(0);
    EXPECT_EQ(first, pages[1]);
    EXPECT_EQ(FirstText(*first), "Page 5");
}

TEST_F(KVFDocumentTest, APageThatRenumbersItselfIsLoadedAnew) {
    WritePage(7, "20 BPage\r\n");
    KVF::KVFDocument document(Settings());
    KVF::KvPage* page = document.GetPage(2);
    EXPECT_EQ(page->GetPageNumber(), 20);
    KVF::KvPage* again = document.GetPage(2);
    EXPECT_NE(again, page);
    EXPECT_EQ(document.GetCachedPageCount(), 2u);
}

TEST_F(KVFDocumentTest, AMissingPageThrowsAndIsNotHandedOutLater) {
    fs::remove(dir_ / "pages" / PageFile(6));
    KVF::KVFDocument document(Settings());
    EXPECT_THROW(document.GetPage(1), V5R_EXCEPTION);
    EXPECT_THROW(document.GetPage(1), V5R_EXCEPTION);
    WritePage(6);
    EXPECT_EQ(FirstText(*document.GetPage(1)), "Page 6");
    EXPECT_EQ(document.GetCachedPageCount(), 1u);
}

TEST_F(KVFDocumentTest, TheSectionSharesItsDocument) {
    const KVF::KVFDocument::Settings settings = Settings();
    Kv::SectionKVF section("Residence", settings.prefix, 5, 5, 10, nullptr, settings.headerPath,
                           settings.fontFolder, {10, 20, 30});
    EXPECT_TRUE(section.TestAll());
    EXPECT_TRUE(section.HasArticles());
    EXPECT_TRUE(section.IsIncrementalAccess());
    EXPECT_FALSE(section.IsDefaultSection());
    EXPECT_FALSE(section.IsAggregate());
    EXPECT_EQ(section.GetArticleAt(Kv::PageLocation(0, 1, 1), true), nullptr);
    EXPECT_TRUE(section.MatchesLinkKey("pages/"));
    EXPECT_FALSE(section.MatchesLinkKey("PAGES/"));
    EXPECT_EQ(section.MakeLinkKey("a\\b"), "a\\b");
    EXPECT_EQ(section.ResolveRelativeLink("x.kvf"), "x.kvf");
    std::vector<std::string> errors;
    EXPECT_TRUE(section.Validate(errors));
    const std::shared_ptr<Kv::Document> document = section.GetDocument(false);
    EXPECT_EQ(document, section.GetKvfDocument());
    EXPECT_EQ(section.GetKvfDocument()->GetSettings().colour, (KVF::RgbColour{10, 20, 30}));
    EXPECT_EQ(section.GetPage(4), document->GetPage(4));
    EXPECT_EQ(FirstText(*section.GetPage(4)), "Page 9");
}

// Stands in for the index layer's list indexes: the page range of a list file whose lines are
// the first page number, the page count and, for name lists, the section type.
class ListIndex : public Kv::RecordedIndex {
public:
    explicit ListIndex(Record record) : RecordedIndex(std::move(record)) {}

    std::optional<ListedPages> GetListedPages() override {
        const std::vector<std::string> lines = ReadLines();
        if (lines.size() < 2) return ListedPages{-1, 0, GetSectionType()};
        const std::int32_t type = lines.size() > 2 ? std::stoi(lines[2]) : GetSectionType();
        return ListedPages{static_cast<std::int16_t>(std::stoi(lines[0])),
                           static_cast<std::int16_t>(std::stoi(lines[1])), type};
    }
    void SetSection(Kv::Section* section) override {
        RecordedIndex::SetSection(section);
        attached = section;
    }

    Kv::Section* attached = nullptr;

private:
    std::vector<std::string> ReadLines() const {
        std::vector<std::string> lines;
        V5R_Fstream in(GetFiles().main, std::ios::in | std::ios::binary);
        for (std::string line; in.is_open() && std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Kind 2 with an empty font list line (the first "** Section0 **" header: s00), kind 3 with one, a
// kind 2 whose list gives no pages, and kind 2 again without a font list (the fourth header:
// s03).
// clang-format off
const std::vector<std::string> kBookFile = {
    "** Title **", "KVF Book",
    "** Section0 **", "White Pages>Residence", "2", "names.lst", "", "RGB(250,250,250)", "", "",
    "General|Spring|spring.gif|http://example.com|15||Seasonal|top",
    "** Section0 **", "Government<", "3", "gov.lst", "", "RGB(0,0,200)", "s01\\WP.FNT", "",
    "** Section0 **", "Empty", "2", "missing.lst", "", "",
    "** Section0 **", "Business", "2", "business.lst", "", "RGB(1,2)",
};
// clang-format on

class KVFBookTest : public ::testing::Test {
protected:
    KVFBookTest() {
        for (std::int32_t kind : {Kv::Index::kPageRange, Kv::Index::kGovernment}) {
            Kv::RecordedIndex::InstallKind(kind, [](Kv::RecordedIndex::Record record) {
                return std::make_unique<ListIndex>(std::move(record));
            });
        }
    }
    ~KVFBookTest() override {
        Kv::RecordedIndex::InstallKind(Kv::Index::kPageRange, nullptr);
        Kv::RecordedIndex::InstallKind(Kv::Index::kGovernment, nullptr);
    }

    // The book's files, by name under the book folder.
    static std::vector<std::pair<std::string, std::string>> BookFiles() {
        return {
            {"KVF.kvb", Lines(kBookFile)},
            {"names.lst", "3\n2\n6\n"},
            {"gov.lst", "7\n1\n"},
            {"business.lst", "1\n1\n"},
            {"s00/wp.fnt", kHeader},
            {"s00/00/wp0003.kvf", PageText(3)},
            {"s00/00/wp0004.kvf", PageText(4)},
            {"s01/WP.FNT", kHeader},
            {"s01/00/wp0007.kvf", PageText(7)},
            {"s03/wp.fnt", kHeader},
            {"s03/00/wp0001.kvf", PageText(1)},
        };
    }

    static Kv::SectionKVF& KvfAt(Kv::Book& book, std::size_t i) {
        return dynamic_cast<Kv::SectionKVF&>(*book.GetSection(i));
    }

    // Checks the sections that the book file makes, with the folder they were read from.
    static void CheckSections(Kv::Book& book, const std::string& folder) {
        ASSERT_EQ(book.GetSectionCount(), 3u) << ::testing::PrintToString(book.GetLoadMessages());
        const struct {
            const char* name;
            std::int32_t type;
            const char* fontList;
            std::int16_t firstPage;
            std::int16_t pageCount;
            KVF::RgbColour colour;
            const char* lastPage;
        } cases[] = {
            {"Residence", 6, "s00/wp.fnt", 3, 2, {255, 255, 255}, "Page 4"},
            {"Government", 3, "s01/WP.FNT", 7, 1, {0, 0, 200}, "Page 7"},
            {"Business", 5, "s03/wp.fnt", 1, 1, {255, 255, 255}, "Page 1"},
        };
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const auto& c = cases[i];
            Kv::SectionKVF& section = KvfAt(book, i);
            EXPECT_EQ(section.GetName(), c.name);
            EXPECT_EQ(section.GetSectionType(), c.type) << c.name;
            const KVF::KVFDocument::Settings& settings = section.GetKvfDocument()->GetSettings();
            EXPECT_EQ(settings.headerPath, folder + "/" + c.fontList) << c.name;
            EXPECT_EQ(section.GetPageFolder(), folder + "/" + std::string(c.fontList).substr(0, 4))
                << c.name;
            EXPECT_EQ(settings.fontFolder, folder + "/xtr/") << c.name;
            EXPECT_EQ(settings.kind, c.type) << c.name;
            EXPECT_EQ(settings.firstOffset, c.firstPage) << c.name;
            EXPECT_EQ(settings.pageCount, c.pageCount) << c.name;
            EXPECT_EQ(settings.colour, c.colour) << c.name;
            KVF::KvPage* page = section.GetPage(c.pageCount - 1);
            ASSERT_NE(page, nullptr) << c.name;
            EXPECT_EQ(FirstText(*page), c.lastPage) << c.name;
            std::string label;
            section.GetDocument(false)->GetPageLabel(0, label);
            EXPECT_EQ(label, std::to_string(c.firstPage)) << c.name;
        }
        // The residence and government sections sit in their group; the residence section has
        // its banner and its name index, which is told its section (the government one not).
        ASSERT_EQ(book.GetChildCount(), 2u);
        EXPECT_EQ(book.GetChild(0)->GetName(), "White Pages");
        EXPECT_EQ(KvfAt(book, 0).GetSortedBanners().size(), 1u);
        const auto& names = dynamic_cast<ListIndex&>(*KvfAt(book, 0).GetIndex(0));
        EXPECT_EQ(names.GetName(), "Name");
        EXPECT_EQ(names.GetRoleId(), 1);
        EXPECT_EQ(names.GetKind(), Kv::Index::kPageRange);
        EXPECT_EQ(names.attached, &KvfAt(book, 0));
        const auto& government = dynamic_cast<ListIndex&>(*KvfAt(book, 1).GetIndex(0));
        EXPECT_EQ(government.GetName(), "Government");
        EXPECT_EQ(government.GetRoleId(), 3);
        EXPECT_EQ(government.GetKind(), Kv::Index::kGovernment);
        EXPECT_EQ(government.attached, nullptr);
        EXPECT_EQ(book.GetLoadMessages(),
                  (std::vector<std::string>{
                      "Kv::Book::ReadSections(). Section list without pages: \"missing.lst\"",
                      "Kv::Book::ReadSections(). Bad colour: \"RGB(1,2)\""}));
    }
};

TEST_F(KVFBookTest, Section0KindsTwoAndThreeMakePageDescriptionSections) {
    ScratchDir dir;
    for (const auto& [name, bytes] : BookFiles()) dir.Write("KVF/" + name, bytes);
    Kv::Book book("KVF Book", (dir / "KVF").string(), false);
    CheckSections(book, (dir / "KVF").string());
    // Page-description sections are not written back as "** Section4.0 **" records.
    EXPECT_TRUE(KvfAt(book, 0).TestAll());
}

TEST_F(KVFBookTest, WithoutAListIndexTheSectionsAreRefused) {
    Kv::RecordedIndex::InstallKind(Kv::Index::kPageRange, nullptr);
    Kv::RecordedIndex::InstallKind(Kv::Index::kGovernment, nullptr);
    ScratchDir dir;
    for (const auto& [name, bytes] : BookFiles()) dir.Write("KVF/" + name, bytes);
    Kv::Book book("KVF Book", (dir / "KVF").string(), false);
    EXPECT_EQ(book.GetSectionCount(), 0u);
    EXPECT_EQ(book.GetLoadMessages().size(), 5u);
}

// A list that tells its file's fault when asked for its pages.
class FaultyList : public Kv::RecordedIndex {
public:
    explicit FaultyList(Record record) : RecordedIndex(std::move(record)) {}

    std::optional<ListedPages> GetListedPages() override {
        throw v5r::FileFault(GetFiles().main, v5r::FileFault::Kind::kDamaged);
    }
};

// A section whose list cannot be read is kept out; the book keeps its other sections and the
// list's fault, for the window to tell.
TEST_F(KVFBookTest, ASectionWhoseListCannotBeReadIsLeftOutWithItsFault) {
    Kv::RecordedIndex::InstallKind(Kv::Index::kGovernment, [](Kv::RecordedIndex::Record record) {
        return std::make_unique<FaultyList>(std::move(record));
    });
    ScratchDir dir;
    for (const auto& [name, bytes] : BookFiles()) dir.Write("KVF/" + name, bytes);
    Kv::Book book("KVF Book", (dir / "KVF").string(), false);
    ASSERT_EQ(book.GetSectionCount(), 2u);
    EXPECT_EQ(book.GetSection(0)->GetName(), "Residence");
    EXPECT_EQ(book.GetSection(1)->GetName(), "Business");
    ASSERT_EQ(book.GetSectionFaults().size(), 1u);
    EXPECT_EQ(book.GetSectionFaults()[0].GetPath(), (dir / "KVF" / "gov.lst").string());
    EXPECT_EQ(book.GetSectionFaults()[0].GetKind(), v5r::FileFault::Kind::kDamaged);
    // Written back, the book file would lose the section it left out: it is not written.
    const std::string bookFile = ScratchDir::Read(dir / "KVF" / "KVF.kvb");
    EXPECT_FALSE(book.Save(v5r::Version("5.1.0")));
    EXPECT_EQ(ScratchDir::Read(dir / "KVF" / "KVF.kvb"), bookFile);
    // Read again, the book tells its faults afresh.
    book.Unload();
    EXPECT_EQ(book.GetSectionCount(), 2u);
    EXPECT_EQ(book.GetSectionFaults().size(), 1u);
}

TEST_F(KVFBookTest, Section0SectionsReadTheirPagesOverHttp) {
    varolis::testing::InstalledDownloadCache cache;
    NginxServer server;
    for (const auto& [name, bytes] : BookFiles()) server.Put("KVF/" + name, bytes);
    Kv::Book book("KVF Book", server.Url("KVF"), false);
    CheckSections(book, server.Url("KVF"));
}

}  // namespace
