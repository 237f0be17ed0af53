/*
 * Checks the cross-reference table against small PDFs that are built in memory, written to a
 * scratch folder and opened with PdfDocument::Init. The fixture's file holds a graph with loops
 * plus one object that nothing refers to, so the tests of loading, marking and deleting can tell
 * reachable objects from unreachable ones. Tests outside the fixture patch a file's free list
 * before opening it, feed a bare table from string streams, or check the size of an entry. The
 * expected object numbers are those given to PdfFixture::Add.
 */
#include "pdf/document/PdfXrefTable.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::PdfFixture;
using varolis::testing::ScratchDir;

class PdfXrefTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        PdfFixture f;
        // From the catalog, /Pages leads to 2 and 3, and /Extra directly to 4 and 5. Object 3
        // points back to 2, and 5 points to both 1 and itself, so a walk that ignored its marks
        // would not end.
        f.Add(1, "<< /Type /Catalog /Pages 2 0 R /Extra [4 0 R 5 0 R] >>");
        f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        f.Add(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
        f.AddStream(4, "", "BT ET");
        f.Add(5, "<< /Back 1 0 R /Self 5 0 R >>");
        f.Add(6, "(unreachable)");
        f.SetTrailer("/Root 1 0 R");
        path_ = scratch_.Write("table.pdf", f.Build());
        // A fatal failure here makes the framework skip the test body, so no test runs on an
        // unopened document.
        ASSERT_TRUE(document_.Init(path_.string(), false, 4));
    }

    PdfXrefTable& Table() { return document_.GetXrefTable(); }

    // Declared before document_ and therefore destroyed after it, so the document goes first and
    // the folder holding its file second.
    ScratchDir scratch_;
    std::filesystem::path path_;
    PdfDocument document_;
};

TEST_F(PdfXrefTableTest, ParsesEntryLinesOnFirstUse) {
    EXPECT_FALSE(Table().IsFree(3));
    EXPECT_TRUE(Table().IsFree(0));
    // 65535 is the generation the PDF format gives entry 0, the head of the free list.
    EXPECT_EQ(Table().GetGeneration(0), 65535);
    EXPECT_GT(Table().GetOffset(3), 0);
    // Spare entries follow the section, so new objects rarely grow the table.
    EXPECT_EQ(Table().GetEntryCount(), 7 + 1000);
}

TEST_F(PdfXrefTableTest, TagsViewsAndUnloadsUnusedObjectsButKeepsModifiedOnes) {
    // The tag of view 17 keeps object 3 loaded. Object 6 is fetched without a view and stays
    // unmodified, so nothing holds it; object 5 has no view either but is kept by its dirty mark.
    PdfDirectObj* page = Table().FetchObject(3, 17);
    ASSERT_NE(page, nullptr);
    Table().FetchObject(6, 0);
    Table().FetchObject(5, 0)->MarkDirty();
    EXPECT_TRUE(Table().IsModified(5));
    Table().UnloadUnusedObjects();
    EXPECT_TRUE(Table().IsObjectLoaded(3));
    EXPECT_FALSE(Table().IsObjectLoaded(6));
    EXPECT_TRUE(Table().IsObjectLoaded(5));
    EXPECT_EQ(page->RemoveViewRef(17), 1);
    // The tag is already gone, so a second removal finds nothing, and the next unload may drop
    // object 3.
    EXPECT_EQ(page->RemoveViewRef(17), 0);
    Table().UnloadUnusedObjects();
    EXPECT_FALSE(Table().IsObjectLoaded(3));
    Table().UnloadObject(5, true);
    EXPECT_FALSE(Table().IsObjectLoaded(5));
    EXPECT_FALSE(Table().IsModified(5));
}

TEST_F(PdfXrefTableTest, HandsOutAndFreesObjectNumbers) {
    std::int32_t number = 0;
    std::uint16_t generation = 0;
    // Entry 0 of the file ends the free list: the table grows by 100 for a new object.
    PdfDirectObj* created = Table().NewObject(number, generation);
    ASSERT_NE(created, nullptr);
    // The file's entries 0 to 6 and the 1000 spare ones use up the numbers to 1006, so the first
    // added entry is 1007 and the count becomes 1007 + 100 = 1107.
    EXPECT_EQ(number, 1007);
    EXPECT_EQ(generation, 0);
    EXPECT_EQ(Table().GetEntryCount(), 1107);
    EXPECT_TRUE(Table().IsModified(number));

    // Each call returns the generation before the call and raises it by one, even on an entry that
    // is already free. After 0 and 1, the object that reuses number 6 gets generation 2.
    EXPECT_EQ(Table().FreeObject(6), 0);
    EXPECT_EQ(Table().FreeObject(6), 1);
    EXPECT_TRUE(Table().IsFree(6));
    std::int32_t again = 0;
    Table().NewObject(again, generation);
    EXPECT_EQ(again, 6);
    EXPECT_EQ(generation, 2);
}

TEST(PdfXrefTable, ANewObjectNeverTakesAnObjectInUseFromADamagedFreeList) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    f.SetTrailer("/Root 1 0 R");
    std::string bytes = f.Build();
    // Entry 0 heads the free list; point it at the catalog, which is in use.
    std::size_t head = bytes.find("0000000000 65535 f");
    ASSERT_NE(head, std::string::npos);
    // Ten digits replace ten digits, so the byte offsets recorded in the file still hold.
    bytes.replace(head, 10, "0000000001");
    ScratchDir scratch;
    PdfDocument document;
    ASSERT_TRUE(document.Init(scratch.Write("freelist.pdf", bytes).string(), false, 4));
    PdfXrefTable& table = document.GetXrefTable();
    // Taken before NewObject, so the checks below can show that the catalog kept both its offset
    // and its loaded object.
    std::int64_t catalogOffset = table.GetOffset(1);
    PdfDirectObj* catalog = table.FetchObject(1, 0);

    std::int32_t number = 0;
    std::uint16_t generation = 0;
    ASSERT_NE(table.NewObject(number, generation), nullptr);
    EXPECT_NE(number, 1);
    EXPECT_FALSE(table.IsFree(1));
    EXPECT_EQ(table.GetOffset(1), catalogOffset);
    EXPECT_EQ(table.FetchObject(1, 0), catalog);
    EXPECT_EQ((*catalog)["/Type"].GetText(), "/Catalog");
}

TEST_F(PdfXrefTableTest, MarksEveryReachableObjectOnceThroughLoops) {
    PdfDirectObj* catalog = document_.GetCatalog();
    ASSERT_NE(catalog, nullptr);
    // The walk starts at object 1 and finds 2, 3, 4 and 5 once each; the result of 4 matches those
    // found, while the start is marked as well.
    EXPECT_EQ(catalog->MarkRecursive(false), 4);
    for (int n : {1, 2, 3, 4, 5}) EXPECT_EQ(Table().GetMark(n), 1) << n;
    EXPECT_EQ(Table().GetMark(6), 0);
    // Objects loaded only for the walk are unloaded again.
    EXPECT_FALSE(Table().IsObjectLoaded(4));
    // Turns the marks into use counts and clears them, so each further walk starts from zero. Two
    // rounds that both reach object 3 make it shared.
    Table().CountMarkedUse();
    EXPECT_EQ(Table().GetMark(1), 0);
    document_.GetCatalog()->MarkRecursive(false);
    Table().CountMarkedUse();
    EXPECT_TRUE(Table().IsShared(3));
    EXPECT_FALSE(Table().IsShared(6));
}

TEST_F(PdfXrefTableTest, DeletesUnmarkedObjects) {
    // Marking has to come first, because deletion frees what has no mark. It also clears the marks
    // of the objects it keeps.
    document_.GetCatalog()->MarkRecursive(false);
    std::int32_t progress = 0;
    Table().DeleteUnmarkedObjects(false, progress);
    EXPECT_TRUE(Table().IsFree(6));
    EXPECT_FALSE(Table().IsFree(5));
    EXPECT_EQ(Table().GetMark(5), 0);
}

TEST(PdfXrefTable, RefusesObjectsOutsideTheTableOrWithoutKeywords) {
    PdfXrefTable table;
    table.Reset(nullptr, 3);
    // Each text breaks one rule: a number beyond the table, no "obj", no "endobj", and a number
    // that is not numeric.
    const char* broken[] = {"7 0 obj 1 endobj", "1 0 1 endobj", "1 0 obj 1 end",
                            "x 0 obj 1 endobj"};
    for (const char* text : broken) {
        std::istringstream in(text);
        try {
            table.ReadObject(in, 0);
            // Reached only when ReadObject did not throw; it records the failure and lets the
            // remaining texts run.
            ADD_FAILURE() << text;
        } catch (const V5R_EXCEPTION& e) {
            EXPECT_STREQ(e.what(), "PdfXrefTable::ReadObject()") << text;
        }
    }
    std::istringstream good("2 0 obj << /A 1 >> endobj");
    EXPECT_EQ(table.ReadObject(good, 9), 2);
    EXPECT_TRUE(table.IsObjectLoaded(2));
}

// A huge document has an entry for every object, most never loaded: an entry is no larger
// than the peers' (poppler's takes 40 bytes).
TEST(PdfXrefTable, AnEntryTakesAtMost32Bytes) { EXPECT_LE(sizeof(PdfXrefEntry), 32u); }

}  // namespace
