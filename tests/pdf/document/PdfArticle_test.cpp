/*
 * Checks how article threads are indexed, titled and classified, and how beads are walked, against
 * one small PDF built from strings. ThreadFixture writes the objects with Thread and Bead,
 * OpenedFixture saves and opens the file, and the tests then fetch objects by the numbers the
 * fixture gave them. Those numbers and titles tie everything together: changing one in the fixture
 * changes what the tests expect.
 */
#include "pdf/document/PdfArticle.h"

#include <gtest/gtest.h>

#include "pdf/document/PdfArticleIndex.h"
#include "pdf/document/PdfBead.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"
#include "tests/pdf/document/OpenedFixture.h"

namespace {

using varolis::testing::OpenedFixture;
using varolis::testing::PdfFixture;
using varolis::testing::ThreePageFixture;

// The title goes into a PDF string unescaped, so an unbalanced parenthesis or a backslash in it
// would break or alter the object.
std::string Thread(int first, const std::string& title) {
    return "<< /Type /Thread /F " + std::to_string(first) + " 0 R /I << /Title (" + title +
           ") >> >>";
}

// A thread of 0 leaves out /T, which the PDF standard demands just on the first bead of a thread;
// such a bead can reach its thread only through its neighbours.
std::string Bead(int thread, int page, int next, int prev,
                 const std::string& rect = "[0 0 10 10]") {
    std::string text = "<< /Type /Bead ";
    if (thread) text += "/T " + std::to_string(thread) + " 0 R ";
    return text + "/P " + std::to_string(page) + " 0 R /N " + std::to_string(next) + " 0 R /V " +
           std::to_string(prev) + " 0 R /R " + rect + " >>";
}

// One article of three beads (30 and 31 on the first page, 32 on the second; the thread's bead
// list is circular as the PDF standard has it), marker threads of one bead each, and a second
// thread with the article's title.
PdfFixture ThreadFixture() {
    PdfFixture f = ThreePageFixture("/Threads [20 0 R 21 0 R 22 0 R 23 0 R 24 0 R 25 0 R]",
                                    "/B [30 0 R 31 0 R]");
    // Bead 37 names this font as its /P, which is how the page number -1 comes about.
    f.Add(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // The extra spaces matter: the tests expect this title to read Smith-Jones, equal to that of
    // thread 24.
    f.Add(20, Thread(30, "Smith  -  Jones  "));
    f.Add(21, Thread(33, "** display ad **"));
    f.Add(22, Thread(34, "** FILLER **"));
    f.Add(23, Thread(35, "** BACKGROUND **"));
    f.Add(24, Thread(36, "Smith-Jones"));
    f.Add(25, Thread(37, "** All **"));
    // The second corner lies below the first, so the rectangle has to be normalised: left 100,
    // bottom 600, width 200, height 100.
    f.Add(30, Bead(20, 3, 31, 32, "[100 700 300 600]"));
    f.Add(31, Bead(0, 3, 32, 30));
    f.Add(32, Bead(0, 4, 30, 31));
    f.Add(33, Bead(21, 4, 33, 33));
    f.Add(34, Bead(22, 4, 34, 34));
    f.Add(35, Bead(23, 5, 35, 35));
    f.Add(36, Bead(24, 5, 36, 36));
    f.Add(37, Bead(25, 6, 37, 37));
    // Beads without a thread whose /V chain comes back to itself.
    f.Add(40, Bead(0, 3, 41, 41));
    f.Add(41, Bead(0, 3, 40, 40));
    // Beads 42 to 44 lack a usable rectangle in three ways: no /R, three numbers, and four entries
    // of which the last is a string.
    f.Add(42, "<< /Type /Bead /P 3 0 R >>");
    f.Add(43, "<< /Type /Bead /P 3 0 R /R [1 2 3] >>");
    f.Add(44, "<< /Type /Bead /P 3 0 R /R [1 2 3 (x)] >>");
    return f;
}

TEST(PdfArticleIndex, SortsTitlesIgnoringCaseAndKeepsEqualTitles) {
    // OpenedFixture takes its fixture by non-const reference, so a temporary would not compile
    // here.
    PdfFixture fixture = ThreadFixture();
    OpenedFixture opened(fixture);
    PdfArticleIndex index(opened.document());
    EXPECT_TRUE(index.HasThreads());
    EXPECT_EQ(index.GetArticleCount(), 6);
    ASSERT_EQ(index.GetIndexSize(), 6u);
    // Without case the titles run All, BACKGROUND, display ad, FILLER, then Smith-Jones at 4 and
    // 5. A case-sensitive sort would put display ad after FILLER.
    EXPECT_EQ(index.GetArticleTitle(0), "** All **");
    EXPECT_EQ(index.GetArticleTitle(4), "Smith-Jones");

    PdfArticle article;
    ASSERT_TRUE(index.FindArticle("smith-jones", article));
    EXPECT_EQ(article.GetThread()->GetObjectNumber(), 20);
    const std::size_t first = index.GetArticleByName("SMITH-JONES");
    EXPECT_EQ(first, 4u);
    // Equal titles keep the order of /Threads, 20 before 24, so the lookup by name lands on the
    // first and the next index reaches the second.
    ASSERT_TRUE(index.ArticleFromIterator(first + 1, article));
    EXPECT_EQ(article.GetThread()->GetObjectNumber(), 24);
    EXPECT_FALSE(index.FindArticle("nothing", article));
    // A name that is not found gives the index size, one past the last entry, so a caller must
    // compare before using the result.
    EXPECT_EQ(index.GetArticleByName("nothing"), index.GetIndexSize());
    EXPECT_FALSE(index.GetArticle(6, article));
    EXPECT_EQ(index.GetArticleTitle(6), "");

    PdfFixture plain = ThreePageFixture();
    OpenedFixture withoutThreads(plain);
    PdfArticleIndex none(withoutThreads.document());
    EXPECT_FALSE(none.HasThreads());
    EXPECT_FALSE(none.BuildArticleIndex());
    EXPECT_EQ(none.GetArticleCount(), 0);
}

TEST(PdfArticle, ReadsTitleAndFirstBead) {
    PdfFixture fixture = ThreadFixture();
    OpenedFixture opened(fixture);
    PdfArticle article(opened.Object(20));
    std::string title;
    article.GetTitle(title, false);
    EXPECT_EQ(title, "Smith-Jones");
    article.GetTitle(title, true);
    EXPECT_EQ(title, "SMITH-JONES");
    EXPECT_EQ(article.GetFirstBeadRef(), "30");
    // Page numbers count from 0: bead 30 lies on object 3, the first kid of the page tree.
    EXPECT_EQ(article.GetFirstBeadPageNumber(), 0);
    auto first = article.GetFirstBead();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetRect(), v5r::Rect(100, 600, 200, 100));

    // Giving a copy another thread must leave the original's title as it was.
    PdfArticle copy = article;
    copy.SetThread(opened.Object(22));
    EXPECT_EQ(copy.GetTitleUpper(), "** FILLER **");
    EXPECT_EQ(article.GetTitleUpper(), "SMITH-JONES");
}

TEST(PdfBead, WalksItsThreadAndPages) {
    PdfFixture fixture = ThreadFixture();
    OpenedFixture opened(fixture);
    // Bead 32 has no /T of its own; /V leads from 32 to 31 to 30, which names thread 20.
    PdfBead last(opened.Object(32));
    std::string title;
    last.GetArticleTitle(title, false);
    EXPECT_EQ(title, "Smith-Jones");
    EXPECT_EQ(last.GetArticle().GetThread()->GetObjectNumber(), 20);
    EXPECT_EQ(last.GetPageNumber(), 1);
    EXPECT_EQ(last.GetPageRef(), "4");
    EXPECT_EQ(last.GetPageObject()->GetObjectNumber(), 4);
    EXPECT_EQ(last.GetPrevRef(), "31");
    EXPECT_EQ(last.GetNext()->GetObject()->GetObjectNumber(), 30);
    EXPECT_EQ(last.GetPrev()->GetObject()->GetObjectNumber(), 31);

    // The matrix turns y into 792 - y, so the edges 0 and 10 become 792 and 782, and the smaller
    // one is the new origin.
    last.UpdateDeviceRect(PdfMatrix(1, 0, 0, -1, 0, 792));
    EXPECT_EQ(last.GetDeviceRect(), v5r::Rect(0, 782, 10, 10));

    // A bead whose page is not a page object names no page.
    PdfBead marker(opened.Object(37));
    EXPECT_EQ(marker.GetPageNumber(), -1);
}

TEST(PdfBead, AThreadlessLoopOfBeadsEnds) {
    PdfFixture fixture = ThreadFixture();
    OpenedFixture opened(fixture);
    // Beads 40 and 41 point at each other and neither has /T, so a walk that stopped only at a
    // thread would never return. The null thread that results counts as an article.
    PdfBead bead(opened.Object(40));
    EXPECT_EQ(bead.GetArticle().GetThread(), nullptr);
    EXPECT_TRUE(bead.IsArticle());
    EXPECT_FALSE(bead.IsMarkerThread());
}

TEST(PdfBead, RefusesBeadsWithoutAFullRectangle) {
    PdfFixture fixture = ThreadFixture();
    OpenedFixture opened(fixture);
    for (int number : {42, 43, 44}) {
        SCOPED_TRACE(number);
        try {
            PdfBead bead(opened.Object(number));
            ADD_FAILURE() << "a bead without a full /R was read";
        } catch (const V5R_EXCEPTION& e) {
            EXPECT_STREQ(e.what(), "PdfBead::PdfBead()");
        }
    }
}

TEST(PdfBead, TellsMarkerThreadsFromArticles) {
    struct MarkerCase {
        int bead;
        bool article;
        bool displayAd;
        bool ad;
        bool filler;
        bool marker;
    };
    // A starred title does not by itself make a marker thread: that flag is set just for All. The
    // display ad sets both ad flags, while BACKGROUND (bead 35) is no article and yet sets none of
    // the others.
    const MarkerCase cases[] = {
        {31, true, false, false, false, false}, {33, false, true, true, false, false},
        {34, false, false, false, true, false}, {35, false, false, false, false, false},
        {37, false, false, false, false, true},
    };
    PdfFixture fixture = ThreadFixture();
    OpenedFixture opened(fixture);
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.bead);
        PdfBead bead(opened.Object(c.bead));
        EXPECT_EQ(bead.IsArticle(), c.article);
        EXPECT_EQ(bead.IsDisplayAd(), c.displayAd);
        EXPECT_EQ(bead.IsAd(), c.ad);
        EXPECT_EQ(bead.IsFiller(), c.filler);
        EXPECT_EQ(bead.IsMarkerThread(), c.marker);
    }
}

}  // namespace
