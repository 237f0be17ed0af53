// The map-file index's records, hits, browsing, validation and its failures on absent, empty
// and damaged files.
#include "indexes/IndexKVMapFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "tests/indexes/MapFileFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::MakeMapFile;
using varolis::testing::MapFileOptions;
using varolis::testing::MapRecords;
using varolis::testing::ScratchDir;

// Turns the outcome of an action into a string, so a test can compare a failure's full text in one
// expectation. An action that succeeds gives "nothing thrown". An exception that is not a
// V5R_EXCEPTION passes through and fails the test.
std::string ThrownText(const std::function<void()>& action) {
    try {
        action();
    } catch (const V5R_EXCEPTION& e) {
        return e.what();
    }
    return "nothing thrown";
}

// Fixture whose Index() writes the given records to a map file of its own in the scratch folder
// and returns an index opened on that file.
class MapFileIndex : public ::testing::Test {
protected:
    std::unique_ptr<Kv::IndexKVMapFile> Index(const MapRecords& records, std::int32_t roleId,
                                              std::int32_t sectionType, bool aggregate,
                                              MapFileOptions options = {}) {
        // The counter is raised before use, so the names run index1.map, index2.map and so on. A
        // test can then hold several indexes at once without one file overwriting another.
        const fs::path file =
            MakeMapFile(dir_.path(), "index" + std::to_string(++files_) + ".map", records, options);
        return std::make_unique<Kv::IndexKVMapFile>("Names", roleId, sectionType, "enu",
                                                    file.string(), file.filename().string(),
                                                    aggregate);
    }

    ScratchDir dir_;
    int files_ = 0;
};

// Follows one data string through its split at the bars. With aggregate set, "Main
// St|12|3|100|200|300|220|" reads as detail, sequence, page and two corners. Without it there is
// no detail token and everything moves up by one: "Main St" becomes sequence 0, 12 becomes the
// page, 3, 100, 200 and 300 the corners, and 220 the display text.
TEST_F(MapFileIndex, ListingRecordsReadTheirTokensByLayout) {
    const struct {
        const char* name;
        int layout;
        bool aggregate;
        const char* data;
        const char* detail;
        // In layout 2 the sequence stands behind the display text. When two numbers stand there
        // the second wins, so "12|14" gives 14 and "12" alone gives 12.
        std::int32_t sequence;
        // The page token counts from one and the index from zero: token 3 reads as 2. A missing
        // token gives 0, not -1.
        std::int32_t pageIndex;
        // Left, top, width and height, while the data holds two corners: 100, 200, 300, 220 become
        // {100, 200, 200, 20}. The corners are put in order first, so 300, 220, 100, 200 give the
        // same rectangle.
        v5r::Rect rectangle;
        const char* display;
    } cases[] = {
        {"aggregate, detail first",
         0,
         true,
         "Main St|12|3|100|200|300|220|",
         "Main St",
         12,
         2,
         {100, 200, 200, 20},
         ""},
        {"without aggregate the detail reads as the sequence",
         0,
         false,
         "Main St|12|3|100|200|300|220|",
         "",
         0,
         11,
         {3, 100, 197, 200},
         "220"},
        {"layout 2 with the sequence again",
         2,
         false,
         "Main St|3|100|200|300|220|SMITH JOHN|12|14",
         "Main St",
         14,
         2,
         {100, 200, 200, 20},
         "SMITH JOHN"},
        {"layout 2 without it",
         2,
         false,
         "Main St|3|100|200|300|220|SMITH JOHN|12",
         "Main St",
         12,
         2,
         {100, 200, 200, 20},
         "SMITH JOHN"},
        {"corners right to left and bottom to top",
         0,
         true,
         "Elm|5|1|300|220|100|200|",
         "Elm",
         5,
         0,
         {100, 200, 200, 20},
         ""},
        {"missing tokens stay at their defaults", 0, true, "Oak", "Oak", 0, 0, {}, ""},
    };
    for (const auto& c : cases) {
        // Role and section type stay at 1 and 5, so the differences between the cases come from
        // aggregate, the layout and the data.
        auto index = Index({{"SMITH JOHN", c.data}}, 1, 5, c.aggregate, {3, c.layout});
        const Kv::MapListingRecord listing = index->ReadListingRecord(1);
        EXPECT_EQ(listing.keyText, "SMITH JOHN") << c.name;
        EXPECT_EQ(listing.detail, c.detail) << c.name;
        EXPECT_EQ(listing.sequence, c.sequence) << c.name;
        EXPECT_EQ(listing.pageIndex, c.pageIndex) << c.name;
        EXPECT_EQ(listing.rectangle, c.rectangle) << c.name;
        EXPECT_EQ(listing.display, c.display) << c.name;
    }
}

// Compares the two kinds of target a map record can give. The heading's data starts with its page,
// and its target is the second corner; the listing's target is the middle of its rectangle.
TEST_F(MapFileIndex, HeadingsLeadToTheirFarCornerAndListingsToTheirCentre) {
    auto headings = Index({{"ACME PLUMBING", "4|10|20|30|40|ACME"}}, 2, 4, false);
    EXPECT_EQ(headings->GetHitText(Kv::IndexHit(1)), "ACME");
    Kv::PageLocation target = headings->GetHitTarget(Kv::IndexHit(1));
    // A heading's page token is taken as it stands, so 4 stays 4, whereas the listing's token 3
    // below becomes page index 2.
    EXPECT_EQ(target.GetPageIndex(), 4);
    EXPECT_EQ(target.GetX(), 30);
    EXPECT_EQ(target.GetY(), 40);
    ASSERT_EQ(target.GetRectangles().size(), 1u);
    // The rectangle is kept beside the point: corners 10, 20 and 30, 40 give width 20 and height
    // 20.
    EXPECT_EQ(target.GetRectangles()[0], v5r::Rect(10, 20, 20, 20));

    auto names = Index({{"SMITH JOHN", "12 Elm St|7|3|100|200|300|220|"}}, 1, 5, true);
    // A listing's hit text joins the key, the detail and the sequence with bars.
    EXPECT_EQ(names->GetHitText(Kv::IndexHit(1)), "SMITH JOHN|12 Elm St|7");
    target = names->GetHitTarget(Kv::IndexHit(1));
    EXPECT_EQ(target.GetPageIndex(), 2);
    // The centre is 100 + 200 / 2 = 200 across and 200 + 20 / 2 = 210 down.
    EXPECT_EQ(target.GetX(), 200);
    EXPECT_EQ(target.GetY(), 210);
    // The record text is the stored data unchanged, without the key in front.
    EXPECT_EQ(names->GetRecordText(Kv::IndexHit(1)), "12 Elm St|7|3|100|200|300|220|");
    // Nothing follows the last bar of the data, so the display text is empty and counts as absent.
    EXPECT_FALSE(names->HasDisplayText(Kv::IndexHit(1)));
}

// Role and section type together decide how a record is shown and whether it leads to a page.
// Roles 4 and 10 show key and data joined and have no target; role 3 shows the key alone and has
// one. For role 1 the section type decides.
TEST_F(MapFileIndex, HitTextsAndTargetsFollowRoleAndSectionType) {
    const struct {
        std::int32_t roleId;
        std::int32_t sectionType;
        const char* data;
        // For role 1 and type 4 the display text takes the key's place, giving "Shown|Detail|0".
        // Type 6 with an empty display text falls back to the key, "HARBOUR||7", and keeps the bar
        // of the empty detail. Types 1 and 0 give no text at all.
        const char* text;
        bool located;
    } cases[] = {
        {4, 5, "Northbank|N|1|x", "HARBOUR|Northbank|N|1|x", false},
        {10, 1, "A|B|C|D", "HARBOUR|A|B|C|D", false},
        {1, 4, "Detail|3|1|2|3|4|Shown", "Shown|Detail|0", true},
        {1, 6, "7|3|1|2|3|4|", "HARBOUR||7", true},
        {1, 1, "7|3|1|2|3|4|", "", false},
        {1, 0, "7|3|1|2|3|4|", "", false},
        {3, 0, "1|1|2|3|4", "HARBOUR", true},
    };
    for (const auto& c : cases) {
        auto index = Index({{"HARBOUR", c.data}}, c.roleId, c.sectionType, false);
        EXPECT_EQ(index->GetHitText(Kv::IndexHit(1)), c.text) << c.roleId << "/" << c.sectionType;
        EXPECT_EQ(!index->GetHitTarget(Kv::IndexHit(1)).IsEmpty(), c.located)
            << c.roleId << "/" << c.sectionType;
    }
}

TEST_F(MapFileIndex, BrowsingGivesEveryRecordThenTheEnd) {
    // Zero records is the case in which FirstEntry itself must already report the end.
    for (std::size_t count : {0u, 1u, 3u}) {
        MapRecords records;
        for (std::size_t i = 0; i < count; ++i) records.push_back({"KEY" + std::to_string(i), ""});
        auto index = Index(records, 1, 5, false);
        std::vector<std::int32_t> entries;
        // The end is tested after each step and before the hit is used, because the hit returned
        // at the end is no record.
        for (Kv::IndexHit hit = index->FirstEntry(); !index->IsAtEnd(); hit = index->NextEntry())
            entries.push_back(hit.GetEntry());
        std::vector<std::int32_t> expected;
        // Records are numbered from one, in key order.
        for (std::size_t i = 1; i <= count; ++i) expected.push_back(static_cast<std::int32_t>(i));
        EXPECT_EQ(entries, expected);
        // Stepping on past the end gives entry 0, which cannot be mistaken for a record here
        // because numbering starts at one.
        EXPECT_EQ(index->NextEntry().GetEntry(), 0);
    }
}

TEST_F(MapFileIndex, ValidateNamesAMissingOrUnnamedFile) {
    // One list serves all three calls: Validate appends to it without clearing it, so the
    // comparison at the end also proves that the good file added no message.
    std::vector<std::string> messages;
    Kv::IndexKVMapFile unnamed("Names", 1, "", "");
    EXPECT_FALSE(unnamed.Validate(messages));
    const fs::path missing = dir_ / "missing.map";
    Kv::IndexKVMapFile absent("Names", 1, missing.string(), "missing.map");
    EXPECT_FALSE(absent.Validate(messages));
    auto present = Index({{"A", ""}}, 1, 5, false);
    EXPECT_TRUE(present->Validate(messages));
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "[61] IndexKVMapFile file name and path references missing.  Index "
                            "format requires external file.",
                            "[17] IndexKVMapFile missing: " + missing.string() + "."}));
}

// Goes from a book's record to an index object and back to its descriptor line.
TEST_F(MapFileIndex, BookFilesMakeThisKindAndWriteItBack) {
    Kv::RecordedIndex::Record record;
    record.name = "Names";
    record.roleId = 1;
    record.sectionType = 5;
    record.kind = Kv::Index::kMapFile;
    record.files.main = (dir_ / "names.map").string();
    // The resolved path and the name as written are kept apart, so that the descriptor gets back
    // "names.map" and not the scratch folder's path.
    record.files.writtenMain = "names.map";
    std::unique_ptr<Kv::RecordedIndex> index = Kv::RecordedIndex::Make(record);
    // Make returns the base type, so the cast is what shows that the kind chose this class.
    auto* mapFile = dynamic_cast<Kv::IndexKVMapFile*>(index.get());
    ASSERT_NE(mapFile, nullptr);
    EXPECT_EQ(mapFile->GetWrittenFileName(), "names.map");
    std::ostringstream line;
    index->WriteDescriptor(line);
    // The section type 5 set above does not appear in the written line.
    EXPECT_EQ(line.str(), "Names|1|3|names.map");
}

TEST_F(MapFileIndex, AnAbsentFileFailsEverySearchUntilItAppears) {
    const fs::path path = dir_ / "later.map";
    // Constructing the index on a missing file raises nothing; the fault comes when a search or a
    // browse needs the file.
    Kv::IndexKVMapFile index("Names", 1, 5, "enu", path.string(), "later.map", false);
    const std::string expected =
        v5r::FileFault::Text(path.string(), v5r::FileFault::Kind::kMissing);
    std::string query = "SMITH";
    EXPECT_EQ(ThrownText([&] { index.Search(query, nullptr, nullptr); }), expected);
    EXPECT_EQ(ThrownText([&] { index.FirstEntry(); }), expected);
    // The same index object is used again after two failures, so a failed opening must not be
    // remembered.
    MakeMapFile(dir_.path(), "later.map", {{"SMITH", "1|1|0|0|1|1|"}});
    bool exact = false;
    EXPECT_EQ(index.Search(query, &exact, nullptr), std::vector<Kv::IndexHit>{Kv::IndexHit(1)});
    EXPECT_TRUE(exact);
}

// The rewritten file puts ABBOT in front, which moves ADAMS from record 1 to record 2. The entry
// number therefore tells which of the two files the search has read.
TEST_F(MapFileIndex, UnloadLetsTheNextSearchReadTheFileAgain) {
    const fs::path path = MakeMapFile(dir_.path(), "names.map", {{"ADAMS", "1|1|0|0|1|1|"}});
    Kv::IndexKVMapFile index("Names", 1, 5, "enu", path.string(), "names.map", false);
    bool exact = false;
    EXPECT_EQ(index.Search("ADAMS", &exact, nullptr), std::vector<Kv::IndexHit>{Kv::IndexHit(1)});
    EXPECT_TRUE(exact);
    MakeMapFile(dir_.path(), "names.map", {{"ABBOT", "1|1|0|0|1|1|"}, {"ADAMS", "2|1|0|0|1|1|"}});
    index.Unload();
    EXPECT_EQ(index.Search("ADAMS", &exact, nullptr), std::vector<Kv::IndexHit>{Kv::IndexHit(2)});
    EXPECT_TRUE(exact);
}

TEST_F(MapFileIndex, AnEmptyFileFindsNothing) {
    auto index = Index({}, 1, 5, false);
    // Both flags start true, so the search has to write false to them even when it finds nothing.
    bool exact = true, truncated = true;
    EXPECT_TRUE(index->Search("SMITH", &exact, &truncated).empty());
    EXPECT_FALSE(exact);
    EXPECT_FALSE(truncated);
}

// A file whose blocks are damaged fails the search with the reader's text; it never answers
// with records of another block.
TEST_F(MapFileIndex, DamagedFilesFailTheSearch) {
    MapRecords records;
    // The zero-padded numbers make text order equal to number order, from NAME00000 to NAME01999,
    // so the records are already sorted by key.
    for (int i = 0; i < 2000; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "NAME%05d", i);
        records.push_back({key, "1|1|0|0|1|1|"});
    }
    const fs::path good = MakeMapFile(dir_.path(), "good.map", records, {3, 0, 512});
    const std::string bytes = ScratchDir::Read(good);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut in its last blocks", bytes.substr(0, bytes.size() - 700)},
        {"bytes of every block overwritten",
         [&] {
             std::string damaged = bytes;
             // The first third of the file stays whole, so damage is met further in. Flipping with
             // a non-zero value changes each byte it touches, whatever that byte held.
             for (std::size_t at = bytes.size() / 3; at < damaged.size(); at += 97)
                 damaged[at] = static_cast<char>(damaged[at] ^ 0x5a);
             return damaged;
         }()},
        {"header only", bytes.substr(0, 20)},
    };
    for (const auto& c : cases) {
        const fs::path path = dir_.Write(std::string(c.name) + ".map", c.bytes);
        // The short name differs from the file's real name on purpose of the check below: the
        // fault text is built from the path.
        Kv::IndexKVMapFile index("Names", 1, 5, "enu", path.string(), "x.map", false);
        // The last key, one from the last quarter, a prefix of many keys and a text beyond all of
        // them, so that the searches end in different places of the file.
        for (const char* query : {"NAME01999", "NAME01500", "NAME019", "ZZZ"}) {
            std::string text = query;
            // A search may succeed when it does not meet the damage, so both outcomes are accepted
            // here; what is checked is that an answer is readable and a failure has the right
            // text.
            try {
                const std::vector<Kv::IndexHit> hits = index.Search(text, nullptr, nullptr);
                // Whatever a search of a damaged file answers must be records it can read.
                for (const Kv::IndexHit& hit : hits) {
                    const std::string key = index.ReadListingRecord(hit.GetEntry()).keyText;
                    EXPECT_EQ(key.substr(0, 4), "NAME") << c.name << " " << query;
                }
            } catch (const V5R_EXCEPTION& e) {
                EXPECT_EQ(std::string(e.what()),
                          v5r::FileFault::Text(path.string(), v5r::FileFault::Kind::kDamaged));
            }
        }
        std::string query = "NAME01999";
        // The search for the last key has to fail in all three cases. It repeats the first query
        // on the same index, so an earlier failure must not turn into an answer either.
        EXPECT_NE(ThrownText([&] { index.Search(query, nullptr, nullptr); }), "nothing thrown")
            << c.name;
    }
}

}  // namespace
