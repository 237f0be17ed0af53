// Pages of a plain document: boxes, rotation, reading-position keys, hit tests of links, notes
// and beads, the order of beads, marker-thread beads copied onto other pages, and annotations
// added from values.

#include "pdf/content/page/PdfPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/Thrown.h"

namespace {

using varolis::testing::ThrownText;

using varolis::testing::PdfFixture;
using varolis::testing::ScratchDir;

// The index operator throws this text both when a box is absent and when its array is too short,
// so the loose-page test and the ring test below expect the same words.
constexpr const char* kShortArray = "Invalid use of PdfDirectObj::operator[](int index)";

// A page made from dictionary text, outside any document.
struct LoosePage {
    explicit LoosePage(const std::string& text) : dictionary(text) {
        // With no document to fetch from, the texts given to a loose page hold direct values only,
        // never references.
        page.Init(PdfPage::Form::kStore, nullptr, &dictionary, 0);
    }
    // The page is handed this member's address. Declaring it before the page builds it first and
    // destroys it last, so the order of the two must stay.
    PdfDirectObj dictionary;
    PdfPage page;
};

// Flattens a matrix so that one EXPECT_EQ compares all six elements exactly and prints them on
// failure. A negative zero left by a rotation still equals 0.
std::vector<double> Elements(const PdfMatrix& m) {
    return {m.a(), m.b(), m.c(), m.d(), m.e(), m.f()};
}

struct RotationCase {
    // Key and value together, spliced into the page's dictionary text as they stand.
    const char* rotate;
    PdfMatrix matrix;
    PdfMatrix inverse;
};

// Angles are taken modulo 360 first: -90 becomes 270, 450 becomes 90 and 720 becomes 0. An angle
// that is no multiple of 90, such as 45, leaves the page unrotated.
TEST(PdfPage, RotateSelectsTheMatricesOfItsReducedAngle) {
    const PdfMatrix identity;
    // In PDF's row-vector convention r90 takes (10, 20) to (20, -10), and r270 takes that back to
    // (10, 20), which is why each is the other's inverse. The last two elements stay 0: the turn
    // is about the origin and the page size plays no part.
    const PdfMatrix r90(0, -1, 1, 0, 0, 0), r180(-1, 0, 0, -1, 0, 0), r270(0, 1, -1, 0, 0, 0);
    const RotationCase cases[] = {
        {"", identity, identity},
        {"/Rotate 90", r90, r270},
        {"/Rotate 180", r180, r180},
        {"/Rotate 270", r270, r90},
        {"/Rotate -90", r270, r90},
        {"/Rotate 450", r90, r270},
        {"/Rotate 360", identity, identity},
        {"/Rotate 720", identity, identity},
        {"/Rotate 45", identity, identity},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.rotate);
        LoosePage loose(std::string("<< /MediaBox [0 0 100 200] /Contents [] ") + c.rotate + " >>");
        EXPECT_EQ(Elements(loose.page.GetRotationMatrix()), Elements(c.matrix));
        EXPECT_EQ(Elements(loose.page.GetInverseRotationMatrix()), Elements(c.inverse));
    }
}

TEST(PdfPage, BoxesFallBackAndClipToTheMediaBox) {
    LoosePage cropped("<< /MediaBox [0 0 612 792] /CropBox [-10 100 700 500] /Contents [] >>");
    // A v5r::Rect is x, y, width, height, while PDF boxes give two corners. The crop box is cut to
    // the media box: x from -10..700 to 0..612, y stays 100..500, so the height is 400. The absent
    // trim box then falls back to this clipped crop box.
    EXPECT_EQ(cropped.page.GetCropBox(), v5r::Rect(0, 100, 612, 400));
    EXPECT_EQ(cropped.page.GetPageRect(), v5r::Rect(0, 100, 612, 400));
    EXPECT_EQ(cropped.page.GetTrimBox(), v5r::Rect(0, 100, 612, 400));
    EXPECT_EQ(cropped.page.GetZoom(), 1.0);

    LoosePage plain("<< /MediaBox [0 0 612 792] /TrimBox [10 10 20 20] /PZ 2 /Contents [] >>");
    EXPECT_EQ(plain.page.GetCropBox(), v5r::Rect(0, 0, 612, 792));
    EXPECT_EQ(plain.page.GetTrimBox(), v5r::Rect(10, 10, 10, 10));
    EXPECT_EQ(plain.page.GetZoom(), 2.0);
}

TEST(PdfPage, BadBoxesAreRefusedWithTheirTexts) {
    PdfPage page;
    const struct {
        const char* dictionary;
        const char* text;
    } cases[] = {
        {"<< /Contents [] >>", kShortArray},
        {"<< /MediaBox [0 0 612] /Contents [] >>", kShortArray},
        {"<< /MediaBox [0 0 (a) 9] /Contents [] >>", "PdfDirectObj::GetPdfUnit()"},
    };
    for (const auto& c : cases) {
        PdfDirectObj dictionary(c.dictionary);
        EXPECT_EQ(ThrownText([&] { page.Init(PdfPage::Form::kStore, nullptr, &dictionary, 0); }),
                  c.text)
            << c.dictionary;
        // The page outlives this turn's dictionary, so it has to let go of it before the next
        // case.
        page.Clear();
    }
}

// Eight pages. Page 0 carries an inline /Annots array with a link and a note titled Left;
// page 3 carries three beads of one article listed out of order (one twice) and a filler
// bead; the "** EVEN **" thread starts on page 3. Page 4 has a short /MediaBox, page 6 (an
// empty page) no /Contents.
std::string Book() {
    // Page indices and object numbers differ: objects 3 to 8 are pages 0 to 5, object 9 is the
    // shared contents, and objects 10 and 11 are pages 6 and 7. Beads form rings through /N (next)
    // and /V (previous), and only the first bead of a thread names its thread in /T.
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R /Threads [30 0 R 31 0 R 32 0 R] >>");
    f.Add(2,
          "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 10 0 R 11 0 R] /Count 8 "
          "/MediaBox [0 0 612 792] >>");
    f.Add(3,
          "<< /Type /Page /Parent 2 0 R /Contents 9 0 R /Annots [<< /Subtype /Link /Rect [10 10 60 "
          "30] /Dest [6 0 R /Fit] >> 12 0 R] >>");
    for (int n : {4, 5, 8, 11}) f.Add(n, "<< /Type /Page /Parent 2 0 R /Contents 9 0 R >>");
    f.Add(6,
          "<< /Type /Page /Parent 2 0 R /Contents 9 0 R /B [22 0 R 20 0 R 23 0 R 21 0 R 20 0 R] "
          ">>");
    f.Add(7, "<< /Type /Page /Parent 2 0 R /Contents 9 0 R /MediaBox [0 0 612] >>");
    f.Add(10, "<< /Type /Page /Parent 2 0 R >>");
    f.AddStream(9, "", "0 0 m 10 10 l S\n");
    f.Add(12, "<< /Type /Annot /Subtype /Text /Rect [100 100 120 120] /T (Left) >>");
    f.Add(20, "<< /T 30 0 R /P 6 0 R /N 21 0 R /V 22 0 R /R [0 600 300 700] >>");
    f.Add(21, "<< /P 6 0 R /N 22 0 R /V 20 0 R /R [0 400 300 500] >>");
    f.Add(22, "<< /P 6 0 R /N 20 0 R /V 21 0 R /R [0 200 300 300] >>");
    f.Add(23, "<< /T 31 0 R /P 6 0 R /N 23 0 R /V 23 0 R /R [400 0 500 100] >>");
    // Beads 24 and 25 name page 3 in /P but are missing from its /B array, so they do not count
    // among the page's own beads.
    f.Add(24, "<< /T 32 0 R /P 6 0 R /N 25 0 R /V 25 0 R /R [10 10 20 20] >>");
    f.Add(25, "<< /P 6 0 R /N 24 0 R /V 24 0 R /R [30 30 40 40] >>");
    f.Add(30, "<< /Type /Thread /F 20 0 R /I << /Title (Story) >> >>");
    f.Add(31, "<< /Type /Thread /F 23 0 R /I << /Title (** FILLER **) >> >>");
    f.Add(32, "<< /Type /Thread /F 24 0 R /I << /Title (** EVEN **) >> >>");
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

class PdfPageBook : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running on a document that did not open.
        // The ring holds three pages.
        ASSERT_TRUE(document.Init(scratch.Write("book.pdf", Book()).string(), false, 3));
    }
    ScratchDir scratch;
    PdfDocument document;
};

std::vector<std::int32_t> BeadNumbers(PdfPage& page) {
    std::vector<std::int32_t> numbers;
    for (std::int32_t i = 0; i < page.GetBeadCount(); ++i)
        numbers.push_back(page.GetBead(i)->GetObject()->GetObjectNumber());
    return numbers;
}

TEST_F(PdfPageBook, BeadsComeInReadingOrderOnceEachWithMarkerThreadsLast) {
    PdfPage* page = document.GetPage(3);
    // /B lists 22, 20, 23, 21, 20. The second 20 is dropped, the article's beads follow their
    // chain, which here also runs from the top of the page down, and filler bead 23 goes last.
    EXPECT_EQ(BeadNumbers(*page), (std::vector<std::int32_t>{20, 21, 22, 23}));
    EXPECT_EQ(page->CountBeadsAt({10, 450}), 1);
    EXPECT_EQ(page->GetBeadAt({10, 450}), page->GetBead(1));
}

TEST_F(PdfPageBook, KeysMeasureAlongTheStackedBeads) {
    PdfPage* page = document.GetPage(3);
    // The point lies 20 below the top of bead 21 (500 - 480), and bead 20 above it is 100 tall, so
    // the distance is 120; the gap between the beads does not count. The key is the page index 3
    // and that distance, five digits each.
    EXPECT_EQ(page->GetPageKey({10, 480}), "0000300120");
    // The same two numbers as four-byte big-endian values, 0x78 being 120. The explicit length is
    // needed because the literal contains zero bytes. Fixed widths make both kinds of key sort in
    // reading order.
    EXPECT_EQ(page->GetBeadKey({10, 480}), std::string("\0\0\0\3\0\0\0\x78", 8));
    // x = 350 falls between the article's beads, which end at 300, and the filler bead, which
    // starts at 400. A point in no bead has no key.
    EXPECT_EQ(page->GetPageKey({350, 480}), "");
    EXPECT_EQ(page->GetBeadKey({350, 480}), "");
}

TEST_F(PdfPageBook, EvenThreadBeadsJoinTheEvenPagesItDoesNotStartOn) {
    // Page 4 is left out because its short /MediaBox makes GetPage throw.
    for (std::int32_t index : {0, 1, 2, 3, 5, 7}) {
        SCOPED_TRACE(index);
        PdfPage* page = document.GetPage(index);
        const std::int32_t own = page->GetBeadCount();
        page->EnableThreadBeads();
        // Even refers to page numbers counted from 1, so indices 1, 3, 5 and 7 qualify. Index 3
        // gains nothing because the thread starts there; the others gain beads 24 and 25.
        const bool gains = index == 1 || index == 5 || index == 7;
        EXPECT_EQ(page->GetBeadCount(), own + (gains ? 2 : 0));
        page->DisableThreadBeads();
        EXPECT_EQ(page->GetBeadCount(), own);
    }
}

// An empty author asks for a note of any author.
TEST_F(PdfPageBook, AnEmptyAuthorFindsANoteOfAnyAuthor) {
    EXPECT_TRUE(document.GetPage(0)->HasNoteByAuthor(""));
    EXPECT_FALSE(document.GetPage(1)->HasNoteByAuthor(""));
}

TEST_F(PdfPageBook, LinksAndNotesAnswerHitTestsWithTheirEdges) {
    PdfPage* page = document.GetPage(0);
    ASSERT_EQ(page->GetLinkCount(), 1);
    const struct {
        v5r::Point point;
        bool inside;
    } cases[] = {{{10, 10}, true}, {{59.9, 29.9}, true}, {{60, 20}, false}, {{20, 30}, false}};
    for (const auto& c : cases) EXPECT_EQ(page->HasLinkAt(c.point), c.inside) << c.point.x;
    EXPECT_TRUE(page->HasNoteByAuthor("left"));
    EXPECT_EQ(page->CountNotes("LEFT"), 1);
    EXPECT_EQ(page->CountNotes("right"), 0);
    EXPECT_TRUE(page->HasNoteInRect(v5r::Rect(90, 90, 40, 40), "LEFT"));
    // Unlike the two author queries above, this one finds the note titled Left only when asked in
    // capitals, so callers must pass the author in upper case.
    EXPECT_FALSE(page->HasNoteInRect(v5r::Rect(90, 90, 40, 40), "left"));
    // The note spans x 100..120 and this rectangle ends at 110. Overlapping is not enough: the
    // note must lie wholly inside, as it does when the width is 40.
    EXPECT_FALSE(page->HasNoteInRect(v5r::Rect(90, 90, 20, 40), ""));

    PdfPage* target = nullptr;
    v5r::Rect rect;
    ASSERT_TRUE(document.GetLinkDestination(*page->GetLink(0), target, rect));
    // The link's /Dest names object 6, which is page index 3.
    EXPECT_EQ(target->GetPageIndex(), 3);
}

TEST_F(PdfPageBook, ViewRectanglesAreRecomputedOncePerTransform) {
    PdfPage* page = document.GetPage(0);
    // Links are loaded on the first query, so asking now keeps any update made by loading out of
    // the count below.
    page->GetLinkCount();
    const std::int32_t before = page->GetLinkRectUpdates();
    page->SetTransform(PdfMatrix(2, 0, 0, 2, 0, 0));
    EXPECT_TRUE(page->HasLinkAtView({20, 20}));
    // Doubling turns the link's 10..60 by 10..30 into 20..120 by 20..60, so both points hit. The
    // first test recomputes the rectangles and the second reuses them.
    EXPECT_TRUE(page->HasLinkAtView({119, 59}));
    EXPECT_EQ(page->GetLinkRectUpdates(), before + 1);
}

TEST_F(PdfPageBook, BrokenPagesAreRefusedAndTheRingStaysWhole) {
    // The failed read must not leave a half-made page in the ring, which goes on to serve pages 6
    // and 5. Page 6 loads although it has no /Contents.
    EXPECT_EQ(ThrownText([&] { document.GetPage(4); }), kShortArray);
    EXPECT_EQ(document.GetPage(6)->GetPageIndex(), 6);
    for (std::int32_t index : {-1, 8}) {
        EXPECT_EQ(ThrownText([&] { document.GetPage(index); }), "PdfDocument::GetPage()");
    }
    EXPECT_EQ(document.GetPage(5)->GetPageIndex(), 5);
}

// Values hostile as dictionary text stay strings: the annotation has exactly the entries made
// from the values.
TEST_F(PdfPageBook, AddedAnnotationsTakeValuesAndMoveInlineAnnotsIntoAnObject) {
    PdfPage* page = document.GetPage(0);
    // Builds the link list before the annotation is added, so the later count of 2 shows that
    // AddAnnotation brings an existing list up to date.
    ASSERT_EQ(page->GetLinkCount(), 1);
    PdfNewAnnotation values;
    values.rect = v5r::Rect(100, 200, 50, 20);
    // Pasted into dictionary text, this would close the string and add keys of its own. The exact
    // key list below would then differ.
    values.title = "x) /JS (app.alert(1)) >> << /A (";
    values.uri = "http://example.com/a\\b(c";
    page->AddAnnotation(values);

    PdfDirectObj* annotsRef = page->GetPageDict()->Get("/Annots");
    ASSERT_NE(annotsRef, nullptr);
    ASSERT_EQ(annotsRef->GetKind(), PdfDirectObj::kRef);
    PdfDirectObj* annots = PdfFetch(annotsRef, 0);
    // The inline link, note 12 and the new annotation, in that order: adding appends.
    ASSERT_EQ(annots->GetElementCount(), 3u);
    PdfDirectObj* added = PdfFetch(&(*annots)[2], 0);
    std::vector<std::string> keys;
    for (const auto& [key, value] : added->GetEntries()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"/A", "/Border", "/C", "/Rect", "/Subtype", "/T",
                                              "/Type"}));
    EXPECT_EQ(PdfFetchKey(added, "/T", 0)->GetText(), values.title);
    EXPECT_EQ(PdfFetchKey(PdfFetchKey(added, "/A", 0), "/URI", 0)->GetText(), values.uri);
    ASSERT_EQ(page->GetLinkCount(), 2);
    EXPECT_EQ(page->GetLink(1)->GetRect(), v5r::Rect(100, 200, 50, 20));

    // A subtype is written as a name, which a space or slash would end, so such a value is refused
    // instead of stored.
    values.subtype = "Link /JS";
    EXPECT_EQ(ThrownText([&] { page->AddAnnotation(values); }), "PdfPage::AddAnnotation()");
}

TEST_F(PdfPageBook, CropBoxAndRotationAreSavedWithTheDocument) {
    PdfPage* page = document.GetPage(1);
    page->SetCropBox(v5r::Rect(10.5, 20, 300, 400.5));
    page->SetRotate(-90);
    EXPECT_EQ(Elements(page->GetRotationMatrix()), Elements(PdfMatrix(0, 1, -1, 0, 0, 0)));
    EXPECT_EQ(page->GetCropBox(), v5r::Rect(10.5, 20, 300, 400.5));
    // Setting a crop box leaves the page rectangle of the loaded page alone; it follows the crop
    // box only once the page is read again, as the reopened document shows.
    EXPECT_EQ(page->GetPageRect(), v5r::Rect(0, 0, 612, 792));
    // The four numbers are x, y, width and height, in the order of v5r::Rect, not two corners.
    document.GetPage(2)->SetCropBox(1, 2, 3, 4);

    const std::string saved = (scratch / "saved.pdf").string();
    ASSERT_TRUE(document.SaveAs(saved, false));
    PdfDocument reopened;
    ASSERT_TRUE(reopened.Init(saved, false, 3));
    PdfPage* again = reopened.GetPage(1);
    EXPECT_EQ(again->GetCropBox(), v5r::Rect(10.5, 20, 300, 400.5));
    EXPECT_EQ(again->GetPageRect(), again->GetCropBox());
    EXPECT_EQ(Elements(again->GetRotationMatrix()), Elements(PdfMatrix(0, 1, -1, 0, 0, 0)));
    EXPECT_EQ(reopened.GetPage(2)->GetCropBox(), v5r::Rect(1, 2, 3, 4));
    // An untouched page still falls back to the media box inherited from the root node.
    EXPECT_EQ(reopened.GetPage(0)->GetCropBox(), v5r::Rect(0, 0, 612, 792));
}

}  // namespace
