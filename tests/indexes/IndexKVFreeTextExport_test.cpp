// The text export of a free-text index: the entries of a small keyword index over the pages of
// the sample white pages' residence section, in page order, and what a failing export leaves.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "book/Book.h"
#include "book/sections/Section.h"
#include "indexes/IndexKVFreeText.h"
#include "support/core/TaskProgress.h"
#include "support/core/V5R_Exception.h"
#include "tests/indexes/ExportTesting.h"
#include "tests/indexes/FreeTextTesting.h"
#include "tests/indexes/OccurrenceFiles.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ExpectExportAsExpected;
using varolis::testing::FilesIn;
using varolis::testing::ListingsIndexRecord;
using varolis::testing::OccurrenceFiles;
using varolis::testing::ScratchDir;

const fs::path kWhitePages = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "WHP26";

// The pages of the residence section: a title page, the listings and the blue pages.
constexpr std::int32_t kPages = 13;

// Entries on pages 2, 0, 1, 3 and the last of the residence section (in key order they are not
// in page order): a word holding the column separator, one holding a line break, one without a
// box and one with an empty text.
OccurrenceFiles Entries(std::uint32_t lastPage = kPages - 1) {
    OccurrenceFiles files;
    const std::size_t smith = files.AddListing("SMITH JOHN|SMITH JOHN|0");
    const std::size_t harbour = files.AddListing("HARBOUR CAFE|CAFES|2");
    const std::size_t odd = files.AddListing("ODD|ODD|1");
    files.Add({"SMITH", 1, smith, 0, {72, 680, 140, 694}});
    files.Add({"JOHN", 2, smith, 0, {150, 680, 190, 694}});
    files.Add({"HARBOUR", 10, harbour, 2, {300, 400, 380, 414}});
    files.Add({"CAFE", 11, harbour, 2, {390, 400, 430, 414}});
    files.Add({"SMI|TH", 20, odd, 1, {72, 500, 140, 514}});
    files.Add({"NEW\r\nLINE", 21, odd, 1, {150, 500, 220, 514}});
    files.Add({"NOBOX", 30, odd, 3, {0, 0, 0, 0}});
    files.Add({"", 31, odd, lastPage, {72, 300, 100, 314}});
    return files;
}

class FreeTextExport : public ::testing::Test {
protected:
    FreeTextExport() : book_("Harbour City White Pages", kWhitePages.string(), false) {}
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kWhitePages / "white" / "white.pdf")) << "the build makes the sample";
        ASSERT_EQ(Residence().GetDocument(false)->GetPageCount(), kPages);
        fs::create_directory(index_ / "out");
    }
    Kv::Section& Residence() { return dynamic_cast<Kv::Section&>(*book_.GetSection(2)); }
    std::string Folder() const { return (index_ / "out").string() + "/"; }
    void Export(Kv::IndexKVFreeText& index,
                const std::shared_ptr<v5r::TaskProgress>& progress = nullptr) {
        index.ExportToText(Folder(), "WHP26", "Residence", "s3", 100, Residence(), true, progress);
    }

    Kv::Book book_;
    ScratchDir index_;
};

// One line per entry with a text, in page order: the captions, the reading position at the
// entry's place from its first blank on, the entry's text, term, two flag bytes and number,
// and its box in pixels of a 100-pixel page. Separators and line breaks inside the text and
// the term become blanks.
TEST_F(FreeTextExport, EntriesExportInPageOrderAsExpected) {
    Entries().Write(index_.path());
    Kv::IndexKVFreeText index(ListingsIndexRecord(index_.path().string(), 8));
    auto progress = std::make_shared<v5r::TaskProgress>();
    Export(index, progress);
    ExpectExportAsExpected(index.GetExportFileName(Folder(), "s3"), "free_text_keywords.out");
    EXPECT_EQ(FilesIn(index_ / "out"), std::set<std::string>{"s3index8.out"});
    // Eight entries: two passes of eight steps, the empty text written in neither.
    EXPECT_EQ(progress->GetStatusText(), "14 of 16");
}

// An entry on the page after the last stops the export with the error text; the earlier
// export file stays and neither the work file nor a temporary file is left.
TEST_F(FreeTextExport, AnEntryPastTheLastPageFailsAndKeepsTheEarlierFile) {
    Entries().Write(index_.path());
    {
        Kv::IndexKVFreeText index(ListingsIndexRecord(index_.path().string(), 8));
        Export(index);
    }
    const fs::path file = index_ / "out" / "s3index8.out";
    const std::string earlier = ScratchDir::Read(file);
    ScratchDir damaged;
    Entries(kPages).Write(damaged.path());
    Kv::IndexKVFreeText index(ListingsIndexRecord(damaged.path().string(), 8));
    try {
        Export(index);
        ADD_FAILURE() << "exported past the last page";
    } catch (const v5r::SubtaskFailedException& e) {
        EXPECT_STREQ(e.what(), "    ERROR:  Free Text Index Invalid - Please re-run");
    }
    EXPECT_EQ(ScratchDir::Read(file), earlier);
    EXPECT_EQ(FilesIn(index_ / "out"), std::set<std::string>{"s3index8.out"});
}

// Without force an export newer than both index files is left alone.
TEST_F(FreeTextExport, AnUpToDateExportRunsOnlyWhenForced) {
    Entries().Write(index_.path());
    Kv::IndexKVFreeText index(ListingsIndexRecord(index_.path().string(), 8));
    const fs::path file = index.GetExportFileName(Folder(), "s3");
    std::ofstream(file) << "earlier\n";
    fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::hours(1));
    index.ExportToText(Folder(), "WHP26", "Residence", "s3", 100, Residence(), false, nullptr);
    EXPECT_EQ(ScratchDir::Read(file), "earlier\n");
    Export(index);
    ExpectExportAsExpected(file, "free_text_keywords.out");
}

}  // namespace
