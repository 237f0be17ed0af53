/*
 * Inserts, deletes, changes and extracts pages of small PDF files built in memory, and checks both
 * the page tree and the file saved from it. A fixture lists the objects, OpenedFixture opens them
 * as a document, and the tests follow the tree through Resolved and KidNumbers.
 * ExpectSavedFileWhole then saves the document and has qpdf and a renderer judge the result, so a
 * tree that only this library can read does not pass. Pages to copy in come from a second
 * document, Source.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "pdf/document/PdfDocument.h"
#include "tests/pdf/document/OpenedFixture.h"
#include "tests/pdf/document/SavedFileChecks.h"
#include "tests/testing/Thrown.h"

namespace {

using varolis::testing::OpenedFixture;
using varolis::testing::PdfFixture;
using varolis::testing::QpdfChecks;
using varolis::testing::QpdfPageCount;
using varolis::testing::Renders;
using varolis::testing::ThrownText;
namespace fs = std::filesystem;

// A page to copy in: its contents and both font entries refer to objects of its own document,
// the font twice; its /Annots and /Parent must stay behind.
PdfFixture SourceFixture() {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 400] >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Annots [6 0 R] "
             "/Resources << /Font << /F1 5 0 R /F2 5 0 R >> >> >>");
    f.AddStream(4, "", "BT /F1 24 Tf 20 300 Td (copied) Tj ET");
    f.Add(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    f.Add(6, "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /P 3 0 R >>");
    f.SetTrailer("/Root 1 0 R");
    return f;
}

// The order of the members matters: the document is opened from the fixture, and the page is
// fetched from the document. Destruction runs the other way, so the page goes before the document
// it came from.
struct Source {
    PdfFixture fixture = SourceFixture();
    OpenedFixture opened{fixture, "source.pdf"};
    std::unique_ptr<PdfDirectObj> page = opened.document().GetPageObj(0);
};

// Returns null for a null dictionary or a missing key, so calls can be nested without a test at
// each step. A direct value is returned as it is, a reference is followed.
PdfDirectObj* Resolved(PdfDirectObj* dictionary, const char* key) {
    PdfDirectObj* value = dictionary ? dictionary->Get(key) : nullptr;
    return value ? value->GetRefObject(0) : nullptr;
}

// Collects the object numbers of the kids without fetching them; a node without /Kids gives an
// empty list.
std::vector<std::int32_t> KidNumbers(PdfDirectObj* node) {
    std::vector<std::int32_t> numbers;
    PdfDirectObj* kids = Resolved(node, "/Kids");
    for (std::size_t i = 0; kids && i < kids->GetElementCount(); ++i) {
        numbers.push_back((*kids)[static_cast<int>(i)].GetRefNum());
    }
    return numbers;
}

// Saving comes first, so the page count is asked of a document that has just been written and must
// still be usable. SaveAs also makes the new file the document's own path, as the deletion test
// checks.
void ExpectSavedFileWhole(PdfDocument& document, const fs::path& saved, int pages) {
    document.SaveAs(saved.string(), false);
    EXPECT_EQ(document.GetPageCount(), pages);
    EXPECT_TRUE(QpdfChecks(saved));
    EXPECT_EQ(QpdfPageCount(saved), pages);
    EXPECT_TRUE(Renders(saved, saved.parent_path() / "page"));
}

// Under the root, the root keeps its number and gets exactly two kids; under an intermediate
// node, the node's place in its parent goes to two nodes; the halves hold five and six kids.
TEST(PdfDocumentEdit, TheEleventhKidSplitsItsNode) {
    struct Case {
        const char* name;
        bool underRoot;
    };
    for (const Case& c : {Case{"root", true}, Case{"intermediate node", false}}) {
        SCOPED_TRACE(c.name);
        PdfFixture fixture = varolis::testing::PagesFixture(10, "");
        // Replaces the root by one with two nodes: 20 is full with ten pages, 21 holds a single
        // one. The insertion then overfills 20 and not the root.
        if (!c.underRoot) {
            fixture.Add(2, "<< /Type /Pages /Kids [20 0 R 21 0 R] /Count 11 /MediaBox [0 0 612 792] >>");
            std::string kids;
            for (int i = 0; i < 10; ++i) {
                kids += std::to_string(100 + i) + " 0 R ";
                fixture.Add(100 + i, "<< /Type /Page /Parent 20 0 R >>");
            }
            fixture.Add(20, "<< /Type /Pages /Parent 2 0 R /Kids [" + kids + "] /Count 10 >>");
            fixture.Add(21, "<< /Type /Pages /Parent 2 0 R /Kids [30 0 R] /Count 1 >>");
            fixture.Add(30, "<< /Type /Page /Parent 21 0 R >>");
        }
        OpenedFixture opened(fixture);
        PdfDocument& document = opened.document();
        Source source;
        const int before = document.GetPageCount();
        // Page index 4 is the fifth kid of the full node, so the copy becomes its sixth of eleven.
        // The split gives the first five kids to one half and the other six, led by the copy, to
        // the next.
        document.InsertPageAfter(*source.page, 4);
        EXPECT_EQ(document.GetPageCount(), before + 1);

        PdfDirectObj* root = opened.Object(2);
        std::vector<std::int32_t> halves = KidNumbers(root);
        // Under the root the two halves are its only kids. In the other case they stand where node
        // 20 stood, and 21 moves to third place.
        ASSERT_EQ(halves.size(), c.underRoot ? 2u : 3u);
        if (!c.underRoot) EXPECT_EQ(halves[2], 21);
        EXPECT_EQ((*root)["/Count"].GetInteger(), before + 1);
        std::vector<std::int32_t> sizes;
        for (int h = 0; h < 2; ++h) {
            PdfDirectObj* half = opened.Object(halves[h]);
            // A split has to mend the links in both directions: each half points to the root and
            // counts its own pages, and each kid points to the half that now holds it.
            EXPECT_EQ(Resolved(half, "/Parent"), root);
            const std::vector<std::int32_t> kids = KidNumbers(half);
            sizes.push_back(static_cast<std::int32_t>(kids.size()));
            EXPECT_EQ((*half)["/Count"].GetInteger(), static_cast<std::int32_t>(kids.size()));
            for (std::int32_t kid : kids) EXPECT_EQ(Resolved(opened.Object(kid), "/Parent"), half);
        }
        EXPECT_EQ(sizes, (std::vector<std::int32_t>{5, 6}));
        // The copy stands sixth: after page index 4.
        PdfDirectObj* inserted = opened.Object(KidNumbers(opened.Object(halves[1]))[0]);
        EXPECT_NE(inserted->Get("/Contents"), nullptr);
        ExpectSavedFileWhole(document, opened.scratch() / "saved.pdf", before + 1);
        // Fetches the copy by page index after saving, so the walk through the split tree has to
        // arrive at the same page as the check above.
        EXPECT_EQ(document.GetPageObj(5)->Get("/Contents")->GetRefObject(0)->GetStream(),
                  "BT /F1 24 Tf 20 300 Td (copied) Tj ET");
    }
}

// A copied page takes each object it reaches once, leaves its annotations and old tree
// behind, and keeps what it inherited.
TEST(PdfDocumentEdit, InsertedCopiesBringTheirObjectsOnce) {
    PdfFixture fixture = varolis::testing::ThreePageFixture();
    OpenedFixture opened(fixture);
    PdfDocument& document = opened.document();
    Source source;
    document.InsertPageBefore(*source.page, 0);
    // An index of -1 appends after the last page. With the copy put in front before, the copies
    // stand at 0 and 4 and the three old pages between them.
    document.InsertPageAfter(*source.page, -1);
    ASSERT_EQ(document.GetPageCount(), 5);
    std::set<std::int32_t> fonts;
    for (int index : {0, 4}) {
        auto page = document.GetPageObj(index);
        EXPECT_EQ(page->Get("/Annots"), nullptr);
        EXPECT_EQ(Resolved(page.get(), "/Parent"), opened.Object(2));
        PdfDirectObj* fontMap = Resolved(Resolved(page.get(), "/Resources"), "/Font");
        ASSERT_NE(fontMap, nullptr);
        // Both names meant one font object in the source and must still do so in the copy.
        EXPECT_EQ((*fontMap)["/F1"].GetRefNum(), (*fontMap)["/F2"].GetRefNum());
        fonts.insert((*fontMap)["/F1"].GetRefNum());
        // The width of 300 comes from the source's /Pages node. Had the copy not taken that box
        // along, it would inherit the 612 of its new parent.
        EXPECT_EQ((*Resolved(page.get(), "/MediaBox"))[2].GetInteger(), 300);
    }
    // Objects are shared within one insertion but not between two, so the two copies bring a font
    // each.
    EXPECT_EQ(fonts.size(), 2u);
    EXPECT_EQ((*document.GetPageObj(1))["/MediaBox"][2].GetInteger(), 612);
    ExpectSavedFileWhole(document, opened.scratch() / "saved.pdf", 5);
}

TEST(PdfDocumentEdit, DeletingPages) {
    PdfFixture fixture = varolis::testing::ThreePageFixture();
    // Builds a chain: the root holds 20 and page 5, 20 holds only 21, and 21 holds pages 3 and 4.
    fixture.Add(2, "<< /Type /Pages /Kids [20 0 R 5 0 R] /Count 3 /MediaBox [0 0 612 792] >>");
    fixture.Add(20, "<< /Type /Pages /Parent 2 0 R /Kids [21 0 R] /Count 2 >>");
    fixture.Add(21, "<< /Type /Pages /Parent 20 0 R /Kids [3 0 R 4 0 R] /Count 2 >>");
    fixture.Add(3, "<< /Type /Page /Parent 21 0 R >>");
    fixture.Add(4, "<< /Type /Page /Parent 21 0 R /Rotate 90 >>");
    OpenedFixture opened(fixture);
    PdfDocument& document = opened.document();

    document.DeletePage(0);
    EXPECT_EQ(document.GetPageCount(), 2);
    // The count has to fall in each node above the deleted page, not just in its direct parent 21.
    EXPECT_EQ((*opened.Object(20))["/Count"].GetInteger(), 1);
    EXPECT_TRUE(document.GetXrefTable().IsFree(3));
    // The last kid of a node takes the emptied nodes with it.
    document.DeletePage(0);
    EXPECT_EQ(KidNumbers(opened.Object(2)), std::vector<std::int32_t>{5});
    EXPECT_EQ(document.GetPageCount(), 1);
    const auto saved = opened.scratch() / "saved.pdf";
    ExpectSavedFileWhole(document, saved, 1);
    EXPECT_TRUE(document.GetXrefTable().IsFree(20));

    // Deleting the last page leaves no tree to keep. The document goes back to the state of a new
    // file but remembers its path, and a further deletion is refused.
    document.DeletePage(0);
    EXPECT_FALSE(document.IsInitialized());
    EXPECT_TRUE(document.IsNewFile());
    EXPECT_EQ(document.GetPath(), saved.string());
    EXPECT_EQ(ThrownText([&] { document.DeletePage(0); }), "PdfDocument::DeletePage()");
}

TEST(PdfDocumentEdit, PageKeysAreSavedByIncrementalUpdate) {
    PdfFixture fixture = varolis::testing::ThreePageFixture();
    fixture.AddStream(6, "", "0 0 1 rg 10 10 100 100 re f");
    OpenedFixture opened(fixture);
    PdfDocument& document = opened.document();
    // Taken before saving, as the update has to leave these bytes untouched and only append to
    // them.
    const std::string original = varolis::testing::ScratchDir::Read(opened.path());
    document.UpdatePageKeyInt(1, "/Rotate", 90);
    document.UpdatePageKey(2, "/CropBox", "[10 10 200.5 300]");
    PdfDirectObj contents;
    contents.MakeReference("6 0 R");
    document.UpdatePageContents(0, contents);
    // Three pages have the indexes 0 to 2, so 3 is just past the end. The refused calls must not
    // disturb the changes already made, which are saved below.
    EXPECT_EQ(ThrownText([&] { document.UpdatePageKeyInt(3, "/Rotate", 90); }),
              "PdfDocument::UpdatePageNonLinear()");
    EXPECT_EQ(ThrownText([&] { document.UpdatePageContents(-1, contents); }),
              "PdfDocument::UpdatePageContentsNonLinear()");
    document.Save();

    const std::string updated = varolis::testing::ScratchDir::Read(opened.path());
    EXPECT_EQ(updated.substr(0, original.size()), original);
    EXPECT_TRUE(QpdfChecks(opened.path()));
    const std::string json = varolis::testing::RunTool(
        "qpdf --json --json-key=pages " + varolis::testing::ShellQuote(opened.path().string()));
    // Looks for the reference in qpdf's own listing of the pages, so the new contents are
    // confirmed by another reader too.
    EXPECT_NE(json.find("\"6 0 R\""), std::string::npos);
    // Opens the file as a second document, so that the values come from the saved bytes and not
    // from objects still held in memory.
    PdfDocument reread;
    ASSERT_TRUE(reread.Init(opened.path().string(), false, 4));
    EXPECT_EQ((*reread.GetPageObj(1))["/Rotate"].GetInteger(), 90);
    EXPECT_DOUBLE_EQ((*reread.GetPageObj(2))["/CropBox"][2].GetReal(), 200.5);
    EXPECT_EQ((*reread.GetPageObj(0))["/Contents"].GetRefNum(), 6);
    EXPECT_TRUE(Renders(opened.path(), opened.scratch() / "page"));
}

// The extracted page carries the box it inherited; an empty document made from a page is a
// whole file of one page.
TEST(PdfDocumentEdit, ExtractedPagesCarryWhatTheyInherit) {
    Source source;
    PdfDocument& document = source.opened.document();
    std::unique_ptr<PdfDocument> extracted = document.ExtractPage(0);
    ASSERT_TRUE(extracted->IsInitialized());
    EXPECT_EQ(extracted->GetPageCount(), 1);
    const auto saved = source.opened.scratch() / "extracted.pdf";
    ExpectSavedFileWhole(*extracted, saved, 1);
    auto page = extracted->GetPageObj(0);
    // The page itself has no /MediaBox; the height of 400 was inherited from the /Pages node,
    // which the extracted file does not share.
    EXPECT_EQ((*page)["/MediaBox"][3].GetInteger(), 400);
    EXPECT_EQ(page->Get("/Annots"), nullptr);
    EXPECT_EQ(ThrownText([&] { document.ExtractPage(1); }), "PdfDocument::ExtractPage()");

    // This document was never opened from a file. The first insertion has to create the catalog
    // and the page tree as well, and -1 works although there is no page to stand after.
    PdfDocument fresh;
    fresh.InsertPageAfter(*source.page, -1);
    EXPECT_EQ(fresh.GetPageCount(), 1);
    ExpectSavedFileWhole(fresh, source.opened.scratch() / "fresh.pdf", 1);
}

}  // namespace
