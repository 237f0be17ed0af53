// The sample catalogue made by tools/make_sample_catalogue.py, found as the program finds it:
// through the settings file beside the program.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/Preferences_for_windows.h"
#include "book/sections/SectionPDF.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "support/streams/FileCopy.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ScratchDir;

// The folder comes from the build. The tests that save first copy what they need into a scratch
// folder, so the sample stays as it was built for the others.
const fs::path kSample = VAROLIS_SAMPLE_DIR;

struct SampleBook {
    const char* title;
    const char* code;
    std::int32_t year;
    const char* company;
    std::int32_t bookType;
    std::int32_t linkStyle;
};

// The order is the catalogue's own, because the books are compared by index. Other checks count on
// it too: index 1 is the default book and index 2 the one in the Guide folder.
constexpr SampleBook kBooks[] = {
    {"Harbour City White Pages", "WHP", 26, "MORVANT", 1, 2},
    {"Harbour City Yellow Pages", "yel", 26, "MORVANT", 1, 3},
    {"Harbour City Community Guide", "COM", 26, "TOWNHALL", 4, 1},
    {"Harbour City Residence Pages", "KVF", 26, "MORVANT", 1, 2},
    {"Harbour City Schools Science", "TXT", 26, "MORVANT", 3, 1},
    {"Harbour Marine Supplies Catalog", "CAT", 26, "MORVANT", 2, 3},
};

void ExpectSampleBooks(Kv::Archive& archive) {
    // The loop below asks for a book at each index of the table, so the count must match first. A
    // failure here ends this helper only, not the test that called it.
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
        // From here on the values are the same in each sample book, so they are not in the table.
        EXPECT_EQ(book->GetLinkStyleOutsideArticles(), 1);
        EXPECT_EQ(book->GetIYPInfo1(), "Harbour City");
        EXPECT_EQ(book->GetProductionMode(), "WEB");
        // The path comes back as it is stored, with its backslash, whatever the platform.
        EXPECT_EQ(book->GetProductionFile4(), "production\\notes.txt");
        EXPECT_EQ(book->GetCatalogueName(), "Harbour City Directories");
    }
}

TEST(SampleCatalogue, OpensThroughTheSettingsBesideTheProgram) {
    ASSERT_TRUE(fs::exists(kSample / "varolis.ctl")) << "the build makes the sample catalogue";
    ScratchDir dir;
    // The settings file is found from the program's path, here varolis.ctl beside it. The profile
    // lies in the scratch folder, so the settings of the user running the tests cannot change the
    // result.
    kvwin::Preferences_for_windows prefs(kSample / "varolis", dir / "HKEY_CURRENT_USER.ini");
    // Reading the settings file alone is enough for the archive path used below; the user's
    // profile is not loaded here.
    prefs.ReadIniSettings();
    EXPECT_EQ(prefs.GetClientType(), 1);
    EXPECT_EQ(prefs.GetComponentKey(), "VAROLIS-SAMPLE");

    Kv::Archive archive(prefs.GetArchivePath(), false);
    EXPECT_EQ(archive.GetDisplayName(), "Harbour City Directories");
    EXPECT_EQ(archive.GetMinimumAppVersion(), v5r::Version("4.2.0"));
    ExpectSampleBooks(archive);
    EXPECT_EQ(archive.GetDefaultBook(), archive.GetBook(1));
    // A book's folder is named after its code and year, COM and 26 here, and the archive's folder
    // already ends with a separator.
    EXPECT_EQ(archive.GetBook(2)->GetFolder(), archive.GetFolder() + "Guide/COM26");
    std::vector<std::string> messages;
    for (std::size_t i = 0; i < archive.GetBookCount(); ++i) {
        // The text after the check is built only when it fails, so back() is not called on the
        // empty list of a passing run.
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
    // Official and online belong to each archive by itself: both are false here and both are true
    // for the historical archive opened from it below.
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
    // The styles are thrown away. The loop asks each book for its own data first, so that the save
    // works on books that have been in use.
    for (std::size_t i = 0; i < archive.GetBookCount(); ++i) archive.GetBook(i)->GetLinkStyle();
    ASSERT_TRUE(archive.Save(v5r::Version("4.2.0")));
    // A second archive object on the same path takes its values from the saved files, not from the
    // object that wrote them.
    Kv::Archive copy((dir / "books" / "_bksinst.kva").string(), false);
    ExpectSampleBooks(copy);
    EXPECT_EQ(copy.GetBook(1)->GetSelectionRGB(), (std::array<std::uint8_t, 3>{0, 128, 255}));
}

// The catalog as the program saved it after adding two sections: they read back with the files
// their codes named (as a Windows program wrote them), and a section added after the reload
// takes the next code, so its file never replaces either of theirs.
TEST(SampleCatalogue, ACatalogSavedWithNewSectionsGivesTheNextSectionItsOwnFile) {
    ScratchDir dir;
    fs::copy(kSample / "books" / "CAT26", dir / "CAT26", fs::copy_options::recursive);
    const std::string folder = (dir / "CAT26").string();
    // The first three sections are in the sample and the last is added by the test. File names are
    // compared as stored: backslashes in the sample's entries, a slash in the one made here.
    const struct {
        const char* name;
        const char* file;
        std::int32_t pages;
    } sections[] = {{"Products", "cat\\marine.pdf", 6},
                    {"Specials", "AAAAAAAG\\AAAAAAAG.KVP", 2},
                    {"Clearance", "AAAAAAAH\\AAAAAAAH.KVP", 1},
                    {"Deck Gear", "AAAAAAAI/AAAAAAAI.KVP", 1}};
    // Counting pages opens each section's file, which shows that a stored name with backslashes is
    // found on disk. The count comes first so that no index runs past the sections, and a failure
    // leaves only this lambda.
    const auto expectSections = [&](Kv::Book& book, std::size_t count) {
        ASSERT_EQ(book.GetSectionCount(), count);
        for (std::size_t i = 0; i < count; ++i) {
            auto* section = dynamic_cast<Kv::SectionPDF*>(book.GetSection(i));
            ASSERT_NE(section, nullptr) << i;
            EXPECT_EQ(section->GetName(), sections[i].name);
            EXPECT_EQ(section->GetPdfFileName(), sections[i].file);
            EXPECT_EQ(section->GetPdfDocument(false)->GetPageCount(), sections[i].pages)
                << sections[i].name;
        }
    };
    // The bytes are taken before the book is opened, so they can be compared with what the save
    // leaves.
    const std::string specials = ScratchDir::Read(dir / "CAT26" / "AAAAAAAG" / "AAAAAAAG.KVP");
    const std::string clearance = ScratchDir::Read(dir / "CAT26" / "AAAAAAAH" / "AAAAAAAH.KVP");
    {
        // The book lives in its own scope and is gone before the folder is opened again, so the
        // second one shows only what reached the disk.
        Kv::Book book("Harbour Marine Supplies Catalog", folder, false);
        // The sample already uses the codes ending in G and H, so the next one ends in I. After
        // the save and the reload it must be J.
        EXPECT_EQ(book.GetNextAutoSectionCode(), "AAAAAAAI");
        expectSections(book, 3);
        auto added = std::make_unique<Kv::SectionPDF>("Deck Gear", 1, &book, 0);
        auto* specialsSection = dynamic_cast<Kv::SectionPDF*>(book.GetSection(1));
        ASSERT_NE(specialsSection, nullptr);
        // The page comes from a section that the same book owns, so the book must stay open while
        // it is copied. One page is appended, which is the count expected for Deck Gear.
        added->AppendPage(specialsSection->GetPdfDocument(false)->GetPage(0), "Anchor");
        book.AddSection(std::move(added));
        ASSERT_TRUE(book.Save(v5r::Version("4.2.0")));
    }
    Kv::Book again("Harbour Marine Supplies Catalog", folder, false);
    expectSections(again, 4);
    EXPECT_EQ(again.GetNextAutoSectionCode(), "AAAAAAAJ");
    // The earlier sections' files keep their bytes (a save may only append an update).
    const auto startsWith = [&](const char* code, const std::string& earlier) {
        const fs::path file = dir / "CAT26" / code / (std::string(code) + ".KVP");
        // With a start position of 0, rfind tries only the beginning of the file, so this is a
        // test for a prefix and allows bytes added after it.
        return ScratchDir::Read(file).rfind(earlier, 0) == 0;
    };
    EXPECT_TRUE(startsWith("AAAAAAAG", specials));
    EXPECT_TRUE(startsWith("AAAAAAAH", clearance));
}

// A section file as a save may leave it: its bytes and its modification time.
struct SectionFile {
    fs::path path;
    std::string bytes;
    fs::file_time_type time;
};

// The catalog's section files, each put an hour back in time so that any write shows in it.
std::vector<SectionFile> SectionFiles(const fs::path& folder) {
    std::vector<SectionFile> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        // Only section files count here: the sample's own PDF and the KVP files named by automatic
        // codes. The book's other files may be rewritten by a save.
        if (extension != ".pdf" && extension != ".KVP") continue;
        fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::hours(1));
        // The time is read back after it was set, so any rounding by the file system is already in
        // it and later comparisons can be exact.
        files.push_back({entry.path(), ScratchDir::Read(entry.path()),
                         fs::last_write_time(entry.path())});
    }
    return files;
}

// A book save writes a section's file only when its document changed: the files of sections
// opened and read but not changed keep their bytes and their time however often the book is
// saved, and a changed one gets an update that qpdf reads whole.
TEST(SampleCatalogue, ABookSaveWritesOnlyTheSectionFilesThatChanged) {
    ScratchDir dir;
    fs::copy(kSample / "books" / "CAT26", dir / "CAT26", fs::copy_options::recursive);
    Kv::Book book("Harbour Marine Supplies Catalog", (dir / "CAT26").string(), false);
    ASSERT_EQ(book.GetSectionCount(), 3u);
    Kv::SectionPDF* specials = nullptr;
    for (std::size_t i = 0; i < book.GetSectionCount(); ++i) {
        auto* section = dynamic_cast<Kv::SectionPDF*>(book.GetSection(i));
        ASSERT_NE(section, nullptr);
        // Fetching a page makes each section open and read its document, so the saves below meet
        // open documents and not merely untouched ones.
        ASSERT_NE(section->GetPdfDocument(false)->GetPage(0), nullptr) << section->GetName();
        // This pointer is borrowed from the book, which owns the section and outlives its use
        // here.
        if (section->GetName() == "Specials") specials = section;
    }
    ASSERT_NE(specials, nullptr);
    const std::vector<SectionFile> files = SectionFiles(dir / "CAT26");
    ASSERT_EQ(files.size(), 3u);
    // Both parts are needed: a file rewritten with the same bytes shows only in its time.
    const auto unchanged = [](const SectionFile& file) {
        return ScratchDir::Read(file.path) == file.bytes && fs::last_write_time(file.path) == file.time;
    };
    // The second round shows that a save does not itself leave a document marked as changed.
    for (int save = 0; save < 2; ++save) {
        ASSERT_TRUE(book.Save(v5r::Version("4.2.0")));
        for (const SectionFile& file : files) EXPECT_TRUE(unchanged(file)) << file.path << save;
    }

    PdfNewAnnotation note;
    note.subtype = "Text";
    note.rect = v5r::Rect{10, 10, 20, 20};
    note.title = "LEFT";
    note.contents = "a note";
    // Only the Specials document is changed, so of the three files only the one in folder AAAAAAAG
    // may differ after the next save.
    specials->GetPdfDocument(false)->GetPage(0)->AddAnnotation(note);
    ASSERT_TRUE(book.Save(v5r::Version("4.2.0")));
    for (const SectionFile& file : files) {
        if (file.path.parent_path().filename() != "AAAAAAAG") {
            EXPECT_TRUE(unchanged(file)) << file.path;
            continue;
        }
        const std::string updated = ScratchDir::Read(file.path);
        ASSERT_GT(updated.size(), file.bytes.size());
        // The change is appended as an update: the file grows and its old bytes stay in front,
        // untouched.
        EXPECT_EQ(updated.substr(0, file.bytes.size()), file.bytes);
        const fs::path plain = dir / "specials.pdf";
        ASSERT_EQ(v5r::CopyFile(file.path.string(), plain.string(), 0, 0), 1);
        // The qpdf program must be installed for this. Its exit code is 0 only when it found
        // neither errors nor warnings.
        EXPECT_EQ(varolis::testing::RunProgram({"qpdf", "--check", plain.string()}), 0);
    }
}

}  // namespace
