// The text exports of map-file indexes: the sample white pages' indexes in page order, the
// listing files of a listing index, the cross-reference file, and what a failed or repeated
// export leaves in the folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "book/Book.h"
#include "book/sections/Section.h"
#include "indexes/IndexKVMapFile.h"
#include "support/core/TaskProgress.h"
#include "support/core/V5R_Exception.h"
#include "tests/indexes/ExportTesting.h"
#include "support/keyed/V5R_MapFile.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ExpectExportAsExpected;
using varolis::testing::FilesIn;
using varolis::testing::ScratchDir;
using MapRecords = std::vector<std::pair<std::string, std::string>>;

const fs::path kWhitePages = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "WHP26";

// A map-file index of a business section over records written by the program's own builder,
// which takes any byte in keys and data (line breaks included).
std::unique_ptr<Kv::IndexKVMapFile> MakeMapIndex(const ScratchDir& dir, const std::string& name,
                                                 const MapRecords& records, std::int32_t roleId) {
    V5R_MapFile builder;
    const fs::path file = dir / name;
    builder.Create(file.string());
    for (const auto& [key, data] : records)
        EXPECT_TRUE(builder.AddRecord(static_cast<int>(key.size()), key.data(),
                                      static_cast<int>(data.size()), data.data()));
    EXPECT_TRUE(builder.Finish(0));
    return std::make_unique<Kv::IndexKVMapFile>("Listings", roleId, 6, "enu", file.string(), name,
                                                false);
}

class MapFileExport : public ::testing::Test {
protected:
    MapFileExport() : book_("Harbour City White Pages", kWhitePages.string(), false) {}
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kWhitePages / "index" / "names.map")) << "the build makes the sample";
    }

    Kv::Section& Section(std::size_t section) {
        return dynamic_cast<Kv::Section&>(*book_.GetSection(section));
    }
    Kv::IndexKVMapFile& Index(std::size_t section, std::size_t index) {
        return dynamic_cast<Kv::IndexKVMapFile&>(*Section(section).GetIndex(index));
    }
    std::string Folder() const { return dir_.path().string() + "/"; }
    void Export(Kv::IndexKVMapFile& index, Kv::Section& section, const std::string& prefix,
                bool force = true,
                const std::shared_ptr<v5r::TaskProgress>& progress = nullptr) {
        index.ExportToText(Folder(), "WHP26", "White", prefix, 100, section, force, progress);
    }

    Kv::Book book_;
    ScratchDir dir_;
};

// Each listing in page order with its page label, the reading position at its place, its
// listing text (LAST|FIRST in the white pages) and the box of the line there at 100 pixels
// per page width.
TEST_F(MapFileExport, SampleIndexesExportInPageOrder) {
    const struct {
        std::size_t section, index;
        const char* prefix;
        const char* expected;
    } cases[] = {
        {0, 0, "res", "white_names.out"},
        {1, 0, "bus", "business_names.out"},
        {1, 1, "bus", "headings.out"},
    };
    for (const auto& c : cases) {
        Kv::IndexKVMapFile& index = Index(c.section, c.index);
        Export(index, Section(c.section), c.prefix);
        ExpectExportAsExpected(index.GetExportFileName(Folder(), c.prefix), c.expected);
    }
}

// Five files from a listing index (role 12): the first record of a key run gives the listing,
// its web and e-mail tokens and its display ad; every record gives an extra phone line. A '|'
// in a key and a line break in a field become blanks, so no column moves.
TEST_F(MapFileExport, AListingIndexWritesItsFiveFiles) {
    const MapRecords records = {
        {"JONES", "J|555 0000|CELL\r\nNIGHTS|www.jones.example|"},
        {"SMITH", "A|555 1234|HOME|www.smith.example,mailto:a@smith.example|AD1"},
        {"SMITH", "B|555 9999|WORK|www.b.example|AD2"},
        {"WEST|END", "W|555 7777|SHOP|A,,B|"},
    };
    auto index = MakeMapIndex(dir_, "listings.map", records, 12);
    Export(*index, Section(1), "y1");
    for (const char* name :
         {"listing", "add_phone", "web_address", "email_address", "display_ad_list"}) {
        ExpectExportAsExpected(dir_ / (std::string("y1") + name + ".out"),
                               std::string("listing_index_") + name + ".out");
    }
}

TEST_F(MapFileExport, ACrossReferenceIndexWritesKeyAndDataPerRecord) {
    const MapRecords records = {
        {"ACME", "12|ACME TOOLS"},
        {"BOLT", "13|BOLT\r\nNUTS|\n"},
        {"BOLT", "14|"},
    };
    auto index = MakeMapIndex(dir_, "xref.map", records, 13);
    Export(*index, Section(1), "y1");
    ExpectExportAsExpected(dir_ / "y1xref.out", "xref.out");
}

// A record of four fields stops the export with the system's error; the files of the earlier
// export stay as they were and nothing half written is left.
TEST_F(MapFileExport, AShortListingRecordFailsAndKeepsTheEarlierFiles) {
    auto good = MakeMapIndex(dir_, "good.map", {{"SMITH", "A|555 1234|HOME|www.x|AD"}}, 12);
    Export(*good, Section(1), "y1");
    const std::set<std::string> before = FilesIn(dir_.path());
    const std::string listing = ScratchDir::Read(dir_ / "y1listing.out");
    auto bad = MakeMapIndex(dir_, "bad.map",
                            {{"ADAMS", "A|555 1111|HOME|www.a|"}, {"SMITH", "B|555 2222|HOME|www.b"}},
                            12);
    EXPECT_THROW(Export(*bad, Section(1), "y1"), V5R_EXCEPTION);
    std::set<std::string> after = FilesIn(dir_.path());
    after.erase("bad.map");
    EXPECT_EQ(after, before);
    EXPECT_EQ(ScratchDir::Read(dir_ / "y1listing.out"), listing);
}

// An export that cannot write its files says so; it never passes for done.
TEST_F(MapFileExport, AFolderThatCannotBeWrittenFailsTheExport) {
    auto listings = MakeMapIndex(dir_, "listings.map", {{"A", "A|1|HOME||"}}, 12);
    auto xref = MakeMapIndex(dir_, "xref.map", {{"A", "1"}}, 13);
    Kv::IndexKVMapFile* indexes[] = {listings.get(), xref.get(), &Index(0, 0)};
    const std::string missing = (dir_ / "missing").string() + "/";
    for (Kv::IndexKVMapFile* index : indexes) {
        EXPECT_THROW(
            index->ExportToText(missing, "WHP26", "White", "s", 100, Section(0), true, nullptr),
            V5R_EXCEPTION)
            << index->GetRoleId();
    }
}

// A prefix made of a heading or label stays one file-name component inside the folder.
TEST_F(MapFileExport, APrefixWithPathSeparatorsStaysInTheFolder) {
    auto index = MakeMapIndex(dir_, "xref.map", {{"A", "1"}}, 13);
    index->ExportToText(Folder(), "WHP26", "White", "../up/s1", 100, Section(1), true, nullptr);
    EXPECT_TRUE(fs::exists(dir_ / "_up_s1xref.out"));
    EXPECT_FALSE(fs::exists(dir_.path().parent_path() / "up"));
}

// Without force an export newer than the map file is left alone; force writes it again.
TEST_F(MapFileExport, AnUpToDateExportRunsOnlyWhenForced) {
    Kv::IndexKVMapFile& names = Index(0, 0);
    const fs::path file = names.GetExportFileName(Folder(), "res");
    dir_.Write(file.filename().string(), "earlier\n");
    fs::last_write_time(file, fs::last_write_time(names.GetMapFilePath()) + std::chrono::hours(1));
    Export(names, Section(0), "res", false);
    EXPECT_EQ(ScratchDir::Read(file), "earlier\n");
    Export(names, Section(0), "res", true);
    ExpectExportAsExpected(file, "white_names.out");
}

// The page-ordered export counts both passes: the last step is 2n - 1 of 2n.
TEST_F(MapFileExport, ProgressCountsBothPassesAndEndsWithDone) {
    auto progress = std::make_shared<v5r::TaskProgress>();
    Kv::IndexKVMapFile& names = Index(0, 0);
    Export(names, Section(0), "res", true, progress);
    // The 3,000 residences of the sample.
    EXPECT_EQ(progress->GetStatusText(), "5999 of 6000");
    EXPECT_DOUBLE_EQ(progress->GetProgress(), 5999.0 / 6000);
    std::string start, done, more;
    ASSERT_TRUE(progress->PopMessage(start));
    ASSERT_TRUE(progress->PopMessage(done));
    EXPECT_FALSE(progress->PopMessage(more));
    EXPECT_NE(start.find(") Exporting Index: Names for section: "), std::string::npos) << start;
    EXPECT_TRUE(done.ends_with(") Done")) << done;
}

}  // namespace
