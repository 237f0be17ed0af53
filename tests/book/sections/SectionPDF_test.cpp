// A PDF section of a book: opened on first use, its articles under a point, its link keys,
// its validation and its saving, and what it does with a file that is missing or damaged.
#include "book/sections/SectionPDF.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "book/Book.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfArticle.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "tests/book/sections/SectionFixtures.h"
#include "tests/testing/FileSizeLimit.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/Thrown.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::RunTool;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;
using varolis::testing::ThrownText;

class SectionPdfTest : public ::testing::Test {
protected:
    SectionPdfTest() : book_("Test Book", (dir_ / "B105").string(), true) {
        fs::create_directories(dir_ / "B105");
        dir_.Write("B105/s01.pdf", varolis::testing::ThreadedSectionPdf());
    }

    std::unique_ptr<Kv::SectionPDF> Section(const std::string& file) {
        return std::make_unique<Kv::SectionPDF>("Yellow", 4, &book_,
                                                (dir_ / "B105" / file).string(), file, 0, false);
    }

    static std::string TitleOf(const std::shared_ptr<PdfArticle>& article) {
        std::string title;
        if (article) article->GetTitle(title, false);
        return title;
    }

    ScratchDir dir_;
    Kv::Book book_;
};

TEST_F(SectionPdfTest, OpensOnFirstUseAndAgainAfterUnload) {
    auto section = Section("s01.pdf");
    EXPECT_FALSE(section->IsOpened());
    std::shared_ptr<Kv::Document> first = section->GetDocument(false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetPageCount(), 4);
    EXPECT_EQ(first->GetSpreadMode(), 2);
    EXPECT_EQ(section->GetPdfDocument(false)->GetPageCount(), 4);
    section->Unload();
    EXPECT_FALSE(section->IsOpened());
    std::shared_ptr<Kv::Document> second = section->GetDocument(true);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->GetSpreadMode(), 0);
    // The old document lives on for whoever still holds it.
    EXPECT_EQ(first->GetPageCount(), 4);
}

TEST_F(SectionPdfTest, ArticlesUnderAPointAndOnEarlierPages) {
    auto section = Section("s01.pdf");
    EXPECT_TRUE(section->HasArticles());
    const struct {
        std::int32_t page;
        double x, y;
        bool earlier;
        const char* title;
    } cases[] = {
        {2, 100, 500, false, "Plumbers"},  // inside a bead
        {3, 400, 200, false, "Roofers"},
        {3, 5, 5, false, ""},     // outside every bead
        {3, 5, 5, true, "Loop"},  // the last bead of page 2
        {0, 5, 5, true, ""},      // no page before the first
        {9, 5, 5, true, ""},      // outside the document
    };
    for (const auto& c : cases) {
        const Kv::PageLocation location(c.page, c.x, c.y);
        EXPECT_EQ(TitleOf(section->GetArticleAt(location, c.earlier)), c.title)
            << c.page << " " << c.x << "," << c.y;
    }
}

TEST_F(SectionPdfTest, WithoutInteractivityThereAreNoArticles) {
    auto section = Section("s01.pdf");
    section->SetInteractivity(false);
    EXPECT_FALSE(section->HasArticles());
}

TEST_F(SectionPdfTest, AZeroWidthCropBoxIsServedWithoutFailing) {
    auto section = Section("s01.pdf");
    Kv::Page* page = section->GetDocument(false)->GetPage(3);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetCropBox().width, 0);
    EXPECT_EQ(TitleOf(section->GetArticleAt(Kv::PageLocation(3, 100, 300), false)), "");
}

TEST_F(SectionPdfTest, AMissingFileIsReportedAndOpensNothing) {
    auto section = Section("missing.pdf");
    const std::string missing = (dir_ / "B105" / "missing.pdf").string();
    EXPECT_EQ(ThrownText([&] { section->GetDocument(false); }),
              v5r::FileFault::Text(missing, v5r::FileFault::Kind::kMissing));
    EXPECT_EQ(ThrownText([&] { section->HasArticles(); }),
              v5r::FileFault::Text(missing, v5r::FileFault::Kind::kMissing));
    EXPECT_FALSE(section->IsOpened());
    std::vector<std::string> errors;
    EXPECT_FALSE(section->Validate(errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "[64] PDF file missing: " + missing + ".");
}

TEST_F(SectionPdfTest, ADamagedFileThrowsAndIsTriedAgainOnTheNextAccess) {
    const std::string bad = (dir_ / "B105" / "bad.pdf").string();
    for (const std::string& bytes : {std::string("this is no PDF file"), std::string("%PDF-1.4")}) {
        dir_.Write("B105/bad.pdf", bytes);
        auto section = Section("bad.pdf");
        EXPECT_EQ(ThrownText([&] { section->GetDocument(false); }),
                  v5r::FileFault::Text(bad, v5r::FileFault::Kind::kDamaged))
            << bytes.size() << " bytes";
        EXPECT_FALSE(section->IsOpened());
        dir_.Write("B105/bad.pdf", varolis::testing::ThreadedSectionPdf());
        ASSERT_TRUE(section->GetDocument(false));
        EXPECT_EQ(section->GetDocument(false)->GetPageCount(), 4);
    }
}

// The section's file changed after the section read it: cut short, or another file renamed over
// it. Every read of the section, and of its document held from before, throws the file's fault
// as changed while it was open, naming the file as the book names it; the file put back whole
// opens again.
TEST_F(SectionPdfTest, AFileChangedWhileOpenIsToldAsChangedOnEveryRead) {
    const fs::path file = dir_ / "B105" / "s01.pdf";
    const std::string whole = ScratchDir::Read(file);
    const std::string changed = v5r::FileFault::Text(file.string(), v5r::FileFault::Kind::kChanged);
    const Kv::PageLocation outside(3, 5, 5);
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"cut short", [&] { fs::resize_file(file, whole.size() / 2); }},
        {"another file renamed over it",
         [&] {
             dir_.Write("B105/other.pdf", whole.substr(0, whole.size() / 3));
             fs::rename(dir_ / "B105" / "other.pdf", file);
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        dir_.Write("B105/s01.pdf", whole);
        auto section = Section("s01.pdf");
        const std::shared_ptr<Kv::Document> held = section->GetDocument(false);
        ASSERT_TRUE(held);
        ASSERT_EQ(held->GetPageCount(), 4);
        c.change();
        EXPECT_EQ(ThrownText([&] { section->GetDocument(false); }), changed);
        EXPECT_EQ(ThrownText([&] { section->GetPdfDocument(false); }), changed);
        EXPECT_EQ(ThrownText([&] { section->GetArticleAt(outside, true); }), changed);
        EXPECT_EQ(ThrownText([&] { section->HasArticles(); }), changed);
        EXPECT_FALSE(section->IsOpened());
        // The document held from before reads its pages from the file as it is now.
        EXPECT_EQ(ThrownText([&] { held->GetPage(2); }), changed);
        dir_.Write("B105/s01.pdf", whole);
        EXPECT_EQ(TitleOf(section->GetArticleAt(outside, true)), "Loop");
    }
}

// A page the walk back to an earlier article reads that cannot be read fails the read with the
// file's fault: the file, unchanged since the section read it, is damaged.
TEST_F(SectionPdfTest, APageTheArticleWalkCannotReadIsADamagedFile) {
    const fs::path file = dir_ / "B105" / "s01.pdf";
    std::string text = ScratchDir::Read(file);
    const std::size_t page = text.find("\n5 0 obj");
    ASSERT_NE(page, std::string::npos);
    const std::size_t open = text.find("<<", page);
    text.replace(open, 2, "xx");
    dir_.Write("B105/s01.pdf", text);
    auto section = Section("s01.pdf");
    ASSERT_EQ(section->GetDocument(false)->GetPageCount(), 4);
    EXPECT_EQ(ThrownText([&] { section->GetArticleAt(Kv::PageLocation(3, 5, 5), true); }),
              v5r::FileFault::Text(file.string(), v5r::FileFault::Kind::kDamaged));
}

TEST_F(SectionPdfTest, ValidationReportsBothMissingFilesInOrder) {
    auto section = Section("gone.pdf");
    section->SetPopularHeading((dir_ / "B105" / "ph.txt").string(), "ph.txt");
    std::vector<std::string> errors;
    EXPECT_FALSE(section->Validate(errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].substr(0, 22), "[64] PDF file missing:");
    EXPECT_EQ(errors[1],
              "[65] Popular heading file missing: " + (dir_ / "B105" / "ph.txt").string() + ".");
    auto present = Section("s01.pdf");
    errors.clear();
    EXPECT_TRUE(present->Validate(errors));
    EXPECT_TRUE(errors.empty());
}

TEST(SectionPdfLinks, LinkKeysAndRelativeLinks) {
    Kv::SectionPDF section("S", 4, nullptr, "C:\\Books\\B1\\S01\\sect.pdf", "S01\\sect.pdf", 0,
                           false);
    const struct {
        const char* link;
        const char* key;
    } keys[] = {
        {"other.pdf", "/S01/OTHER.PDF"},
        {"../other.pdf", "/B1/OTHER.PDF"},
        {"S02/other.pdf", "S02/OTHER.PDF"},
        {"/abs/x.pdf", "/ABS/X.PDF"},
        {"", ""},
    };
    for (const auto& k : keys) EXPECT_EQ(section.MakeLinkKey(k.link), k.key) << k.link;
    Kv::SectionPDF nested("S", 4, nullptr, "C:\\Books\\B1\\S01\\S02\\Other.pdf", "x", 0, false);
    EXPECT_TRUE(nested.MatchesLinkKey("S02/OTHER.PDF"));
    EXPECT_FALSE(section.MatchesLinkKey("S02/OTHER.PDF"));
    // The resolved path comes in the program's one form of paths, with '/' separators.
    EXPECT_EQ(section.ResolveRelativeLink("../../x/y.pdf"), "C:/Books/x/y.pdf");
    EXPECT_EQ(section.ResolveRelativeLink("z.pdf"), "C:/Books/B1/S01/z.pdf");
    Kv::SectionPDF online("S", 4, nullptr, "http://host/B1/S01/sect.pdf", "x", 0, false);
    EXPECT_EQ(online.ResolveRelativeLink("..\\S02\\z.pdf"), "http://host/B1/S02/z.pdf");
}

TEST_F(SectionPdfTest, AnEditedPageIsSavedAsAnUpdateThatLeavesTheOtherPagesAlone) {
    const fs::path file = dir_ / "B105" / "s01.pdf";
    const std::string before = ScratchDir::Read(file);
    auto section = Section("s01.pdf");
    PdfPage* page = section->GetPdfDocument(false)->GetPage(1);
    PdfNewAnnotation note;
    note.subtype = "Text";
    note.rect = v5r::Rect{10, 10, 20, 20};
    note.title = "LEFT";
    note.contents = "a note";
    page->AddAnnotation(note);
    EXPECT_TRUE(section->SaveDocument({}, {}));
    const std::string after = ScratchDir::Read(file);
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(after.substr(0, before.size()), before);
    RunTool("qpdf --check " + ShellQuote(file.string()));
    section->Unload();
    EXPECT_EQ(section->GetPdfDocument(false)->GetPage(1)->CountNotes("LEFT"), 1);
    EXPECT_EQ(section->GetPdfDocument(false)->GetPage(2)->CountNotes(""), 0);
}

// A flipped section makes right-hand pages of the pages a plain one shows on the left.
TEST_F(SectionPdfTest, AFlippedSectionPairsTheOtherPages) {
    auto plain = Section("s01.pdf");
    auto flipped = Section("s01.pdf");
    flipped->SetFacingModeFlipped(true);
    for (std::int32_t index = 0; index < 4; ++index) {
        const bool right = plain->GetPdfDocument(false)->IsRightPage(index);
        EXPECT_NE(flipped->GetPdfDocument(false)->IsRightPage(index), right) << index;
    }
}

// A brochure's new file is written in the enciphered kind and opens again with its pages.
TEST_F(SectionPdfTest, ABrochureIsSavedEnciphered) {
    auto source = Section("s01.pdf");
    Kv::SectionPDF brochure("Brochure", 1, &book_, 0);
    brochure.AppendPage(source->GetPdfDocument(false)->GetPage(2), "Third");
    const fs::path file = dir_ / "B105" / "AAA" / "AAA.KVP";
    ASSERT_TRUE(brochure.SaveDocument(file.string(), "AAA/AAA.KVP"));
    EXPECT_EQ(ScratchDir::Read(file).rfind("_KV_", 0), 0u);
    EXPECT_EQ(brochure.GetPdfDocument(false)->GetPageCount(), 1);
}

// A brochure whose new file fails on a full disk (a file-size limit standing in) leaves none of
// the folders its save made; one it did not make stays.
TEST_F(SectionPdfTest, ABrochureThatFailsOnAFullDiskLeavesNoEmptyFolder) {
    auto source = Section("s01.pdf");
    Kv::SectionPDF brochure("Brochure", 1, &book_, 0);
    brochure.AppendPage(source->GetPdfDocument(false)->GetPage(2), "Third");
    const fs::path file = dir_ / "B105" / "AAA" / "BBB" / "AAA.KVP";
    {
        const varolis::testing::FileSizeLimit limit(16);
        EXPECT_THROW(brochure.SaveDocument(file.string(), "AAA/BBB/AAA.KVP"), V5R_EXCEPTION);
    }
    EXPECT_FALSE(fs::exists(dir_ / "B105" / "AAA"));
    EXPECT_TRUE(fs::is_directory(dir_ / "B105"));
    ASSERT_TRUE(brochure.SaveDocument(file.string(), "AAA/BBB/AAA.KVP"));
    EXPECT_TRUE(fs::is_regular_file(file));
}

// ResetDocument deletes a file only when this section wrote it as a new file inside the book's
// folder; a file of the book, or one written elsewhere, stays.
TEST_F(SectionPdfTest, ResetDocumentDeletesOnlyFilesItCreatedInsideTheBookFolder) {
    fs::create_directories(dir_ / "elsewhere");
    const struct {
        const char* name;
        bool brochure;
        fs::path file;
        bool deleted;
    } cases[] = {
        {"the book's own file", false, dir_ / "B105" / "s01.pdf", false},
        {"a brochure saved in the book", true, dir_ / "B105" / "AAA" / "AAA.KVP", true},
        {"a brochure saved elsewhere", true, dir_ / "elsewhere" / "b.pdf", false},
        {"a brochure saved through ..", true, dir_ / "B105" / ".." / "elsewhere" / "c.pdf", false},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Kv::SectionPDF> section;
        if (c.brochure) {
            section = std::make_unique<Kv::SectionPDF>("Brochure", 1, &book_, 0);
            ASSERT_TRUE(section->SaveDocument(c.file.string(), c.file.filename().string()));
        } else {
            section = Section("s01.pdf");
            ASSERT_TRUE(section->GetDocument(false));
        }
        ASSERT_TRUE(fs::exists(c.file)) << c.name;
        section->ResetDocument();
        EXPECT_EQ(!fs::exists(c.file), c.deleted) << c.name;
        EXPECT_TRUE(section->IsOpened());
        EXPECT_EQ(section->GetDocument(false)->GetPageCount(), 0);
        EXPECT_EQ(section->GetPdfPath(), c.file.string());
    }
}

}  // namespace
