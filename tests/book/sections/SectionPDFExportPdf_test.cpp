// Exports of a PDF section to PDF files: the whole section, chosen pages, page ranges and
// article threads, with the book's cover and brochure insert in front. Every written file is
// checked by qpdf, its pages are told apart by their content streams, and a brochure renders
// like its source pages (poppler draws both).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "book/sections/ImagePDF.h"
#include "book/sections/PdfArticleRef.h"
#include "book/sections/SectionPDF.h"
#include "pdf/document/PdfArticle.h"
#include "pdf/document/PdfArticleIndex.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/TaskProgress.h"
#include "support/core/V5R_Exception.h"
#include "tests/book/sections/ExportFixtures.h"
#include "tests/book/sections/SectionFixtures.h"
#include "tests/pdf/devices/PictureCompare.h"
#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
namespace pictures = raster_testing::pictures;
using varolis::testing::RunProgram;
using varolis::testing::ScratchDir;
using namespace varolis::testing::exports;

// Page i of s01.pdf draws pattern i, so the number that tells a page apart is also its 0-based
// index in the section. Valid indexes run from 0 to 9, and kSectionPages itself is the first index
// outside, which the failure test relies on.
constexpr int kSectionPages = 10;
// The cover draws pattern 100, the insert's pages 200, 201 and 202.
constexpr int kCoverPattern = 100;
// The bases lie far from 0 to 9, so a page taken from the wrong source shows up as a wrong number
// in the comparison.
constexpr int kInsertPattern = 200;

class SectionPdfExportTest : public ::testing::Test {
protected:
    SectionPdfExportTest() : book_("Test Book", (dir_ / "B105").string(), true) {
        fs::create_directories(dir_ / "B105");
        // An export does not make its target's folder: a target in a missing folder throws, as the
        // failure test shows. So the folder has to be here before any test exports.
        fs::create_directories(dir_ / "out");
        dir_.Write("B105/s01.pdf", PatternPdf(kSectionPages));
        dir_.Write("B105/cover.pdf", PatternPdf(1, kCoverPattern));
        dir_.Write("B105/insert.pdf", PatternPdf(3, kInsertPattern));
        dir_.Write("B105/threads.pdf", varolis::testing::ThreadedSectionPdf());
    }

    // Nothing is checked here, so a name without a file behind it gives a section too, and the
    // failure comes only when the section is used. The section keeps to a book that outlives it,
    // because sections are locals of the test bodies and book_ belongs to the fixture.
    std::unique_ptr<Kv::SectionPDF> Section(const std::string& file = "s01.pdf") {
        return std::make_unique<Kv::SectionPDF>("Yellow", 4, &book_,
                                                (dir_ / "B105" / file).string(), file, 0, false);
    }

    // Until a test calls this the book has neither picture, and such tests export with the cover
    // and insert flags off.
    void GiveBookCoverAndInsert() {
        auto images = std::make_shared<Kv::BookImages>();
        images->cover = std::make_shared<Kv::ImagePDF>((dir_ / "B105/cover.pdf").string(), "c");
        images->brochureInsert =
            std::make_shared<Kv::ImagePDF>((dir_ / "B105/insert.pdf").string(), "i");
        book_.SetImages(images);
    }

    std::string Out(const std::string& name) const { return (dir_ / "out" / name).string(); }

    // The patterns of a written file's pages, checked by qpdf first.
    static std::vector<std::string> Patterns(const std::string& file) {
        // A fatal ASSERT_ is possible only in a function that returns void. A failed check is
        // therefore recorded here and the pages are read all the same.
        EXPECT_TRUE(QpdfChecks(file)) << file;
        return QpdfPageContents(file);
    }

    // Order and repeats count: {7, 2, 7} gives three strings, the first and last alike, so a
    // sorted or thinned-out export does not match.
    static std::vector<std::string> Expected(const std::vector<int>& patterns) {
        std::vector<std::string> out;
        for (int n : patterns) out.push_back(DrawingAsRead(n));
        return out;
    }

    // dir_ has to stay in front of book_: members are built in the order they are declared, and
    // book_ takes its path from dir_.
    ScratchDir dir_;
    Kv::Book book_;
};

TEST_F(SectionPdfExportTest, WholeSectionIsCopiedUnderItsNameWithThePdfExtension) {
    // The extension is added unless the name already ends in it, in upper or lower case. Only the
    // end counts: "book.pdf.txt" has ".pdf" in the middle and still becomes "book.pdf.txt.pdf".
    const struct {
        const char* path;
        const char* written;
    } cases[] = {
        {"section", "section.pdf"},
        {"Section.PDF", "Section.PDF"},
        {"book.pdf.txt", "book.pdf.txt.pdf"},
    };
    // One section serves all three exports, so an export that used up or changed the open document
    // would fail the next case.
    auto section = Section();
    std::vector<int> all;
    for (int i = 0; i < kSectionPages; ++i) all.push_back(i);
    for (const auto& c : cases) {
        section->ExportPdf(Out(c.path));
        // The fatal check ends the test here, before qpdf is run on a file that is not there.
        ASSERT_TRUE(fs::exists(Out(c.written))) << c.path;
        EXPECT_EQ(QpdfPageCount(Out(c.written)), kSectionPages) << c.path;
        EXPECT_EQ(Patterns(Out(c.written)), Expected(all)) << c.path;
    }
    // The section's own document is untouched and still serves its pages.
    EXPECT_EQ(section->GetPdfDocument(false)->GetPageCount(), kSectionPages);
}

TEST_F(SectionPdfExportTest, PagesRangesAndArticlesGoInTheirOrder) {
    // Both pictures are set for every case, so the cases without them show that the flags decide
    // and not what the book has. A range has one flag only and brings the cover without the
    // insert: 2 to 4 gives 100, 2, 3, 4.
    GiveBookCoverAndInsert();
    using Export = std::function<void(Kv::SectionPDF&, const std::string&)>;
    const struct {
        const char* name;
        Export run;
        std::vector<int> patterns;
    } cases[] = {
        {"page",
         [](Kv::SectionPDF& s, const std::string& p) { s.ExportPagePdf(4, p, false, false); },
         {4}},
        {"page with cover and insert",
         [](Kv::SectionPDF& s, const std::string& p) { s.ExportPagePdf(9, p, true, true); },
         {kCoverPattern, kInsertPattern, kInsertPattern + 1, kInsertPattern + 2, 9}},
        {"list with a repeat",
         [](Kv::SectionPDF& s, const std::string& p) {
             // The list is taken as it stands, neither sorted nor freed of repeats, so page 7 is
             // written twice.
             s.ExportPagesPdf({7, 2, 7}, p, false, false);
         },
         {7, 2, 7}},
        {"brochure",
         [](Kv::SectionPDF& s, const std::string& p) {
             s.ExportPagesPdf({5, 6}, p, true, true);
         },
         {kCoverPattern, kInsertPattern, kInsertPattern + 1, kInsertPattern + 2, 5, 6}},
        {"range with cover",
         [](Kv::SectionPDF& s, const std::string& p) { s.ExportPageRangePdf(2, 4, p, true); },
         {kCoverPattern, 2, 3, 4}},
        {"range without cover",
         [](Kv::SectionPDF& s, const std::string& p) { s.ExportPageRangePdf(8, 9, p, false); },
         {8, 9}},
        {"empty article reference",
         [](Kv::SectionPDF& s, const std::string& p) {
             // A reference without an article is no error: the export falls back to the section's
             // first page, index 0.
             s.ExportArticlePdf(PdfArticleRef(), p, false);
         },
         {0}},
    };
    int file = 0;
    for (const auto& c : cases) {
        auto section = Section();
        // Each case needs a file name of its own, because an export to an existing file adds its
        // pages behind those already there. The name has no extension, so the result is looked for
        // under path + ".pdf".
        const std::string path = Out("export" + std::to_string(++file));
        c.run(*section, path);
        EXPECT_EQ(QpdfPageCount(path + ".pdf"), static_cast<int>(c.patterns.size())) << c.name;
        EXPECT_EQ(Patterns(path + ".pdf"), Expected(c.patterns)) << c.name;
    }
}

TEST_F(SectionPdfExportTest, ABrochureRendersLikeItsSourcePages) {
    VAROLIS_REQUIRE_PROGRAMS("pdftoppm");
    GiveBookCoverAndInsert();
    Section()->ExportPagesPdf({5, 6}, Out("brochure.pdf"), true, true);
    // The rows stand in the order of the brochure's pages, since row i is compared with brochure
    // page i + 1. The section's indexes 5 and 6 are therefore pages 6 and 7 here.
    const struct {
        std::string file;
        int page;  // 1-based, as pdftoppm counts
    } sources[] = {
        {(dir_ / "B105/cover.pdf").string(), 1},  {(dir_ / "B105/insert.pdf").string(), 1},
        {(dir_ / "B105/insert.pdf").string(), 2}, {(dir_ / "B105/insert.pdf").string(), 3},
        {(dir_ / "B105/s01.pdf").string(), 6},    {(dir_ / "B105/s01.pdf").string(), 7},
    };
    // With -singlefile pdftoppm adds no page number, so the picture is always stem + ".ppm" and
    // the next call with that stem overwrites it. That does no harm, as the bytes are read into
    // memory at once. At 36 dots per inch a point is half a pixel, so 150 by 200 pixels stand for
    // a page of 300 by 400 points.
    const auto render = [&](const std::string& file, int page, const std::string& stem) {
        const std::string out = (dir_ / stem).string();
        EXPECT_EQ(RunProgram({"pdftoppm", "-r", "36", "-f", std::to_string(page), "-l",
                              std::to_string(page), "-singlefile", file, out}),
                  0);
        const std::string bytes = ScratchDir::Read(out + ".ppm");
        // "P6\n150 200\n255\n" then the pixels.
        std::size_t at = 0;
        int width = 0, height = 0;
        std::sscanf(bytes.c_str(), "P6 %d %d 255", &width, &height);
        // The header has four fields, each ended by one space or newline. The step after the
        // fourth still runs, which leaves the position on the first pixel byte: 3 + 4 + 4 + 4 = 15
        // for the header above. Searching on for white space would be wrong, as pixel bytes can
        // have the same values.
        for (int fields = 0; fields < 4; ++at) {
            if (bytes[at] == '\n' || bytes[at] == ' ') ++fields;
        }
        const std::vector<std::uint8_t> rgb(bytes.begin() + static_cast<long>(at), bytes.end());
        return pictures::Crop(rgb, width, width, height);
    };
    for (std::size_t i = 0; i < std::size(sources); ++i) {
        const pictures::Picture exported =
            render(Out("brochure.pdf"), static_cast<int>(i) + 1, "exported");
        const pictures::Picture source = render(sources[i].file, sources[i].page, "source");
        // The sizes are checked fatally first, so that only pictures of the same shape are
        // compared.
        ASSERT_EQ(exported.width, source.width) << i;
        ASSERT_EQ(exported.height, source.height) << i;
        EXPECT_EQ(pictures::Compare(exported, source).meanChannel, 0.0) << i;
    }
}

TEST_F(SectionPdfExportTest, PagesAreAppendedToAnExistingFile) {
    // Patterns 50 and 51 occur nowhere in the section, so the result shows which pages were there
    // before and that the new ones follow them.
    dir_.Write("out/two.pdf", PatternPdf(2, 50));
    Section()->ExportPagesPdf({3, 7}, Out("two.pdf"), false, false);
    EXPECT_EQ(QpdfPageCount(Out("two.pdf")), 4);
    EXPECT_EQ(Patterns(Out("two.pdf")), Expected({50, 51, 3, 7}));
}

TEST_F(SectionPdfExportTest, AnArticleExportsItsFirstToLastPage) {
    auto section = Section("threads.pdf");
    PdfArticleIndex threads(*section->GetPdfDocument(false));
    ASSERT_TRUE(threads.HasThreads());
    // "Plumbers" has beads on pages 2, 2, 3 and 1: its range is 1 to 3.
    PdfArticle article;
    ASSERT_TRUE(threads.FindArticle("Plumbers", article));
    // The reference gets its own copy of the article, so it does not depend on the local variable.
    const PdfArticleRef plumbers(std::make_shared<PdfArticle>(article));
    ASSERT_EQ(plumbers.GetPageRange(), std::make_pair(1, 3));
    section->ExportArticlePdf(plumbers, Out("plumbers"), false);
    EXPECT_TRUE(QpdfChecks(Out("plumbers.pdf")));
    // The range counts each page once: four beads on pages 2, 2, 3 and 1 give three pages, not
    // four.
    EXPECT_EQ(QpdfPageCount(Out("plumbers.pdf")), 3);
}

TEST_F(SectionPdfExportTest, FailuresThrowAndLeaveTheTargetAsItWas) {
    dir_.Write("out/kept.pdf", PatternPdf(2, 50));
    // The whole file is compared byte by byte later, so even a rewrite that kept the same two
    // pages would be noticed.
    const std::string before = ScratchDir::Read(Out("kept.pdf"));
    auto section = Section();
    // A page that is not in the section.
    EXPECT_THROW(section->ExportPagesPdf({1, kSectionPages}, Out("kept.pdf"), false, false),
                 V5R_EXCEPTION);
    // Page 1 of the list exists and page 10 does not. The failure thus comes after a good page,
    // and still nothing of that page may reach the file.
    EXPECT_EQ(ScratchDir::Read(Out("kept.pdf")), before);
    // A folder that does not exist.
    EXPECT_THROW(section->ExportPagePdf(1, Out("missing/page.pdf"), false, false), V5R_EXCEPTION);
    EXPECT_THROW(section->ExportPdf(Out("missing/all.pdf")), V5R_EXCEPTION);
    // A section whose file is gone.
    auto lost = Section("lost.pdf");
    EXPECT_THROW(lost->ExportPdf(Out("lost.pdf")), V5R_EXCEPTION);
    EXPECT_FALSE(fs::exists(Out("lost.pdf")));
    // An empty range writes no file at all.
    section->ExportPageRangePdf(5, 4, Out("empty.pdf"), false);
    // A first page behind the last, here 5 to 4, is not treated as an error: the call returns
    // without throwing.
    EXPECT_FALSE(fs::exists(Out("empty.pdf")));
}

TEST_F(SectionPdfExportTest, ACancelledExportWritesNothingAndReportsItsPages) {
    dir_.Write("out/kept.pdf", PatternPdf(2, 50));
    const std::string before = ScratchDir::Read(Out("kept.pdf"));
    auto progress = std::make_shared<v5r::TaskProgress>();
    // The flag is set by hand so that finding it cleared below proves that the export cleared it,
    // even when it ends by throwing.
    progress->SetRunning(true);
    // The request is in place before the export starts, so it stops ahead of the first page and
    // the text reads 0 of 3.
    progress->RequestCancel();
    EXPECT_THROW(Section()->ExportPagesPdf({1, 2, 3}, Out("kept.pdf"), false, false, progress),
                 v5r::AbortException);
    EXPECT_FALSE(progress->IsRunning());
    EXPECT_EQ(progress->GetStatusText(), "0 of 3 Pages");
    EXPECT_EQ(ScratchDir::Read(Out("kept.pdf")), before);
    // Listing the folder also catches a temporary file left behind under some other name, which a
    // look at kept.pdf alone would miss.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_ / "out")) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"kept.pdf"});

    // The second run needs a progress object of its own, because the first one has had a cancel
    // requested. It also has to come after the listing above, as done.pdf lands in the same
    // folder.
    auto watched = std::make_shared<v5r::TaskProgress>();
    Section()->ExportPagesPdf({1, 2, 3}, Out("done.pdf"), false, false, watched);
    EXPECT_EQ(watched->GetStatusText(), "3 of 3 Pages");
    EXPECT_EQ(watched->GetProgress(), 1.0);
    EXPECT_EQ(QpdfPageCount(Out("done.pdf")), 3);
}

}  // namespace
