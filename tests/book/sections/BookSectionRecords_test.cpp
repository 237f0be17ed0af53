// The book file's section and index records: sections with their groups, types, default
// indexes and attributes; records that cannot be used refused one by one; and the records
// written back and read again.
#include "book/sections/BookSectionRecords.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/RecordedIndex.h"
#include "book/sections/SectionPDF.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/Version.h"
#include "tests/book/sections/SectionFixtures.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ScratchDir;

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

const std::vector<std::string> kBookFile = {
    "** Title **",
    "Test Book",
    "** SectionPDF **",
    "Yellow Pages>Plumbers|s01.pdf|||",
    "General|Spring|spring.gif|http://example.com|15||Seasonal|top",
    "Banner|Ignored|x.gif|http://example.com|15",
    "** SectionPDF **",
    "Roofers<|s01.pdf",
    "** SectionPDF **",
    "Help|help.pdf",
    "** Section4.0 **",
    "Front|1|front.pdf",
    "** SectionPDF **",
    "Listings|s01.pdf|||names.map",
    "** Section4.0 **",
    "White Pages>Residence|5|s01.pdf|12|aggreggate",
    "Index4.0|Names|1|3|names.map|enu",
    "Index4.0|Words|8|7|words.idx|enu|words.flat|words.kvz",
    "Index4.0|Five|4|5|five.map|enu",
    "Index4.0|Heads|2|1||enu",
    "Index4.0|BadRole|x|3|names.map|enu",
    "Index4.0|Outside|1|3|..\\..\\names.map|enu",
    "NumberOfColumns|4",
    "DefaultColumnsToDisplay|2.5",
    "PopularHeading4.0|ph.txt",
    "DefaultSection",
    "Interactivity|off",
    "OverlayRGB|RGB(10,20,30)",
    "SmartBookmark|Label|3|text",
    "Banner|B|b.gif|app:x|5",
    "SectionImage|s01.pdf",
    "DisableIncrementalAccess",
    "FacingModeFlipped",
    "SectionGroupType|3",
    "AlternateRenderFlags|x",
    "OverlayRGB|red",
    "** Section4.0 **",
    "Bad|x|s01.pdf",
    "NumberOfColumns|9",
    "** SectionPDF **",
    "Escape|..\\..\\other.pdf",
    "** Section4.0 **",
    "Business<|6|s01.pdf",
    "** Section0 **",
    "Pages",
    "9",
    "names.lst",
    "",
    "",
    "** Section0 **",
    "Sect0",
    "4",
    "s01.pdf",
    "",
    "RGB(1,2,3)",
};

class BookSectionRecordsTest : public ::testing::Test {
protected:
    BookSectionRecordsTest() {
        fs::create_directories(dir_ / "B105");
        dir_.Write("B105/s01.pdf", varolis::testing::ThreadedSectionPdf());
        dir_.Write("B105/B105.kvb", Lines(kBookFile));
    }

    std::string Folder() const { return (dir_ / "B105").string(); }

    static Kv::SectionPDF& SectionAt(Kv::Book& book, std::size_t i) {
        return dynamic_cast<Kv::SectionPDF&>(*book.GetSection(i));
    }

    static std::vector<std::string> Descriptors(Kv::Section& section) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < section.GetIndexCount(); ++i) {
            std::ostringstream text;
            section.GetIndex(i)->WriteDescriptor(text);
            out.push_back(text.str());
        }
        return out;
    }

    ScratchDir dir_;
};

TEST_F(BookSectionRecordsTest, SectionsGetTheirGroupsTypesAndIndexes) {
    Kv::Book book("Test Book", Folder(), false);
    ASSERT_EQ(book.GetSectionCount(), 7u);
    const struct {
        const char* name;
        std::int32_t type;
        std::vector<std::string> indexes;
    } cases[] = {
        {"Plumbers", 4, {"Business Heading|2|1"}},
        {"Roofers", 4, {"Business Heading|2|1"}},
        {"Front", 1, {}},
        {"Listings", 4, {"Business Name|1|3|names.map", "Business Heading|2|1"}},
        {"Residence", 5, {"Names|1|3|names.map", "Words|8|7", "Five|4|3|five.map", "Heads|2|1"}},
        {"Business", 6, {}},
        {"Sect0", 1, {"Table of Contents|3|2"}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Kv::SectionPDF& section = SectionAt(book, i);
        EXPECT_EQ(section.GetName(), cases[i].name);
        EXPECT_EQ(section.GetSectionType(), cases[i].type) << cases[i].name;
        EXPECT_EQ(Descriptors(section), cases[i].indexes) << cases[i].name;
        EXPECT_EQ(section.GetPdfPath(), Folder() + "/" + section.GetPdfFileName()) << cases[i].name;
    }
    // The book's tree: the group Yellow Pages, Front, Listings, the group White Pages, Sect0.
    ASSERT_EQ(book.GetChildCount(), 5u);
    EXPECT_EQ(book.GetChild(0)->GetName(), "Yellow Pages");
    EXPECT_EQ(book.GetChild(0)->GetChildCount(), 2u);
    EXPECT_EQ(book.GetChild(3)->GetName(), "White Pages");
    EXPECT_EQ(book.GetChild(3)->GetChild(1)->GetName(), "Business");
}

TEST_F(BookSectionRecordsTest, EveryIndexFormatNumberMakesItsKind) {
    const struct {
        std::int32_t format;
        std::int32_t kind;
    } cases[] = {
        {Kv::Index::kArticle, Kv::Index::kArticle},   {Kv::Index::kOutline, Kv::Index::kOutline},
        {Kv::Index::kMapFile, Kv::Index::kMapFile},   {Kv::Index::kPageRange, Kv::Index::kMapFile},
        {Kv::Index::kGovernment, Kv::Index::kMapFile}, {Kv::Index::kPowerSearch, Kv::Index::kMapFile},
        {Kv::Index::kFreeText, Kv::Index::kFreeText}, {0, Kv::Index::kMapFile},
        {8, Kv::Index::kMapFile},                      {99, Kv::Index::kMapFile},
    };
    std::vector<std::string> lines = {"** Title **", "Kinds", "** Section4.0 **", "Kinds|5|s01.pdf"};
    for (const auto& c : cases) {
        lines.push_back("Index4.0|F" + std::to_string(c.format) + "|1|" + std::to_string(c.format) +
                        "|f.map|enu");
    }
    dir_.Write("B105/B105.kvb", Lines(lines));
    Kv::Book book("Kinds", Folder(), false);
    ASSERT_EQ(book.GetSectionCount(), 1u);
    auto& section = dynamic_cast<Kv::Section&>(*book.GetSection(0));
    ASSERT_EQ(section.GetIndexCount(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(section.GetIndex(i)->GetKind(), cases[i].kind) << "format " << cases[i].format;
    }
}

TEST_F(BookSectionRecordsTest, AttributesAndBannersReachTheirSection) {
    Kv::Book book("Test Book", Folder(), false);
    Kv::SectionPDF& plumbers = SectionAt(book, 0);
    ASSERT_EQ(plumbers.GetSortedBanners().size(), 1u);
    const Kv::Banner& spring = plumbers.GetSortedBanners()[0];
    EXPECT_EQ(spring.GetName(), "Spring");
    EXPECT_EQ(spring.GetGroup(), "SEASONAL");
    EXPECT_EQ(spring.GetDisplaySeconds(), 15);
    EXPECT_EQ(spring.GetNumber(), 1);
    EXPECT_EQ(spring.GetImage()->GetFileName(), Folder() + "/spring.gif");

    Kv::SectionPDF& residence = SectionAt(book, 4);
    EXPECT_EQ(residence.GetRecordNumber(), 12);
    EXPECT_TRUE(residence.IsAggregate());
    EXPECT_EQ(residence.GetColumnCount(), 4);
    EXPECT_FLOAT_EQ(residence.GetColumnsToDisplay(), 2.5f);
    EXPECT_EQ(residence.GetPopularHeadingFile(), Folder() + "/ph.txt");
    EXPECT_TRUE(residence.IsDefaultSection());
    EXPECT_FALSE(residence.IsInteractive());
    EXPECT_TRUE(residence.HasOverlayRGB());
    EXPECT_EQ(residence.GetOverlayRGB(), (std::array<std::uint8_t, 3>{10, 20, 30}));
    ASSERT_EQ(residence.GetSmartBookmarks().size(), 1u);
    EXPECT_EQ(residence.GetSmartBookmarks()[0].number, 3);
    EXPECT_EQ(residence.GetSortedBanners().size(), 1u);
    EXPECT_EQ(residence.GetSectionImageName(), "s01.pdf");
    EXPECT_FALSE(residence.IsIncrementalAccess());
    EXPECT_TRUE(residence.IsFacingModeFlipped());
    EXPECT_EQ(residence.GetGroupType(), 3);
    const auto& names = dynamic_cast<const Kv::RecordedIndex&>(*residence.GetIndex(0));
    EXPECT_TRUE(names.IsAggregate());
    const auto& words = dynamic_cast<const Kv::RecordedIndex&>(*residence.GetIndex(1));
    EXPECT_EQ(words.GetFiles().compressedFlat, Folder() + "/words.kvz");
    EXPECT_EQ(words.GetTitle(), "enu");
    EXPECT_FALSE(dynamic_cast<const Kv::RecordedIndex&>(*residence.GetIndex(2)).IsAggregate());
}

// Each record that cannot be used is refused with its own text; the sections around it load.
TEST_F(BookSectionRecordsTest, BadRecordsAreRefusedOneByOne) {
    Kv::Book book("Test Book", Folder(), false);
    EXPECT_EQ(book.GetSectionCount(), 7u);
    const std::vector<std::string> expected = {
        "Kv::Book::ReadSections(). Index record with a bad number: \"BadRole\"",
        "Kv::Book::ReadSections(). File outside the book folder: \"..\\..\\names.map\"",
        "Kv::Book::ReadSections(). Attribute with a bad number: \"AlternateRenderFlags\"",
        "Kv::Book::ReadSections(). Bad colour: \"red\"",
        "Kv::Book::ReadSections(). Section record with a bad number: \"Bad|x|s01.pdf\"",
        "Kv::Book::ReadSections(). File outside the book folder: \"..\\..\\other.pdf\"",
        "Kv::Book::ReadSections(). Section kind not available: \"9\"",
    };
    EXPECT_EQ(book.GetLoadMessages(), expected);
    // The sections of the records after a refused one open as usual.
    EXPECT_EQ(SectionAt(book, 6).GetDocument(false)->GetPageCount(), 4);
}

// Links inside the book folder are followed only where they stay inside it.
TEST(BookSectionRecords, LinksOutOfTheBookFolderAreRefused) {
    ScratchDir dir;
    fs::create_directories(dir / "B105");
    fs::create_directories(dir / "outside");
    dir.Write("outside/secret.pdf", varolis::testing::ThreadedSectionPdf());
    dir.Write("B105/s01.pdf", varolis::testing::ThreadedSectionPdf());
    fs::create_symlink(dir / "outside/secret.pdf", dir / "B105/linked.pdf");
    fs::create_directory_symlink(dir / "outside", dir / "B105/sub");
    fs::create_symlink("s01.pdf", dir / "B105/alias.pdf");
    dir.Write("B105/B105.kvb", Lines({"** SectionPDF **", "Linked|linked.pdf",
                                      "** SectionPDF **", "Folder|sub/secret.pdf",
                                      "** SectionPDF **", "Alias|alias.pdf"}));
    Kv::Book book("Test Book", (dir / "B105").string(), false);
    ASSERT_EQ(book.GetSectionCount(), 1u);
    EXPECT_EQ(book.GetSection(0)->GetName(), "Alias");
    const std::vector<std::string> expected = {
        "Kv::Book::ReadSections(). File outside the book folder: \"linked.pdf\"",
        "Kv::Book::ReadSections(). File outside the book folder: \"sub/secret.pdf\"",
    };
    EXPECT_EQ(book.GetLoadMessages(), expected);
}

// A title that is nothing but group markers names no section: refused on reading, as the
// writer refuses it, so the book still saves and reads back the same.
TEST(BookSectionRecords, ATitleOfOnlyGroupMarkersIsRefusedAndTheBookSaves) {
    ScratchDir dir;
    fs::create_directories(dir / "B105");
    dir.Write("B105/s01.pdf", varolis::testing::ThreadedSectionPdf());
    dir.Write("B105/B105.kvb", Lines({"** SectionPDF **", ">>|s01.pdf", "** Section4.0 **",
                                      ">|4|s01.pdf", "** SectionPDF **", "Kept|s01.pdf"}));
    {
        Kv::Book book("Test Book", (dir / "B105").string(), false);
        ASSERT_EQ(book.GetSectionCount(), 1u);
        const std::vector<std::string> expected = {
            "Kv::Book::ReadSections(). Section without a title: \">>\"",
            "Kv::Book::ReadSections(). Section without a title: \">\"",
        };
        EXPECT_EQ(book.GetLoadMessages(), expected);
        EXPECT_TRUE(book.Save(v5r::Version("4.2.0")));
    }
    Kv::Book again("Test Book", (dir / "B105").string(), false);
    ASSERT_EQ(again.GetSectionCount(), 1u);
    EXPECT_EQ(again.GetSection(0)->GetName(), "Kept");
}

TEST_F(BookSectionRecordsTest, SectionRecordsRoundTripWithGroupsTypesAndIndexes) {
    std::vector<std::vector<std::string>> first;
    {
        Kv::Book book("Test Book", Folder(), false);
        for (std::size_t i = 0; i < book.GetSectionCount(); ++i) {
            first.push_back(Descriptors(SectionAt(book, i)));
        }
        ASSERT_TRUE(book.Save(v5r::Version("4.2.0")));
    }
    const std::string written = ScratchDir::Read(dir_ / "B105" / "B105.kvb");
    for (const char* line :
         {"Yellow Pages>Plumbers|4|s01.pdf", "Roofers<|4|s01.pdf",
          "White Pages>Residence|5|s01.pdf|12", "Business<|6|s01.pdf",
          "General|Spring|spring.gif|http://example.com|15||SEASONAL|TOP",
          "PopularHeading4.0|ph.txt",
          "DefaultSection", "DefaultColumnsToDisplay|2.5", "SectionImage|s01.pdf"}) {
        EXPECT_NE(written.find(std::string(line) + "\r\n"), std::string::npos) << line << "\n"
                                                                               << written;
    }
    Kv::Book again("Test Book", Folder(), false);
    ASSERT_EQ(again.GetSectionCount(), first.size());
    EXPECT_TRUE(again.GetLoadMessages().empty());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(Descriptors(SectionAt(again, i)), first[i]) << i;
    }
    EXPECT_EQ(again.GetChild(0)->GetName(), "Yellow Pages");
    EXPECT_EQ(again.GetChild(0)->GetChildCount(), 2u);
    EXPECT_EQ(again.GetChild(3)->GetChildCount(), 2u);
}

TEST_F(BookSectionRecordsTest, ABrochureSectionIsSavedUnderTheNextSectionCode) {
    Kv::Book book("Test Book", Folder(), false);
    ASSERT_EQ(book.GetSectionCount(), 7u);
    book.AddSection(std::make_unique<Kv::SectionPDF>("Brochure", 1, &book, 0));
    ASSERT_TRUE(book.Save(v5r::Version("4.2.0")));
    EXPECT_TRUE(fs::exists(dir_ / "B105" / "AAAAAAAA" / "AAAAAAAA.KVP"));
    EXPECT_EQ(book.GetNextAutoSectionCode(), "AAAAAAAB");
    Kv::Book again("Test Book", Folder(), false);
    ASSERT_EQ(again.GetSectionCount(), 8u);
    EXPECT_EQ(SectionAt(again, 7).GetPdfFileName(), "AAAAAAAA/AAAAAAAA.KVP");
}

// The code advanced by the first save is the one read back, so a section added after the
// reload gets a file of its own instead of the first section's.
TEST_F(BookSectionRecordsTest, ASecondBrochureSectionAfterAReloadGetsTheNextCode) {
    {
        Kv::Book book("Test Book", Folder(), false);
        auto brochure = std::make_unique<Kv::SectionPDF>("Brochure", 1, &book, 0);
        brochure->AppendPage(SectionAt(book, 6).GetPdfDocument(false)->GetPage(0), "First");
        book.AddSection(std::move(brochure));
        ASSERT_TRUE(book.Save(v5r::Version("4.2.0")));
    }
    const fs::path first = dir_ / "B105" / "AAAAAAAA" / "AAAAAAAA.KVP";
    const std::string firstBytes = ScratchDir::Read(first);
    {
        Kv::Book book("Test Book", Folder(), false);
        EXPECT_EQ(book.GetNextAutoSectionCode(), "AAAAAAAB");
        auto second = std::make_unique<Kv::SectionPDF>("Second", 1, &book, 0);
        second->AppendPage(SectionAt(book, 6).GetPdfDocument(false)->GetPage(2), "Third");
        book.AddSection(std::move(second));
        ASSERT_TRUE(book.Save(v5r::Version("4.2.0")));
    }
    EXPECT_TRUE(fs::exists(dir_ / "B105" / "AAAAAAAB" / "AAAAAAAB.KVP"));
    EXPECT_EQ(ScratchDir::Read(first), firstBytes);
    Kv::Book again("Test Book", Folder(), false);
    ASSERT_EQ(again.GetSectionCount(), 9u);
    EXPECT_EQ(SectionAt(again, 7).GetPdfFileName(), "AAAAAAAA/AAAAAAAA.KVP");
    EXPECT_EQ(SectionAt(again, 8).GetPdfFileName(), "AAAAAAAB/AAAAAAAB.KVP");
    EXPECT_EQ(again.GetNextAutoSectionCode(), "AAAAAAAC");
}

// A book file saved with a next section code already in use (as an earlier build left them)
// must not make the next brochure overwrite that section's file, nor a folder that exists.
TEST_F(BookSectionRecordsTest, ANewBrochureNeverTakesACodeInUse) {
    {
        Kv::Book book("Test Book", Folder(), false);
        auto brochure = std::make_unique<Kv::SectionPDF>("Brochure", 1, &book, 0);
        brochure->AppendPage(SectionAt(book, 6).GetPdfDocument(false)->GetPage(0), "First");
        book.AddSection(std::move(brochure));
        ASSERT_TRUE(book.Save(v5r::Version("4.2.0")));
    }
    const fs::path bookFile = dir_ / "B105" / "B105.kvb";
    std::string text = ScratchDir::Read(bookFile);
    const std::string stale = "** NextAutoSectionCode **\r\nAAAAAAAB\r\n";
    ASSERT_NE(text.find(stale), std::string::npos) << text;
    text.replace(text.find(stale), stale.size(), "");
    dir_.Write("B105/B105.kvb", text);
    fs::create_directories(dir_ / "B105" / "aaaaaaab");
    const fs::path first = dir_ / "B105" / "AAAAAAAA" / "AAAAAAAA.KVP";
    const std::string firstBytes = ScratchDir::Read(first);
    {
        Kv::Book book("Test Book", Folder(), false);
        ASSERT_EQ(book.GetNextAutoSectionCode(), "AAAAAAAA");
        auto second = std::make_unique<Kv::SectionPDF>("Second", 1, &book, 0);
        second->AppendPage(SectionAt(book, 6).GetPdfDocument(false)->GetPage(2), "Third");
        book.AddSection(std::move(second));
        ASSERT_TRUE(book.Save(v5r::Version("4.2.0")));
    }
    EXPECT_EQ(ScratchDir::Read(first), firstBytes);
    EXPECT_TRUE(fs::is_empty(dir_ / "B105" / "aaaaaaab"));
    Kv::Book again("Test Book", Folder(), false);
    ASSERT_EQ(again.GetSectionCount(), 9u);
    EXPECT_EQ(SectionAt(again, 7).GetPdfFileName(), "AAAAAAAA/AAAAAAAA.KVP");
    EXPECT_EQ(SectionAt(again, 8).GetPdfFileName(), "AAAAAAAC/AAAAAAAC.KVP");
    EXPECT_EQ(again.GetNextAutoSectionCode(), "AAAAAAAD");
}

TEST_F(BookSectionRecordsTest, TheLastDefaultSectionIsTheDefault) {
    Kv::Book book("Test Book", Folder(), false);
    EXPECT_EQ(book.GetDefaultSection(), book.GetSection(4));
    SectionAt(book, 5).SetDefaultSection(true);
    SectionAt(book, 1).SetDefaultSection(true);
    EXPECT_EQ(book.GetDefaultSection(), book.GetSection(5));
    SectionAt(book, 4).SetDefaultSection(false);
    SectionAt(book, 5).SetDefaultSection(false);
    SectionAt(book, 1).SetDefaultSection(false);
    EXPECT_EQ(book.GetDefaultSection(), nullptr);
}

TEST_F(BookSectionRecordsTest, ALinkFindsTheFirstSectionOfItsFile) {
    Kv::Book book("Test Book", Folder(), false);
    Kv::SectionPDF& front = SectionAt(book, 2);
    const struct {
        const char* link;
        bool found;
        std::size_t index;
    } cases[] = {{"front.pdf", true, 2}, {"s01.pdf", true, 0}, {"..\\B105\\s01.pdf", true, 0},
                 {"missing.pdf", false, 0}};
    for (const auto& c : cases) {
        bool found = !c.found;
        EXPECT_EQ(book.FindSectionFor(c.link, front, found), c.index) << c.link;
        EXPECT_EQ(found, c.found) << c.link;
    }
}

// A section inside a group leaves that group; the other sections and groups stay, and a
// brochure's own file goes with it.
TEST_F(BookSectionRecordsTest, RemovingASectionTakesItFromItsGroup) {
    Kv::Book book("Test Book", Folder(), false);
    book.RemoveSection(1);
    ASSERT_EQ(book.GetSectionCount(), 6u);
    EXPECT_EQ(book.GetSection(1)->GetName(), "Front");
    ASSERT_EQ(book.GetChildCount(), 5u);
    EXPECT_EQ(book.GetChild(0)->GetChildCount(), 1u);
    EXPECT_EQ(book.GetChild(0)->GetChild(0)->GetName(), "Plumbers");
    EXPECT_EQ(book.GetChild(1)->GetName(), "Front");

    book.AddSection(std::make_unique<Kv::SectionPDF>("Brochure", 1, &book, 0));
    ASSERT_TRUE(book.Save(v5r::Version("4.2.0")));
    const fs::path file = dir_ / "B105" / "AAAAAAAA" / "AAAAAAAA.KVP";
    ASSERT_TRUE(fs::exists(file));
    book.RemoveSection(6);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(book.GetSectionCount(), 6u);
    EXPECT_EQ(book.GetChildCount(), 5u);
    book.RemoveSection(6);
    EXPECT_EQ(book.GetSectionCount(), 6u);
}

TEST_F(BookSectionRecordsTest, AnExportOlderThanTheBookFileIsOutOfDate) {
    Kv::Book book("Test Book", Folder(), false);
    const fs::path bookFile = dir_ / "B105" / "B105.kvb";
    const fs::path exported = dir_.Write("export.txt", "x");
    EXPECT_TRUE(book.IsExportOutOfDate((dir_ / "missing.txt").string()));
    fs::last_write_time(exported, fs::last_write_time(bookFile) + std::chrono::seconds(5));
    EXPECT_FALSE(book.IsExportOutOfDate(exported.string()));
    fs::last_write_time(exported, fs::last_write_time(bookFile) - std::chrono::seconds(5));
    EXPECT_TRUE(book.IsExportOutOfDate(exported.string()));
}

TEST(SectionTypes, TitleAndGroupDecideTheType) {
    const struct {
        const char* title;
        const char* group;
        const char* map;
        std::int32_t type;
    } cases[] = {
        {"Residence", "White Pages", "", 5},
        {"Business", "White Pages", "", 6},
        {"Residence/Business", "White Pages", "", 7},
        {"Government", "White Pages", "", 3},
        {"White Pages", "Book", "", 7},
        {"X", "Yellow Pages", "", 4},
        {"Government", "Book", "", 3},
        {"Outlying Towns", "Book", "", 7},
        {"X", "Surrounding", "", 7},
        {"X", "Book", "n.map", 4},
        {"X", "Book", "", 1},
        {"residence", "white pages", "", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Kv::BookSectionRecords::ClassifySectionType(c.title, c.group, c.map), c.type)
            << c.title << " / " << c.group;
    }
    EXPECT_TRUE(Kv::BookSectionRecords::IsHelpSection("hElP"));
    EXPECT_FALSE(Kv::BookSectionRecords::IsHelpSection("Help me"));
}

}  // namespace
