// The catalogue file: reading as the publishers write it, saving and reading back, and the
// guards on what a catalogue may name and delete.
#include "book/Archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/FileSizeLimit.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/Thrown.h"

namespace {

namespace fs = std::filesystem;
using Kv::Archive;
using varolis::testing::ScratchDir;
using varolis::testing::ThrownText;

// A catalogue with every section the reader knows, as written on Windows.
constexpr const char* kCatalogue =
    "3.2.1\r\n"
    "anything\r\n"
    "4.0.0\r\n"
    "\r\n"
    "** Name **\r\n"
    "Metro Directories\r\n"
    "** Books **\r\n"
    "Metro White Pages\r\n"
    "WHP 05\r\n"
    "Metro Yellow Pages\r\n"
    "sub\\YEL05\r\n"
    "\r\n"
    "Ignored\r\n"
    "ign05\r\n"
    "** Index4.0 **\r\n"
    "Bookmarks|9|1|idx\\bookmarks.map|extra\r\n"
    "Headings|4|3|headings.map\r\n"
    "** Official2 **\r\n"
    "true\r\n"
    "** Protocol2 **\r\n"
    "wan\r\n"
    "** Parent Archive **\r\n"
    "http://example.invalid/parent/_bksinst.kva\r\n"
    "** Historical Archive **\r\n"
    "http://example.invalid/old/_bksinst.kva\r\n"
    "** Detail **\r\n"
    "on\r\n"
    "log.example.invalid\r\n"
    "** NextAutoBookCode **\r\n"
    "AAAAAZ\r\n"
    "** DefaultBookCode **\r\n"
    "YEL\r\n"
    "** DeliveryMethod **\r\n"
    "CD\r\n"
    "** URL Wrapping **\r\n"
    "ON\r\n"
    "http://wrap.example.invalid/r?\r\n"
    "** Shortcut **\r\n"
    "My Town\r\n";

fs::path WriteCatalogue(const ScratchDir& dir, const std::string& text,
                        const std::string& name = "_bksinst.kva") {
    fs::create_directories(dir / "data" / "cat");
    return dir.Write("data/cat/" + name, text);
}

// The data folder is the one above the catalogue's, except at a server's root, which has none
// above it: the messages that name the data then name the server.
TEST(Archive, TheDataFolderOfAnOnlineCatalogueKeepsItsServer) {
    const struct {
        const char* catalogue;
        const char* data;
    } cases[] = {
        {"http://127.0.0.1:9/x.kva", "http://127.0.0.1:9/"},
        {"https://books.example.invalid/_bksinst.kva", "https://books.example.invalid/"},
        {"http://127.0.0.1:9/books/_bksinst.kva", "http://127.0.0.1:9/"},
        {"http://127.0.0.1:9/a/books/_bksinst.kva", "http://127.0.0.1:9/a/"},
    };
    for (const auto& c : cases) {
        Archive archive(c.catalogue, true);
        EXPECT_EQ(archive.GetPath(), c.data) << c.catalogue;
    }
}

TEST(Archive, ReadsEverySectionOfAWindowsCatalogue) {
    ScratchDir dir;
    // Written as "_BKSINST.KVA", asked for as "_bksinst.kva".
    WriteCatalogue(dir, kCatalogue, "_BKSINST.KVA");
    const std::string folder = (dir / "data" / "cat").string() + "/";
    Archive archive(folder + "_bksinst.kva", true);
    EXPECT_EQ(archive.GetDisplayName(), "Metro Directories");
    EXPECT_EQ(archive.GetFolder(), folder);
    EXPECT_EQ(archive.GetPath(), (dir / "data").string() + "/");
    EXPECT_EQ(archive.GetFileVersion(), v5r::Version("3.2.1"));
    EXPECT_TRUE(archive.IsNewerAppRequired(v5r::Version("3.9.9")));
    EXPECT_FALSE(archive.IsNewerAppRequired(v5r::Version("4.0.0")));
    ASSERT_EQ(archive.GetBookCount(), 2u);
    EXPECT_EQ(archive.GetBook(0)->GetTitle(), "Metro White Pages");
    EXPECT_EQ(archive.GetBook(0)->GetFolder(), folder + "WHP05");
    EXPECT_EQ(archive.GetBook(1)->GetFolder(), folder + "sub/YEL05");
    EXPECT_EQ(archive.GetBook(1)->GetCode(), "YEL");
    EXPECT_EQ(archive.GetBook(1)->GetCatalogueName(), "Metro Directories");
    EXPECT_TRUE(archive.GetBook(1)->GetWrapLinks());
    Kv::CatalogueIndexLine* index = archive.FirstIndex();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->GetName(), "Bookmarks");
    EXPECT_EQ(index->GetRoleId(), 9);
    EXPECT_EQ(index->GetPath(), folder + "idx/bookmarks.map");
    EXPECT_EQ(archive.NextIndex()->GetName(), "Headings");
    EXPECT_EQ(archive.NextIndex(), nullptr);
    EXPECT_TRUE(archive.IsOfficial());
    EXPECT_TRUE(archive.IsOnline());
    EXPECT_EQ(archive.GetParentArchive()->GetFilePath(),
              "http://example.invalid/parent/_bksinst.kva");
    EXPECT_NE(archive.GetHistoricalArchive(), nullptr);
    EXPECT_TRUE(archive.IsPageViewLogOn());
    EXPECT_EQ(archive.GetPageViewLogHost(), "log.example.invalid");
    EXPECT_EQ(archive.GetNextAutoBookCode(), "AAAAAZ");
    EXPECT_EQ(archive.GetDefaultBook(), archive.GetBook(1));
    EXPECT_EQ(archive.GetDeliveryMethod(), "CD");
    EXPECT_TRUE(archive.IsUrlWrapping());
    EXPECT_EQ(archive.GetUrlWrapperBase(), "http://wrap.example.invalid/r?");
    EXPECT_TRUE(archive.HasShortcut());
    EXPECT_EQ(archive.GetShortcutName(), "MY TOWN");
    bool found = false;
    EXPECT_EQ(archive.FindBookByName("Metro Y", found), 1u);
    EXPECT_TRUE(found);
    archive.FindBookByName("metro", found);
    EXPECT_FALSE(found);
    EXPECT_EQ(archive.FindBookByCode("WHP", 5, found), 0u);
    EXPECT_TRUE(found);
    archive.FindBookByCode("WHP", 6, found);
    EXPECT_FALSE(found);
}

struct EdgeCase {
    const char* text;
    bool online;
    bool wrapping;
    std::string shortcut;
    v5r::Version minimum;
};

TEST(Archive, EdgesOfTheCatalogueReader) {
    const EdgeCase cases[] = {
        {"** Books **\nA\nabc01\n", false, true, "", v5r::Version()},
        {"1.0.0\n** Name **\n2.0.0\n", false, true, "", v5r::Version("2.0.0")},
        {"** Protocol2 **\nLAN\n** Official2 **\nTRUE\n", false, true, "", v5r::Version()},
        {"** Official2 **\nTRUE\n", true, true, "", v5r::Version()},
        {"** URL Wrapping **\noff\n", false, false, "", v5r::Version()},
        {"** Shortcut **\nON\nMy Town\n", false, true, "My Town", v5r::Version()},
        {"** Official2 **\n** Protocol2 **\nWAN\n", true, true, "", v5r::Version()},
    };
    ScratchDir dir;
    for (const EdgeCase& c : cases) {
        Archive archive(WriteCatalogue(dir, c.text).string(), true);
        EXPECT_EQ(archive.IsOnline(), c.online) << c.text;
        EXPECT_EQ(archive.IsUrlWrapping(), c.wrapping) << c.text;
        EXPECT_EQ(archive.GetShortcutName(), c.shortcut) << c.text;
        EXPECT_EQ(archive.GetMinimumAppVersion(), c.minimum) << c.text;
    }
}

TEST(Archive, AMissingFileFailsEveryAccessor) {
    ScratchDir dir;
    const std::string path = (dir / "none" / "_bksinst.kva").string();
    Archive archive(path, true);
    const std::string missing = v5r::FileFault::Text(path, v5r::FileFault::Kind::kMissing);
    EXPECT_EQ(ThrownText([&] { archive.GetBookCount(); }), missing);
    EXPECT_EQ(ThrownText([&] { archive.GetDisplayName(); }), missing);
}

TEST(Archive, PathsThatLeaveTheCatalogueAreRefused) {
    const char* cases[] = {
        "** Books **\nA\n../outside01\n",
        "** Books **\nA\n/etc/abc01\n",
        "** Books **\nA\nsub\\..\\..\\abc01\n",
        "** Books **\nA\nhttp://other.invalid/abc01\n",
        "** Books **\nA\nC:\\books\\abc01\n",
        "** Index4.0 **\nI|1|3|..\\..\\x.map\n",
        "** Index4.0 **\nI|1|3|//other.invalid/x.map\n",
    };
    ScratchDir dir;
    for (const char* text : cases) {
        Archive archive(WriteCatalogue(dir, text).string(), true);
        EXPECT_THROW(archive.LoadArchiveFile(), V5R_EXCEPTION) << text;
    }
    // A load refused part-way leaves nothing behind for the next one.
    Archive archive(WriteCatalogue(dir, "** Books **\nA\nabc01\nB\n../x01\n").string(), true);
    EXPECT_THROW(archive.GetBookCount(), V5R_EXCEPTION);
    WriteCatalogue(dir, "** Books **\nA\nabc01\n");
    EXPECT_EQ(archive.GetBookCount(), 1u);
}

// Links inside the catalogue folder are followed before a path is taken as inside it.
TEST(Archive, PathsThroughALinkOutOfTheCatalogueAreRefused) {
    ScratchDir dir;
    fs::create_directories(dir / "outside" / "abc01");
    dir.Write("outside/secret.map", "secret");
    fs::create_directories(dir / "data" / "cat");
    fs::create_directory_symlink(dir / "outside", dir / "data" / "cat" / "lnk");
    // A linked folder is refused when the catalogue is read, before anything could delete
    // through it.
    const char* cases[] = {
        "** Books **\nA\nlnk\\abc01\n",
        "** Index4.0 **\nI|1|3|lnk\\secret.map\n",
        "** Index4.0 **\nI|1|3|lnk/../lnk/secret.map\n",
    };
    for (const char* text : cases) {
        Archive archive(WriteCatalogue(dir, text).string(), true);
        EXPECT_THROW(archive.LoadArchiveFile(), V5R_EXCEPTION) << text;
    }
    EXPECT_TRUE(fs::exists(dir / "outside" / "abc01"));
}

// Blank lines among the index lines name no index and end nothing.
TEST(Archive, BlankLinesAmongTheIndexesAreSkipped) {
    ScratchDir dir;
    Archive archive(WriteCatalogue(dir,
                                   "** Index4.0 **\r\n\r\nA|1|3|a.map\r\n\nB|2|3|b.map\r\n\r\n"
                                   "** Name **\r\nN\r\n")
                        .string(),
                    true);
    Kv::CatalogueIndexLine* index = archive.FirstIndex();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->GetName(), "A");
    index = archive.NextIndex();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->GetName(), "B");
    EXPECT_EQ(archive.NextIndex(), nullptr);
    EXPECT_EQ(archive.GetDisplayName(), "N");
}

TEST(Archive, SavedCatalogueReadsBackTheSame) {
    ScratchDir dir;
    WriteCatalogue(dir, kCatalogue);
    for (const char* folder : {"WHP05", "sub/YEL05"})
        fs::create_directories(dir / "data/cat" / folder);
    Archive archive((dir / "data/cat/_bksinst.kva").string(), true);
    // A catalogue nobody read is not written.
    ASSERT_TRUE(archive.Save(v5r::Version("5.1.0"), (dir / "out").string()));
    EXPECT_FALSE(fs::exists(dir / "out"));
    ASSERT_EQ(archive.GetBookCount(), 2u);
    ASSERT_TRUE(archive.Save(v5r::Version("5.1.0"), (dir / "out").string()));
    EXPECT_TRUE(fs::exists(dir / "out" / "_BKSINST.KVA"));

    Archive copy((dir / "out" / "_bksinst.kva").string(), true);
    EXPECT_EQ(copy.GetDisplayName(), "Metro Directories");
    EXPECT_EQ(copy.GetMinimumAppVersion(), v5r::Version("5.1.0"));
    ASSERT_EQ(copy.GetBookCount(), 2u);
    EXPECT_EQ(copy.GetBook(1)->GetTitle(), "Metro Yellow Pages");
    EXPECT_EQ(copy.GetBook(1)->GetName(), "YEL05");
    EXPECT_EQ(copy.FirstIndex()->GetName(), "Bookmarks");
    EXPECT_EQ(copy.FirstIndex()->GetKind(), 3);
    EXPECT_EQ(copy.FirstIndex()->GetWrittenFileName(), "idx\\bookmarks.map");
    EXPECT_EQ(copy.IsOfficial(), archive.IsOfficial());
    EXPECT_EQ(copy.IsOnline(), archive.IsOnline());
    EXPECT_EQ(copy.GetParentArchive()->GetFilePath(), archive.GetParentArchive()->GetFilePath());
    EXPECT_EQ(copy.GetHistoricalArchive(), nullptr);
    EXPECT_EQ(copy.IsPageViewLogOn(), true);
    EXPECT_EQ(copy.GetPageViewLogHost(), "log.example.invalid");
    EXPECT_EQ(copy.GetNextAutoBookCode(), "AAAAAZ");
    EXPECT_EQ(copy.GetDeliveryMethod(), "CD");
    EXPECT_EQ(copy.GetUrlWrapperBase(), "http://wrap.example.invalid/r?");
    EXPECT_FALSE(copy.HasShortcut());

    // A second save of the read-back catalogue writes the same bytes, into the same file.
    const std::string first = ScratchDir::Read(dir / "out" / "_BKSINST.KVA");
    ASSERT_TRUE(copy.Save(v5r::Version("5.1.0")));
    EXPECT_EQ(ScratchDir::Read(dir / "out" / "_BKSINST.KVA"), first);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 1);
}

TEST(Archive, SaveReplacesTheFileWhateverItsLetterCase) {
    ScratchDir dir;
    const fs::path file = WriteCatalogue(dir, "** Name **\nLower\n");
    Archive archive(file.string(), true);
    EXPECT_EQ(archive.GetDisplayName(), "Lower");
    ASSERT_TRUE(archive.Save(v5r::Version("1.0.0"), (dir / "data" / "cat").string()));
    EXPECT_FALSE(fs::exists(dir / "data/cat/_BKSINST.KVA") && fs::exists(file));
    Archive again(file.string(), true);
    EXPECT_EQ(again.GetMinimumAppVersion(), v5r::Version("1.0.0"));
}

TEST(Archive, FailedSaveLeavesTheOldFileWhole) {
    ScratchDir dir;
    std::string text = "** Books **\n";
    for (int i = 0; i < 2000; ++i)
        text += "Book " + std::to_string(i) + "\nB" + std::to_string(i) + "\n";
    const fs::path file = WriteCatalogue(dir, text, "_BKSINST.KVA");
    Archive archive(file.string(), true);
    ASSERT_EQ(archive.GetBookCount(), 2000u);
    bool ok = true;
    {
        varolis::testing::FileSizeLimit limit(4096);
        ok = archive.Save(v5r::Version("1.0.0"));
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(ScratchDir::Read(file), text);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "data/cat"), fs::directory_iterator()), 1);
}

TEST(Archive, NewBooksGetAutomaticFolders) {
    ScratchDir dir;
    Archive archive("Tear pages", v5r::Version("1.0.0"));
    archive.AddBook(std::make_unique<Kv::Book>("First", "ACME", v5r::Version("1.0.0")));
    archive.AddBook(std::make_unique<Kv::Book>("Second", "ACME", v5r::Version("1.0.0")));
    ASSERT_TRUE(archive.Save(v5r::Version("1.0.0"), (dir / "tear").string()));
    EXPECT_TRUE(fs::exists(dir / "tear/AAAAAA00/AAAAAA00.kvb"));
    EXPECT_TRUE(fs::exists(dir / "tear/AAAAAB00/AAAAAB00.kvb"));
    Archive copy((dir / "tear/_bksinst.kva").string(), true);
    EXPECT_EQ(copy.GetNextAutoBookCode(), "AAAAAC");
    EXPECT_EQ(copy.GetBook(1)->GetCode(), "AAAAAB");
    EXPECT_EQ(copy.GetBook(1)->GetCompanyCode(), "ACME");
}

TEST(Archive, SaveRefusesNamesThatWouldEndOrSplitASection) {
    const struct {
        const char* bookTitle;
        const char* catalogueName;
    } cases[] = {{"", "ok"}, {"*Starred", "ok"}, {"two\nlines", "ok"}, {"ok", "*Name"}};
    ScratchDir dir;
    for (const auto& c : cases) {
        Archive archive(c.catalogueName, v5r::Version("1.0.0"));
        archive.AddBook(std::make_unique<Kv::Book>(c.bookTitle, "ACME", v5r::Version("1.0.0")));
        EXPECT_THROW(archive.Save(v5r::Version("1.0.0"), (dir / "x").string()), V5R_EXCEPTION);
        EXPECT_FALSE(fs::exists(dir / "x" / "_BKSINST.KVA"));
    }
}

TEST(Archive, RemoveBookDeletesOnlyAFolderOfTheCatalogue) {
    ScratchDir dir;
    fs::create_directories(dir / "data/cat/GOOD01");
    dir.Write("data/cat/GOOD01/GOOD01.kvb", "** CompanyCode **\nX\n");
    fs::create_directories(dir / "outside/deep/DEEP01");
    const char* text = "** Books **\nGood\nGOOD01\nNested\nsub/NEST01\n";
    WriteCatalogue(dir, text);
    Archive archive((dir / "data/cat/_bksinst.kva").string(), true);
    ASSERT_EQ(archive.GetBookCount(), 2u);
    EXPECT_THROW(archive.RemoveBook(1), V5R_EXCEPTION);
    EXPECT_EQ(archive.GetBookCount(), 2u);
    archive.RemoveBook(0);
    EXPECT_FALSE(fs::exists(dir / "data/cat/GOOD01"));
    EXPECT_EQ(archive.GetBookCount(), 1u);
    EXPECT_EQ(archive.GetBook(0)->GetTitle(), "Nested");

    Kv::Book online("Web", "http://example.invalid/cat/WEB01", true);
    online.SetCatalogueFolder("http://example.invalid/cat/");
    EXPECT_THROW(online.DeleteFiles(), V5R_EXCEPTION);
    Kv::Book loose("Loose", (dir / "outside/deep/DEEP01").string(), true);
    EXPECT_THROW(loose.DeleteFiles(), V5R_EXCEPTION);
    EXPECT_TRUE(fs::exists(dir / "outside/deep/DEEP01"));
}

}  // namespace
