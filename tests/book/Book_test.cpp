// Books: names from folders, the book file read and written, language files, validation,
// export folders.
#include "book/Book.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "book/Preferences_for_windows.h"
#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/FileSizeLimit.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/Thrown.h"

namespace {

namespace fs = std::filesystem;
using Kv::Book;
using varolis::testing::ScratchDir;
using varolis::testing::ThrownText;

struct PathCase {
    const char* path;
    const char* name;
    const char* fileName;
    const char* code;
    std::int32_t year;
};

TEST(Book, NamesCodeAndYearComeFromTheFolder) {
    const PathCase cases[] = {
        {"books\\ABC04", "ABC04", "\\ABC04.kvb", "ABC", 4},
        {"/data/books/xyz19", "xyz19", "/xyz19.kvb", "xyz", 19},
        {"ABC04", "ABC04", "ABC04.kvb", "ABC", 4},
        // Names shorter than two characters: no code, the year from what there is.
        {"/data/7", "7", "/7.kvb", "", 7},
        {"/data/", "", "/.kvb", "", 0},
        {"", "", ".kvb", "", 0},
    };
    for (const PathCase& c : cases) {
        Book book("T", c.path, true);
        EXPECT_EQ(book.GetName(), c.name) << c.path;
        EXPECT_EQ(book.GetFileName(), c.fileName) << c.path;
        EXPECT_EQ(book.GetCode(), c.code) << c.path;
        EXPECT_EQ(book.GetYear(), c.year) << c.path;
    }
}

TEST(Book, DefaultsComeFromTheSkinUnlessTheBookIsBeingCreated) {
    Book fromCatalogue("T", "/x/ABC04", false);
    EXPECT_EQ(fromCatalogue.GetImageFitMode(), "SHRINK");
    EXPECT_EQ(fromCatalogue.GetBannerBackground(), (std::array<std::uint8_t, 3>{100, 145, 204}));
    Book created("T", "/x/ABC04", true);
    EXPECT_EQ(created.GetImageFitMode(), "");
    EXPECT_EQ(created.GetCountryCode(), "us");
}

// Every record kind the book reader knows besides sections, banners and images, written as
// Windows writes it: CR LF line ends, other letter case in the file name.
constexpr const char* kBookFile =
    "** Title **\r\n"
    "Ignored title\r\n"
    "** LinkStyle **\r\n"
    "underline\r\n"
    "** LinkStyleOutsideArticles **\r\n"
    "Box\r\n"
    "** SelectionRGB **\r\n"
    "RGB(1,2,300)\r\n"
    "** MinimumAppVersion **\r\n"
    "4.1.7\r\n"
    "** CompanyCode **\r\n"
    "acme\r\n"
    "** IYPBookInfo **\r\n"
    "first|second\r\n"
    "** NextAutoSectionCode **\r\n"
    "AAAAAABC\r\n"
    "** BookType **\r\n"
    "magazine\r\n"
    "catalog\r\n"
    "** ProductionMode **\r\n"
    "web|f2||f4\r\n"
    "**LinkStyle**\r\n"
    "BOX\r\n";

TEST(Book, ReadsEveryRecordOfAWindowsBookFile) {
    ScratchDir dir;
    fs::create_directories(dir / "ABC04");
    dir.Write("ABC04/abc04.KVB", kBookFile);
    Book book("Title", (dir / "ABC04").string(), true);
    EXPECT_FALSE(book.IsLoaded());
    EXPECT_EQ(book.GetLinkStyle(), 2);
    EXPECT_TRUE(book.IsLoaded());
    EXPECT_EQ(book.GetLinkStyleText(), "UNDERLINE");
    EXPECT_EQ(book.GetLinkStyleOutsideArticles(), 3);
    EXPECT_EQ(book.GetSelectionRGB(), (std::array<std::uint8_t, 3>{1, 2, 255}));
    EXPECT_EQ(book.GetMinimumAppVersion(), v5r::Version("4.1.7"));
    EXPECT_TRUE(book.IsNewerAppRequired(v5r::Version("4.1.6")));
    EXPECT_FALSE(book.IsNewerAppRequired(v5r::Version("4.1.7")));
    EXPECT_EQ(book.GetCompanyCode(), "ACME");
    EXPECT_EQ(book.GetIYPInfo1(), "first");
    EXPECT_EQ(book.GetIYPInfo2(), "second");
    EXPECT_EQ(book.GetNextAutoSectionCode(), "AAAAAABC");
    EXPECT_EQ(book.GetBookType(), 2);
    EXPECT_EQ(book.GetProductionMode(), "WEB");
    EXPECT_EQ(book.GetProductionFile2(), "f2");
    EXPECT_EQ(book.GetProductionFile3(), "");
    EXPECT_EQ(book.GetProductionFile4(), "f4");
    std::vector<std::string> messages;
    EXPECT_TRUE(book.Validate(messages));
    EXPECT_TRUE(messages.empty());
}

TEST(Book, ThePreferredLanguageChoosesTheBookFile) {
    ScratchDir dir;
    fs::create_directories(dir / "ABC04");
    dir.Write("ABC04/ABC04.kvb", "** CompanyCode **\nneutral\n");
    kvwin::Preferences_for_windows prefs(dir / "kvwin.exe", dir / "user.ini");
    prefs.SetLanguage("fra");
    Book neutral("T", (dir / "ABC04").string(), true);
    EXPECT_EQ(neutral.GetCompanyCode(), "NEUTRAL");
    EXPECT_EQ(neutral.GetLanguage(), "ENU");

    dir.Write("ABC04/ABC04FRA.kvb", "** CompanyCode **\nfrench\n");
    Book french("T", (dir / "ABC04").string(), true);
    EXPECT_EQ(french.GetCompanyCode(), "FRENCH");
    EXPECT_EQ(french.GetLanguage(), "FRA");
}

TEST(Book, EdgesOfTheBookFileReader) {
    const std::pair<const char*, std::int32_t> styleCases[] = {
        // A file that ends right after a header: the empty record gives style 0.
        {"** LinkStyle **\nBOX\n** LinkStyle **", 0},
        // A one-line section followed by a header takes the header as its record.
        {"** LinkStyle **\n** LinkStyle **\nBOX\n", 0},
        {"** LinkStyle **\nBOX\n** BookType **\n12\n", 3},
        // Lines written on Windows end with CR LF.
        {"** LinkStyle **\r\nBOX\r\n", 3},
    };
    for (const auto& [text, style] : styleCases) {
        Book book("T", std::string(), v5r::Version());
        std::istringstream in(text);
        EXPECT_TRUE(book.ReadBookFile(in));
        EXPECT_EQ(book.GetLinkStyle(), style) << text;
    }
    Book typed("T", std::string(), v5r::Version());
    std::istringstream in("** BookType **\n12\n** SelectionRGB **\nRGB(9,9)\n");
    typed.ReadBookFile(in);
    EXPECT_EQ(typed.GetBookType(), 12);
    EXPECT_EQ(typed.GetSelectionRGB(), (std::array<std::uint8_t, 3>{255, 0, 0}));
}

TEST(Book, SavedBookFileReadsBackTheSame) {
    ScratchDir dir;
    fs::create_directories(dir / "src" / "ABC04");
    dir.Write("src/ABC04/ABC04.kvb", kBookFile);
    Book original("Title", (dir / "src" / "ABC04").string(), true);
    original.GetLinkStyle();
    ASSERT_TRUE(original.Save(v5r::Version("5.0.1"), (dir / "out" / "ABC04").string()));
    const std::string first = ScratchDir::Read(dir / "out/ABC04/ABC04.kvb");
    EXPECT_NE(first.find("** Title **\r\nTitle\r\n"), std::string::npos);

    Book copy("Title", (dir / "out" / "ABC04").string(), true);
    EXPECT_EQ(copy.GetLinkStyle(), 2);
    EXPECT_EQ(copy.GetSelectionRGB(), original.GetSelectionRGB());
    EXPECT_EQ(copy.GetMinimumAppVersion(), v5r::Version("5.0.1"));
    EXPECT_EQ(copy.GetCompanyCode(), "ACME");
    EXPECT_EQ(copy.GetNextAutoSectionCode(), "AAAAAABC");
    // Saving again writes the same file.
    ASSERT_TRUE(copy.Save(v5r::Version("5.0.1")));
    EXPECT_EQ(ScratchDir::Read(dir / "out/ABC04/ABC04.kvb"), first);
}

TEST(Book, SaveRefusesTextsThatWouldNotReadBack) {
    ScratchDir dir;
    const std::string cases[] = {"two\nlines", "*starred"};
    for (const std::string& title : cases) {
        Book book(title, "ACME", v5r::Version("1.0.0"));
        EXPECT_THROW(book.Save(v5r::Version("1.0.0"), (dir / "B01").string()), V5R_EXCEPTION);
        EXPECT_FALSE(fs::exists(dir / "B01" / "B01.kvb"));
    }
}

TEST(Book, FailedSaveLeavesTheOldFileWhole) {
    ScratchDir dir;
    fs::create_directories(dir / "B01");
    const std::string old = "** CompanyCode **\nOLD\n";
    dir.Write("B01/B01.kvb", old);
    Book book(std::string(64 * 1024, 'T'), (dir / "B01").string(), true);
    EXPECT_EQ(book.GetCompanyCode(), "OLD");
    bool saved = true;
    {
        varolis::testing::FileSizeLimit limit(4096);
        saved = book.Save(v5r::Version("1.0.0"));
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ScratchDir::Read(dir / "B01/B01.kvb"), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "B01"), fs::directory_iterator()), 1);
}

TEST(Book, ValidationNamesTheMissingFolderOrFile) {
    ScratchDir dir;
    std::vector<std::string> messages;
    Book missing("T", (dir / "NONE01").string(), true);
    EXPECT_FALSE(missing.Validate(messages));
    fs::create_directories(dir / "NOKV01");
    Book noFile("T", (dir / "NOKV01").string(), true);
    EXPECT_FALSE(noFile.Validate(messages));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "[51] Book folder missing: " + (dir / "NONE01").string() + ".");
    EXPECT_EQ(messages[1], "[52] KVB file missing: " + (dir / "NOKV01").string() + "/NOKV01.kvb.");
    EXPECT_EQ(ThrownText([&] { missing.GetLinkStyle(); }),
              v5r::FileFault::Text((dir / "NONE01" / "NONE01.kvb").string(),
                                   v5r::FileFault::Kind::kMissing));
}

TEST(Book, ExportFoldersAreMadeAndBounded) {
    ScratchDir dir;
    Book book("T", (dir / "ABC04").string(), true);
    const std::string base = dir.path().string();
    EXPECT_EQ(book.GetDbExportFolder(base), base + "/ABC04_db/");
    EXPECT_TRUE(fs::is_directory(base + "/ABC04_db"));
    EXPECT_EQ(book.GetHtmlExportFile(base, 7), base + "/ABC04htm/007/");
    EXPECT_EQ(book.GetTopCategoryFile(base, 12), base + "/ABC04_db/012top_cat.out");
    EXPECT_THROW(book.GetHtmlExportFolder(base + "/" + std::string(260, 'x')), V5R_EXCEPTION);
}

}  // namespace
