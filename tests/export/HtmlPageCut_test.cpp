// The piece ids of the HTML edition and the rules that cut its pages (the areas of "** ALL **",
// "** EVEN **" and "** ODD **" trimmed off the beads, "** EXCEPTION **" and "** ALL FULL **",
// the tiny-bead and coverage warnings), and the checks the section's text exports make of the
// values and paths they are given.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "export/HtmlPageCut.h"
#include "export/PdfDevice_Null.h"
#include "export/PopularHeadingsExport.h"
#include "export/SectionTextExport.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/document/PdfDocument.h"
#include "tests/testing/NullDevice.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

struct CutBead {
    const char* title;
    int page;  // 0-based
    const char* rect;
};

// Pages of 612 by 792 points, each bead alone in its thread: threads from object 20, beads
// from object 40, in the order given; a page lists the beads of its ordinary articles and its
// "** EXCEPTION **" marker.
std::string CutPdf(int pages, const std::vector<CutBead>& beads) {
    varolis::testing::PdfFixture pdf;
    std::string threads;
    std::vector<std::string> onPage(static_cast<std::size_t>(pages));
    for (std::size_t i = 0; i < beads.size(); ++i) {
        const int thread = 20 + static_cast<int>(i);
        const int bead = 40 + static_cast<int>(i);
        const std::string title = beads[i].title;
        threads += std::to_string(thread) + " 0 R ";
        pdf.Add(thread, "<< /Type /Thread /F " + std::to_string(bead) + " 0 R /I << /Title (" + title + ") >> >>");
        pdf.Add(bead, "<< /Type /Bead /T " + std::to_string(thread) + " 0 R /P " + std::to_string(3 + beads[i].page) +
                          " 0 R /R [" + beads[i].rect + "] /N " + std::to_string(bead) + " 0 R /V " +
                          std::to_string(bead) + " 0 R >>");
        if (title[0] != '*' || title == "** EXCEPTION **")
            onPage[static_cast<std::size_t>(beads[i].page)] += std::to_string(bead) + " 0 R ";
    }
    std::string kids;
    for (int page = 0; page < pages; ++page) {
        kids += std::to_string(3 + page) + " 0 R ";
        pdf.Add(3 + page, "<< /Type /Page /Parent 2 0 R /Contents 19 0 R /B [" +
                              onPage[static_cast<std::size_t>(page)] + "] >>");
    }
    pdf.Add(1, "<< /Type /Catalog /Pages 2 0 R /Threads [" + threads + "] >>");
    pdf.Add(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
                   " /MediaBox [0 0 612 792] >>");
    pdf.AddStream(19, "", "");
    pdf.SetTrailer("/Root 1 0 R");
    return pdf.Build();
}

// A document's pages cut at zoom 1, where a page-space rectangle (x, y, w, h) lies at the
// pixels (x, 792 - y - h, w, h).
class PageCutTest : public ::testing::Test {
protected:
    void Open(int pages, const std::vector<CutBead>& beads) {
        ASSERT_TRUE(document_.Init(dir_.Write("cut.pdf", CutPdf(pages, beads)).string(), false, 2));
        cut_.Prepare(document_);
    }
    // Each piece as "x,y,w,h@bead", with " full" for a whole page.
    std::vector<std::string> Pieces(int index, bool rightPage) {
        PdfPageUse page(document_, index);
        PdfDevice_Null mapping;
        mapping.SetHonourPageRotation(1);
        mapping.AttachPage(page.get());
        mapping.SetZoom(1);
        mapping.SetOrigin(0, 0);
        std::vector<std::string> shown;
        for (const HtmlPageCut::Piece& piece : cut_.Cut(*page.get(), rightPage, mapping)) {
            const v5r::Rect& r = piece.rect;
            char text[96];
            std::snprintf(text, sizeof text, "%g,%g,%g,%g@%d%s", r.x, r.y, r.width, r.height,
                          static_cast<int>(piece.source), piece.fullPage ? " full" : "");
            shown.emplace_back(text);
        }
        mapping.DetachPage();
        return shown;
    }
    // The warnings the bead check logs for the page, in order of their texts.
    std::vector<std::string> Warnings(int index, bool rightPage) {
        PdfPageUse page(document_, index);
        varolis::testing::NullDevice log;
        cut_.CheckBeads(*page.get(), rightPage, log);
        std::vector<std::string> texts;
        for (const auto& [text, count] : log.GetMessageCounts()) texts.push_back(text);
        return texts;
    }

    varolis::testing::ScratchDir dir_;
    PdfDocument document_;
    HtmlPageCut cut_;
};

using Texts = std::vector<std::string>;

// A header strip shared by all pages, a left margin for left-hand pages and a right margin for
// right-hand ones; an article below the header on the first page, the same on a page marked
// "** EXCEPTION **", and a tiny bead alone on the third.
TEST_F(PageCutTest, AreasOfAllEvenAndOddPagesAreCutAndTrimmedOffTheBeadsButNotOnAnException) {
    Open(3, {{"** ALL **", 0, "0 742 612 792"},
             {"** EVEN **", 0, "0 0 50 742"},
             {"** ODD **", 0, "562 0 612 742"},
             {"Listings", 0, "0 0 612 742"},
             {"** EXCEPTION **", 1, "0 0 5 5"},
             {"Listings", 1, "0 0 612 742"},
             {"Tiny", 2, "100 100 105 300"}});
    struct Case {
        int page;
        bool right;
        Texts pieces;
        Texts warnings;
    };
    const Case cases[] = {
        // The article loses the header and the margin, each grown by a pixel.
        {0, false, {"0,0,612,50@40", "0,50,50,742@41", "51,51,561,741@43"}, {}},
        {0, true, {"0,0,612,50@40", "562,50,50,742@42", "0,51,561,741@43"}, {}},
        // No area and no trimming on an exception page; its marker is no piece.
        {1, false, {"0,50,612,742@45"}, {}},
        {2, false, {"0,0,612,50@40", "0,50,50,742@41", "100,492,5,200@46"},
         {"HTML bead coverage is only 14% on page 3", "Tiny bead encountered on page 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "page " << c.page << (c.right ? " right" : " left"));
        EXPECT_EQ(Pieces(c.page, c.right), c.pieces);
        EXPECT_EQ(Warnings(c.page, c.right), c.warnings);
    }
}

// "** ALL FULL **" makes every page one piece owned by the thread's first bead, and the areas
// of "** ALL **" are not read; a page marked "** EXCEPTION **" is cut by its beads.
TEST_F(PageCutTest, AllFullMakesEveryPageOnePieceButAnException) {
    Open(2, {{"** ALL FULL **", 0, "0 0 612 792"},
             {"** ALL **", 0, "0 742 612 792"},
             {"Listings", 0, "0 0 612 742"},
             {"** EXCEPTION **", 1, "0 0 5 5"},
             {"Listings", 1, "0 0 300 400"}});
    EXPECT_TRUE(cut_.IsFullPageMode());
    EXPECT_TRUE(cut_.LeftAreas().empty());
    EXPECT_EQ(Pieces(0, false), Texts{"0,0,612,792@40 full"});
    EXPECT_EQ(Pieces(0, true), Texts{"0,0,612,792@40 full"});
    EXPECT_EQ(Warnings(0, false), Texts{});
    EXPECT_EQ(Pieces(1, false), Texts{"0,392,300,400@44"});
    // The whole page counts as covered in this mode, exception or not.
    EXPECT_EQ(Warnings(1, false), Texts{});
}

TEST(HtmlPageCut, PieceIdsAreBase36OfPageAndRotationThenObject) {
    struct Case {
        std::int32_t page;
        std::int32_t object;
        bool rotated;
        const char* id;
    };
    for (const Case& c : {Case{0, 1, false, "00000001"}, Case{1, 0, true, "00300000"}, Case{5, 35, false, "00A0000Z"},
                          Case{17, 36, false, "00Y00010"}, Case{23327, 60466175, true, "ZZZZZZZZ"}}) {
        EXPECT_EQ(HtmlPageCut::MakePieceId(c.page, c.object, c.rotated), c.id);
        EXPECT_EQ(HtmlPageCut::PiecePrefix(c.page, c.rotated), std::string(c.id, 3));
    }
}

TEST(SectionTextExport, FieldsHoldNoSeparatorOrLineBreak) {
    EXPECT_EQ(Kv::SectionTextExport::Field("a|b\r\nc"), "a%7Cb%0D%0Ac");
    EXPECT_EQ(Kv::SectionTextExport::Field("A %26 B"), "A %26 B");
}

// Where a path leads is settled by IconFile; a parent step is a path like any other here.
TEST(PopularHeadingsExport, IconPathsAreRelativePathsOfImages) {
    for (const char* path : {"pipe.gif", "icons/pipe.GIF", "a/b/c.jpeg", "x.png", "x.jpg", "../x.gif",
                             "icons/../../x.gif"})
        EXPECT_TRUE(Kv::PopularHeadingsExport::IsIconPath(path)) << path;
    for (const char* path : {"", "/etc/x.gif", "C:/x.gif", "http://h/x.gif", "a\\x.gif", "x.txt", "x.svg",
                             "x.gif?y", "icons//x.gif", "%2e%2e/x.gif", ".gif/x"})
        EXPECT_FALSE(Kv::PopularHeadingsExport::IsIconPath(path)) << path;
}

// An icon is a file inside the book's folder, however its path gets there; what leaves the
// folder, by parent steps or a link, is refused. A fragment kept outside its book's folder
// keeps its icons in its own folder.
TEST(PopularHeadingsExport, IconsAreFilesInsideTheBooksFolder) {
    const varolis::testing::ScratchDir dir;
    const fs::path book = dir / "yel26";
    dir.Write("yel26/banners/spring.gif", "GIF89a spring");
    dir.Write("yel26/yellow/icons/pipe.gif", "GIF89a pipe");
    dir.Write("outside.gif", "GIF89a outside");
    dir.Write("frag/own.gif", "GIF89a own");
    fs::create_symlink(dir / "outside.gif", book / "banners" / "link.gif");
    struct Case {
        const char* fragmentFolder;
        const char* path;
        const char* file;
    };
    const Case cases[] = {
        {"yel26/yellow", "../banners/spring.gif", "yel26/banners/spring.gif"},
        {"yel26/yellow", "icons/../../banners/spring.gif", "yel26/banners/spring.gif"},
        {"yel26/yellow", "icons/pipe.gif", "yel26/yellow/icons/pipe.gif"},
        {"yel26/yellow", "../../outside.gif", nullptr},
        {"yel26/yellow", "../banners/link.gif", nullptr},
        {"yel26/yellow", "../banners/missing.gif", nullptr},
        {"yel26/yellow", "../banners", nullptr},
        {"frag", "own.gif", "frag/own.gif"},
        {"frag", "../outside.gif", nullptr},
        {"frag", "../yel26/banners/spring.gif", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<fs::path> file =
            Kv::PopularHeadingsExport::IconFile(dir / c.fragmentFolder, book, c.path);
        if (!c.file) {
            EXPECT_FALSE(file) << c.path << " gave " << file->string();
            continue;
        }
        ASSERT_TRUE(file) << c.fragmentFolder << " " << c.path;
        EXPECT_EQ(*file, fs::canonical(dir / c.file)) << c.path;
    }
}

TEST(PopularHeadingsExport, TextKeepsCharacterReferencesAndEscapesMarkup) {
    EXPECT_EQ(Kv::PopularHeadingsExport::PageText("T &amp; C &#38; D & <b>\"'"),
              "T &amp; C &#38; D &amp; &lt;b&gt;&quot;&#39;");
}

TEST(PopularHeadingsExport, CellsKeepThePartsTheyLackFromTheCellBefore) {
    const auto cells = Kv::PopularHeadingsExport::ReadCells(
        "<TD x><A HREF=\"c.asp?h=A%20B\"><img SRC=\"i/a.gif\">Alpha</A></TD>"
        "<td y><a href=\"c.asp?h=C\">Gamma</a></td><td z>no link</td><td broken>");
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].heading, "A%20B");
    EXPECT_EQ(cells[0].icon, "i/a.gif");
    EXPECT_EQ(cells[0].text, "Alpha");
    EXPECT_EQ(cells[1].heading, "C");
    EXPECT_EQ(cells[1].icon, "i/a.gif");
    EXPECT_EQ(cells[1].text, "Gamma");
    EXPECT_EQ(cells[2].heading, "C");
    EXPECT_EQ(cells[2].text, "Gamma");
}

}  // namespace
