// The book reader makes the power-search databases of a book's "** Database **" and
// "** SectionDB **" records through the installed database layer, and writes both records back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "indexes/Database.h"
#include "indexes/IndexPowerSearch.h"
#include "support/core/Version.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ScratchDir;

const fs::path kWhitePages = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "WHP26";

// Holds copies of what a database showed, so the first reading can be compared with a second one
// made from another Book.
struct Made {
    std::string name;
    std::vector<std::string> sectionLines;
    std::size_t tables;
    bool searchable;
};

// A book without images gives an empty list, which the size check in the test then reports.
std::vector<Made> Databases(Kv::Book& book) {
    std::vector<Made> made;
    const std::shared_ptr<Kv::BookImages> images = book.GetImages();
    if (!images) return made;
    for (const Kv::BookImages::Database& record : images->databases) {
        // A record whose database is missing or of another type counts as having no tables, and
        // the tables > 0 test below then keeps the null pointer from being used.
        auto* database = dynamic_cast<Kv::Database*>(record.database.get());
        const std::size_t tables = database ? database->GetTableCount() : 0;
        const bool searchable =
            tables > 0 && dynamic_cast<Kv::IndexPowerSearch*>(database->GetTable(0)->FindIndex(
                              Kv::IndexPowerSearch::kRoleId)) != nullptr;
        made.push_back({record.name, record.sectionLines, tables, searchable});
    }
    return made;
}

TEST(BookDatabases, BothRecordKindsMakeDatabasesThatReadBackAfterASave) {
    ASSERT_TRUE(fs::exists(kWhitePages / "power" / "reverse.sch")) << "the build makes the sample";
    ScratchDir dir;
    // Save writes into the book's folder, so the test works on a copy and leaves the sample as
    // built.
    fs::copy(kWhitePages, dir / "WHP26", fs::copy_options::recursive);
    Kv::Book book("Harbour City White Pages", (dir / "WHP26").string(), false);
    const std::vector<Made> made = Databases(book);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].name, "Reverse");
    // The two records differ here: Reverse takes its fields from a schema file and has no lines of
    // its own, while Businesses carries its lines in the book record.
    EXPECT_TRUE(made[0].sectionLines.empty());
    EXPECT_EQ(made[1].name, "Businesses");
    ASSERT_EQ(made[1].sectionLines.size(), 13u);
    // The line is kept as written, with its single backslash, so that Save can put back the same
    // text.
    EXPECT_EQ(made[1].sectionLines[0], "Businesses|0|power\\business.txt");
    for (const Made& m : made) {
        EXPECT_EQ(m.tables, 1u) << m.name;
        EXPECT_TRUE(m.searchable) << m.name;
    }

    ASSERT_TRUE(book.Save(v5r::Version("4.0.0")));
    // A second Book on the same folder has to read what Save wrote, so nothing held by the first
    // one can make the comparison pass.
    Kv::Book again("Harbour City White Pages", (dir / "WHP26").string(), false);
    const std::vector<Made> read = Databases(again);
    ASSERT_EQ(read.size(), made.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, made[i].name);
        EXPECT_EQ(read[i].sectionLines, made[i].sectionLines);
        EXPECT_TRUE(read[i].searchable) << read[i].name;
    }
}

}  // namespace
