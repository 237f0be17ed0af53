// The sample catalogue made by tools/make_sample_catalogue.py, found as the program finds it:
// through the settings file beside the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "book/Archive.h"
#include "book/Preferences_for_windows.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ScratchDir;

const fs::path kSample = VAROLIS_SAMPLE_DIR;

struct SampleBook {
    const char* title;
    const char* code;
    std::int32_t year;
    const char* company;
    std::int32_t bookType;
    std::int32_t linkStyle;
};

constexpr SampleBook kBooks[] = {
    {"Harbour City White Pages", "WHP", 26, "MORVANT", 1, 2},
    {"Harbour City Yellow Pages", "yel", 26, "MORVANT", 1, 3},
    {"Harbour City Community Guide", "COM", 26, "TOWNHALL", 4, 1},
    {"Harbour City Residence Pages", "KVF", 26, "MORVANT", 1, 2},
    {"Harbour City Schools Science", "TXT", 26, "MORVANT", 3, 1},
    {"Harbour Marine Supplies Catalog", "CAT", 26, "MORVANT", 2, 3},
};

void ExpectSampleBooks(Kv::Archive& archive) {
    ASSERT_EQ(archive.GetBookCount(), std::size(kBooks));
    for (std::size_t i = 0; i < std::size(kBooks); ++i) {
        Kv::Book* book = archive.GetBook(i);
        const SampleBook& expected = kBooks[i];
        EXPECT_EQ(book->GetTitle(), expected.title);
        EXPECT_EQ(book->GetCode(), expected.code);
        EXPECT_EQ(book->GetYear(), expected.year);
        EXPECT_EQ(book->GetCompanyCode(), expected.company) << expected.title;
        EXPECT_EQ(book->GetBookType(), expected.bookType) << expected.title;
        EXPECT_EQ(book->GetLinkStyle(), expected.linkStyle) << expected.title;
        EXPECT_EQ(book->GetLinkStyleOutsideArticles(), 1);
        EXPECT_EQ(book->GetIYPInfo1(), "Harbour City");
        EXPECT_EQ(book->GetProductionMode(), "WEB");
        EXPECT_EQ(book->GetProductionFile4(), "production\\notes.txt");
        EXPECT_EQ(book->GetCatalogueName(), "Harbour City Directories");
    }
}

TEST(SampleCatalogue, OpensThroughTheSettingsBesideTheProgram) {
    ASSERT_TRUE(fs::exists(kSample / "varolis.ctl")) << "the build makes the sample catalogue";
    ScratchDir dir;
    kvwin::Preferences_for_windows prefs(kSample / "varolis", dir / "HKEY_CURRENT_USER.ini");
    prefs.ReadIniSettings();
    EXPECT_EQ(prefs.GetClientType(), 1);
    EXPECT_EQ(prefs.GetComponentKey(), "VAROLIS-SAMPLE");

    Kv::Archive archive(prefs.GetArchivePath(), false);
    EXPECT_EQ(archive.GetDisplayName(), "Harbour City Directories");
    EXPECT_EQ(archive.GetMinimumAppVersion(), v5r::Version("4.2.0"));
    ExpectSampleBooks(archive);
    EXPECT_EQ(archive.GetDefaultBook(), archive.GetBook(1));
    EXPECT_EQ(archive.GetBook(2)->GetFolder(), archive.GetFolder() + "Guide/COM26");
    std::vector<std::string> messages;
    for (std::size_t i = 0; i < archive.GetBookCount(); ++i) {
        EXPECT_TRUE(archive.GetBook(i)->Validate(messages)) << messages.back();
    }
    ASSERT_NE(archive.FirstIndex(), nullptr);
    EXPECT_EQ(archive.FirstIndex()->GetName(), "Headings");
    EXPECT_TRUE(archive.HasShortcut());
    EXPECT_TRUE(archive.IsPageViewLogOn());
    EXPECT_EQ(archive.GetNextAutoBookCode(), "AAAAAD");

    std::shared_ptr<Kv::Archive> parent = archive.GetParentArchive();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->GetDisplayName(), "Earlier Directories");
    ASSERT_EQ(parent->GetBookCount(), 1u);
    EXPECT_EQ(parent->GetBook(0)->GetLinkStyle(), 3);
    EXPECT_EQ(parent->GetDefaultBook(), parent->GetBook(0));
    EXPECT_FALSE(archive.IsOfficial());
    EXPECT_FALSE(archive.IsOnline());

    std::shared_ptr<Kv::Archive> history = archive.GetHistoricalArchive();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->GetDisplayName(), "Historical Directories");
    ASSERT_EQ(history->GetBookCount(), 1u);
    EXPECT_EQ(history->GetDefaultBook(), history->GetBook(0));
    EXPECT_EQ(history->GetBook(0)->GetTitle(), "Harbour City White Pages 2020");
    EXPECT_EQ(history->GetBook(0)->GetLinkStyle(), 1);
    EXPECT_TRUE(history->IsOfficial());
    EXPECT_TRUE(history->IsOnline());
}

TEST(SampleCatalogue, SavedCopyReadsBackTheSame) {
    ScratchDir dir;
    fs::copy(kSample / "books", dir / "books", fs::copy_options::recursive);
    Kv::Archive archive((dir / "books" / "_bksinst.kva").string(), false);
    for (std::size_t i = 0; i < archive.GetBookCount(); ++i) archive.GetBook(i)->GetLinkStyle();
    ASSERT_TRUE(archive.Save(v5r::Version("4.2.0")));
    Kv::Archive copy((dir / "books" / "_bksinst.kva").string(), false);
    ExpectSampleBooks(copy);
    EXPECT_EQ(copy.GetBook(1)->GetSelectionRGB(), (std::array<std::uint8_t, 3>{0, 128, 255}));
}

}  // namespace
