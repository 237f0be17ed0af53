// Links, beads, notes and labels of one linearised book read alike on the plain road from a
// local file and on the linear road from a local file and over http from nginx.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/content/page/PdfNote.h"
#include "pdf/document/PdfArticleIndex.h"
#include "pdf/document/PdfBead.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "pdf/document/PdfLink.h"
#include "pdf/document/PdfPageLabels.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::NginxServer;
using varolis::testing::PdfFixture;
using varolis::testing::RunTool;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;

constexpr std::int32_t kDocumentView = PdfDirectObj::kDocumentView;

// Four pages labelled i, ii, 1, 2; the first page links to the fourth and to a file beside
// the book and carries a note; the third page carries the one bead of an article.
std::string LinearizedBook(const ScratchDir& scratch) {
    PdfFixture f;
    // Two numbering ranges: lower-case roman from page index 0, then decimal from 1 with the
    // prefix p from index 2. The labels read are i, ii, p1 and p2.
    f.Add(1,
          "<< /Type /Catalog /Pages 2 0 R /Threads [20 0 R] "
          "/PageLabels << /Nums [0 << /S /r >> 2 << /S /D /P (p) >>] >> >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 /MediaBox [0 0 612 792] >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R /Annots [10 0 R 11 0 R 12 0 R] >>");
    f.Add(4, "<< /Type /Page /Parent 2 0 R >>");
    f.Add(5, "<< /Type /Page /Parent 2 0 R /B [21 0 R] >>");
    f.Add(6, "<< /Type /Page /Parent 2 0 R >>");
    f.Add(10, "<< /Type /Annot /Subtype /Link /Rect [10 10 60 30] /Dest [6 0 R /FitH 400] >>");
    f.Add(11,
          "<< /Type /Annot /Subtype /Link /Rect [10 40 60 60] /A << /S /URI /URI "
          "(./docs/a.pdf?x=1) >> >>");
    f.Add(12,
          "<< /Type /Annot /Subtype /Text /Rect [100 100 120 120] /T (Editor) "
          "/Contents (** NAME **\\rSmith  -  Jones\\r** CONTENTS **\\rtext) >>");
    f.Add(20, "<< /Type /Thread /F 21 0 R /I << /Title (Smith  Hardware) >> >>");
    // The one bead names itself as next and previous, which closes the ring of its article.
    f.Add(21, "<< /Type /Bead /T 20 0 R /P 5 0 R /N 21 0 R /V 21 0 R /R [50 50 250 150] >>");
    f.SetTrailer("/Root 1 0 R");
    const auto plain = scratch.Write("plain.pdf", f.Build());
    const auto linear = scratch / "book.pdf";
    RunTool("qpdf --linearize --object-streams=disable " + ShellQuote(plain.string()) + " " +
            ShellQuote(linear.string()));
    return ScratchDir::Read(linear);
}

// Works for pages that have an /Annots array, here page index 0: entry 0 is the link to a page, 1
// the URI link, 2 the note.
PdfDirectObj* Annotation(PdfDocument& document, std::int32_t page, int index) {
    std::unique_ptr<PdfDirectObj> object = document.GetPageObj(page);
    PdfDirectObj* list = PdfFetchKey(object.get(), "/Annots", kDocumentView);
    return PdfFetch(&(*list)[index], kDocumentView);
}

// Takes folder with its closing slash, since the expected link target is joined to it directly.
// Callers pass the place the book was opened from, a path or a URL.
void ExpectBook(PdfDocument& document, const std::string& folder) {
    PdfPageLabels labels(document.GetCatalog());
    std::vector<std::string> all;
    for (std::int32_t i = 0; i < document.GetPageCount(); ++i) {
        std::string label;
        ASSERT_TRUE(labels.GetLabel(i, label));
        all.push_back(label);
    }
    EXPECT_EQ(all, (std::vector<std::string>{"i", "ii", "p1", "p2"}));
    std::int32_t page = -1;
    // The search ignores case: P2 finds the label p2 at index 3.
    EXPECT_TRUE(labels.FindPage("P2", page));
    EXPECT_EQ(page, 3);

    PdfLink toPage(Annotation(document, 0, 0));
    v5r::Rect rect;
    ASSERT_TRUE(toPage.GetDestPageIndex(page, rect));
    EXPECT_EQ(page, 3);
    // /FitH 400 names just a top edge, so 400 lands in y and the other parts stay 0.
    EXPECT_EQ(rect, v5r::Rect(0, 400, 0, 0));
    // Corners turn into a size: [10 10 60 30] is 50 wide and 20 high.
    EXPECT_EQ(toPage.GetRect(), v5r::Rect(10, 10, 50, 20));

    PdfLink beside(Annotation(document, 0, 1));
    EXPECT_EQ(beside.GetActionType(), PdfLink::kURI);
    // The leading ./ disappears in the join, while the query stays.
    EXPECT_EQ(beside.GetURI(), folder + "docs/a.pdf?x=1");

    PdfNote note(Annotation(document, 0, 2));
    EXPECT_EQ(note.GetTitle(), "EDITOR");
    // The section ends at the next heading, ** CONTENTS **, and the blanks around the dash are
    // removed.
    EXPECT_EQ(note.GetSection("** NAME **"), "Smith-Jones");

    PdfArticleIndex articles(document);
    PdfArticle article;
    // Found although the case differs and the stored title has two blanks between its words.
    ASSERT_TRUE(articles.FindArticle("smith hardware", article));
    EXPECT_EQ(article.GetFirstBeadPageNumber(), 2);
    std::unique_ptr<PdfBead> bead = article.GetFirstBead();
    ASSERT_NE(bead, nullptr);
    EXPECT_EQ(bead->GetRect(), v5r::Rect(50, 50, 200, 100));
    EXPECT_TRUE(bead->IsArticle());
}

TEST(PageModelRoads, ALinearizedBookReadsAlikeOnEveryRoad) {
    ScratchDir scratch;
    const std::string bytes = LinearizedBook(scratch);
    const std::string local = scratch.Write("book.pdf", bytes).string();
    // Resolved through symbolic links, as the text has to equal the folder that the document puts
    // before a relative link.
    const std::string localFolder = std::filesystem::canonical(scratch.path()).string() + "/";
    for (bool forceNonLinear : {true, false}) {
        SCOPED_TRACE(forceNonLinear ? "plain road" : "linear road");
        PdfDocument document;
        ASSERT_TRUE(document.Init(local, forceNonLinear, 4));
        // Without this check a document that took the other road would still pass, and the two
        // rounds would prove the same thing.
        ASSERT_EQ(document.IsLinearRoad(), !forceNonLinear);
        ExpectBook(document, localFolder);
    }

    // Declared before online, so the server is destroyed after the document that reads from it.
    NginxServer server;
    server.Put("book.pdf", bytes);
    PdfDocument online;
    ASSERT_TRUE(online.Init(server.Url("book.pdf"), false, 4));
    ASSERT_TRUE(online.IsLinearRoad());
    ExpectBook(online, server.Url(""));
}

}  // namespace
