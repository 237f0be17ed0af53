// Two-page spreads: the spread page built over two pages (matrices, clip streams, the right
// page's content with renamed resources, merged resources also when they are indirect,
// annotations moved into the spread), drawn through the recording device, written by our
// writer and checked by qpdf and pdftoppm, and served by the page ring in every spread mode on
// every road with the use counts of the pages held.

#include "pdf/content/page/PdfDoubleTruck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/content/page/PdfPageRing.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfXrefTable.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/RecordingDevice.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::PdfFixture;
using varolis::testing::RecordingDevice;
using varolis::testing::RunTool;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;

// The defaults give a letter page with a single stroked line, so a test spells out just the
// entries it is about, and drawing such a page records one line.
struct PageSpec {
    std::string mediaBox = "[0 0 612 792]";
    std::string content = "0 0 m 10 10 l S";
    // The value of /Resources: a dictionary, or a reference to one of the extra objects.
    std::string resources = "<< >>";
    // Pasted as it stands before the closing brackets of the page dictionary, for example an
    // /Annots or /B entry.
    std::string extra;  // more entries of the page dictionary
};

// Pages 10, 11, ... with contents 30, 31, ...; objects from 50 on are the test's own.
class FacingBook {
public:
    // The tree entries go into the /Pages node, from which the pages can inherit them.
    explicit FacingBook(std::vector<PageSpec> pages, std::string treeEntries = "")
        : pages_(std::move(pages)), treeEntries_(std::move(treeEntries)) {}
    void Add(int number, std::string body) { objects_.emplace_back(number, std::move(body)); }
    void AddStream(int number, std::string entries, std::string data) {
        streams_.push_back({number, std::move(entries), std::move(data)});
    }
    // The numbering has room for twenty pages: they take 10 to 29 and their contents 30 to 49. A
    // page with index 20 would get number 30, which the first content stream already has.
    std::string Build() const {
        PdfFixture f;
        f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
        std::string kids;
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            const int page = 10 + static_cast<int>(i);
            kids += std::to_string(page) + " 0 R ";
            f.Add(page, "<< /Type /Page /Parent 2 0 R /MediaBox " + pages_[i].mediaBox +
                            " /Contents " + std::to_string(30 + i) + " 0 R /Resources " +
                            pages_[i].resources + " " + pages_[i].extra + " >>");
            f.AddStream(30 + static_cast<int>(i), "", pages_[i].content + "\n");
        }
        // Added after the loop, because the list of kids is gathered while the pages are written.
        f.Add(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) +
                     " " + treeEntries_ + " >>");
        for (const auto& [number, body] : objects_) f.Add(number, body);
        for (const auto& s : streams_) f.AddStream(s.number, s.entries, s.data);
        f.SetTrailer("/Root 1 0 R");
        return f.Build();
    }

private:
    struct Stream {
        int number;
        std::string entries;
        std::string data;
    };
    std::vector<PageSpec> pages_;
    std::string treeEntries_;
    std::vector<std::pair<int, std::string>> objects_;
    std::vector<Stream> streams_;
};

// As a vector the six numbers can be compared and printed by a single EXPECT_EQ.
std::vector<double> Elements(const PdfMatrix& m) { return {m.a(), m.b(), m.c(), m.d(), m.e(), m.f()}; }

// The data of the index-th stream of the spread's contents array.
std::string ContentStream(PdfDoubleTruck& spread, int index) {
    // The tests read index 0 as the clip of the left page, 2 as the matrix and clip of the right
    // page, and 3 as the right page's rewritten content.
    PdfDirectObj* contents = spread.GetPageObjects().contents;
    // Missing contents, or contents that are not an array, answer an empty string, so the caller's
    // comparison fails instead of the test crashing.
    if (!contents || contents->GetKind() != PdfDirectObj::kArray) return {};
    PdfDirectObj* stream = (*contents)[index].GetRefObject(0);
    return stream ? stream->GetStream() : std::string();
}

std::vector<std::string> KeysOf(PdfDirectObj* dictionary) {
    std::vector<std::string> keys;
    if (!dictionary) return keys;
    // Following a reference first lets the same check serve a dictionary written in place and one
    // kept as an object of its own.
    PdfDirectObj* resolved = dictionary->GetRefObject(0);
    for (const auto& [key, value] : resolved->GetEntries()) keys.push_back(key);
    return keys;
}

// Draws a page (drawing calls only) with the given page matrix.
std::vector<std::string> Drawn(PdfPage* page, const PdfMatrix& matrix = PdfMatrix()) {
    RecordingDevice device;
    // Given the spread's right matrix, a page drawn alone yields the lines it should yield inside
    // the spread; that is how the expected drawing is made.
    device.SetPageMatrix(matrix);
    device.SetDrawingOnly(true);
    device.AttachPage(page);
    device.Render(0);
    device.DetachPage();
    std::vector<std::string> lines = device.GetLines();
    // The spread's own clip areas are not drawing of either page.
    std::erase_if(lines, [](const std::string& line) { return line.rfind("clip", 0) == 0; });
    return lines;
}

class PdfDoubleTruckTest : public ::testing::Test {
protected:
    // The read character is a static setting shared by the tests of this process. Putting it back
    // here also covers a test that changed it and then stopped at a failed assertion.
    void TearDown() override { PdfDocument::SetReadCharacter('2'); }

    // Callers that loop with the default name overwrite the same book.pdf on each pass.
    std::string Write(const std::string& bytes, const std::string& name = "book.pdf") {
        return scratch.Write(name, bytes).string();
    }

    // Pages left and right of an open document, held for the test's spread.
    struct Held {
        // A Held is declared after its document and before the spread, so destruction runs the
        // other way: the spread goes first, then the pages are released, and the document goes
        // last.
        PdfDocument& document;
        PdfPage* left;
        PdfPage* right;
        Held(PdfDocument& d, std::int32_t l, std::int32_t r)
            : document(d), left(d.GetPage(l)), right(nullptr) {
            // The left page is held before the right one is fetched, so bringing in the second
            // page cannot cost the test the first.
            document.AddRefPage(left);
            right = d.GetPage(r);
            document.AddRefPage(right);
        }
        ~Held() {
            document.ReleasePage(left);
            document.ReleasePage(right);
        }
    };

    ScratchDir scratch;
};

// A left page drawing a form /Fm1, a right page drawing its own /Fm1 through the colour space
// /CS0, with resources given directly or through references at every level.
FacingBook FormBook(const std::string& rightBox, bool indirect) {
    PageSpec left;
    left.content = "1 0 0 rg 10 20 100 50 re f /Fm1 Do";
    // Both pages use the names /Fm1 and /GS1 for different things, a 60 point square against an 80
    // point one and line width 3 against 9, so that a mix-up shows in the results.
    left.resources = "<< /XObject << /Fm1 50 0 R >> /ExtGState << /GS1 << /LW 3 >> >> >>";
    PageSpec right;
    right.mediaBox = rightBox;
    right.content = "/GS1 gs /CS0 cs 0 0 1 sc 200 300 40 40 re f /Fm1 Do";
    // Object 60 and the objects 61 to 63 it refers to hold the same entries as the direct
    // dictionary, so both forms must lead to the same spread.
    right.resources = indirect ? "60 0 R" : "<< /XObject << /Fm1 51 0 R >> /ColorSpace << /CS0 "
                                            "[/CalRGB << /WhitePoint [0.9505 1 1.089] >>] >> "
                                            "/ExtGState << /GS1 << /LW 9 >> >> >>";
    // The two pages of interest have the indexes 1 and 2; a plain page stands before and after
    // them.
    FacingBook book({PageSpec(), left, right, PageSpec()});
    book.AddStream(50, "/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "0 1 0 rg 0 0 60 60 re f");
    book.AddStream(51, "/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "1 1 0 rg 5 5 80 80 re f");
    book.Add(60, "<< /XObject 61 0 R /ColorSpace 62 0 R /ExtGState 63 0 R >>");
    book.Add(61, "<< /Fm1 51 0 R >>");
    book.Add(62, "<< /CS0 [/CalRGB << /WhitePoint [0.9505 1 1.089] >>] >>");
    book.Add(63, "<< /GS1 << /LW 9 >> >>");
    return book;
}

TEST_F(PdfDoubleTruckTest, TwoLetterPagesMakeOnePageTwiceAsWide) {
    PdfDocument document;
    ASSERT_TRUE(document.Init(Write(FormBook("[0 0 612 792]", false).Build()), false, 4));
    Held held(document, 1, 2);
    PdfDoubleTruck spread;
    // The held pages are passed as left and right; the spread takes its index from the left one,
    // here 1.
    spread.Init(held.left, held.right, false);
    EXPECT_TRUE(spread.IsDoubleTruck());
    // A spread is neither odd nor even, although it carries the index of a single page.
    EXPECT_FALSE(spread.IsOddPage());
    EXPECT_FALSE(spread.IsEvenPage());
    EXPECT_EQ(spread.GetPageIndex(), 1);
    EXPECT_EQ(spread.GetMediaBox(), v5r::Rect(0, 0, 1224, 792));
    EXPECT_EQ(spread.GetCropBox(), v5r::Rect(0, 0, 1224, 792));
    EXPECT_EQ(spread.GetPageRect(), v5r::Rect(0, 0, 1224, 792));
    EXPECT_EQ(Elements(spread.GetRightMatrix()), (std::vector<double>{1, 0, 0, 1, 612, 0}));
    EXPECT_EQ(ContentStream(spread, 0), "q 0.000 0.000 612.000 792.000 re W n\n");
    // The leading Q closes the q opened by stream 0, so the left page's clip ends before the right
    // page's begins. The clip follows the matrix and is therefore given in the right page's own
    // coordinates, from 0 and not from 612.
    EXPECT_EQ(ContentStream(spread, 2),
              "Q q 1.000 0 0 1.000 612.000 0.000 cm 0.000 0.000 612.000 792.000 re W n\n");
    // The dividing line x = 612 already belongs to the right page. The height plays no part: y =
    // 5000 lies far above the page and still counts as left.
    EXPECT_TRUE(spread.IsOnRightPage(612, 5));
    EXPECT_TRUE(spread.IsOnLeftPage(611.9, 5000));
    // Going to the right page takes the left width off, 700 - 612 = 88, and going back adds it.
    EXPECT_EQ(spread.SpreadToRightPoint(700, 100), (v5r::Point{88, 100}));
    EXPECT_EQ(spread.RightToSpreadRect({0, 0, 100, 100}), v5r::Rect(612, 0, 100, 100));
}

TEST_F(PdfDoubleTruckTest, ARightPageOfAnotherSizeIsScaledToTheLeftPage) {
    // The scale is taken for width and height separately, and the offset then brings the box's
    // corner to (612, 0). A box of 306 by 396 gives 612 / 306 = 2 and 792 / 396 = 2. The box
    // starting at (100, 50) has the right size, so its scale is 1 and its offset 612 - 100 = 512
    // and -50. A box of 600 by 780 gets 1.02 across and 792 / 780 upwards.
    const struct {
        const char* box;
        std::vector<double> matrix;
    } cases[] = {
        {"[0 0 306 396]", {2, 0, 0, 2, 612, 0}},
        {"[100 50 712 842]", {1, 0, 0, 1, 512, -50}},
        {"[0 0 600 780]", {1.02, 0, 0, 792.0 / 780, 612, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        PdfDocument document;
        ASSERT_TRUE(document.Init(Write(FormBook(c.box, false).Build()), false, 4));
        Held held(document, 1, 2);
        PdfDoubleTruck spread;
        spread.Init(held.left, held.right, false);
        const std::vector<double> m = Elements(spread.GetRightMatrix());
        // Compared with a tolerance, since quotients such as 792 / 780 have no exact binary value.
        for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(m[i], c.matrix[i], 1e-9);
        // The right crop box's corners land on the left page's right neighbour area.
        const v5r::Rect moved = spread.RightToSpreadRect(held.right->GetCropBox());
        EXPECT_NEAR(moved.x, 612, 1e-9);
        EXPECT_NEAR(moved.width, 612, 1e-9);
        EXPECT_NEAR(moved.height, 792, 1e-9);
    }
}

TEST_F(PdfDoubleTruckTest, TheRightPageDrawsAfterTheLeftShiftedAndScaled) {
    for (const char* box : {"[0 0 612 792]", "[0 0 306 396]"}) {
        for (bool indirect : {false, true}) {
            SCOPED_TRACE(std::string(box) + (indirect ? " indirect" : " direct"));
            PdfDocument document;
            ASSERT_TRUE(document.Init(Write(FormBook(box, indirect).Build()), false, 4));
            Held held(document, 1, 2);
            PdfDoubleTruck spread;
            spread.Init(held.left, held.right, false);
            // The expectation comes from the pages themselves: the left one drawn as it is,
            // followed by the right one drawn under the spread's right matrix.
            std::vector<std::string> expected = Drawn(held.left);
            const std::vector<std::string> right = Drawn(held.right, spread.GetRightMatrix());
            // Two lines a page, the rectangle and the form's own fill. Without this check, two
            // empty recordings would compare equal and pass.
            ASSERT_EQ(expected.size(), 2u);
            ASSERT_EQ(right.size(), 2u);
            expected.insert(expected.end(), right.begin(), right.end());
            EXPECT_EQ(Drawn(&spread), expected);
        }
    }
}

TEST_F(PdfDoubleTruckTest, MergedResourcesHoldBothPagesAlsoWhenTheRightOnesAreIndirect) {
    for (bool indirect : {false, true}) {
        SCOPED_TRACE(indirect);
        PdfDocument document;
        ASSERT_TRUE(document.Init(Write(FormBook("[0 0 612 792]", indirect).Build()), false, 4));
        Held held(document, 1, 2);
        PdfDoubleTruck spread;
        spread.Init(held.left, held.right, false);
        PdfDirectObj* resources = spread.GetPageObjects().resources;
        ASSERT_NE(resources, nullptr);
        // The left page keeps its name and the right page's form joins it under a name with a
        // suffix, so both forms stay reachable.
        EXPECT_EQ(KeysOf(resources->Get("/XObject")), (std::vector<std::string>{"/Fm1", "/Fm1-Right"}));
        // The suffix does not depend on a clash: the left page has no colour space at all, and
        // /CS0 is renamed all the same.
        EXPECT_EQ(KeysOf(resources->Get("/ColorSpace")), (std::vector<std::string>{"/CS0-Right"}));
        // The left page's /GS1 wins the clash, and the right page's content uses it.
        PdfDirectObj* states = resources->Get("/ExtGState")->GetRefObject(0);
        EXPECT_EQ((*states)["/GS1"]["/LW"].GetInteger(), 3);
        const std::string text = ContentStream(spread, 3);
        // Searching backwards from position 0 tests for a beginning. The content has been written
        // anew with one operator to a line and a space before the operands, which is why the
        // expected text is spaced like this.
        EXPECT_EQ(text.rfind(" /GS1 gs\n /CS0-Right cs\n", 0), 0u) << text;
        EXPECT_NE(text.find(" f\n /Fm1-Right Do\n"), std::string::npos) << text;
    }
}

TEST_F(PdfDoubleTruckTest, OnlyTheNamesOfColourSpacesXObjectsFontsAndShadingsAreRenamed) {
    PageSpec right;
    // The page's resources are empty, so none of these names can be looked up: what is renamed
    // follows from the operator and the name alone. The lower-case /devicergb must be recognised
    // as a device space too.
    right.content =
        "/DeviceRGB cs /devicergb CS /Pattern cs /P0 scn /CS0 cs /GS1 gs /Sh0 sh "
        "BT /F1 12 Tf ET /Im1 Do /Tag << /MCID 0 >> BDC EMC";
    FacingBook book({PageSpec(), PageSpec(), right});
    PdfDocument document;
    ASSERT_TRUE(document.Init(Write(book.Build()), false, 4));
    Held held(document, 1, 2);
    PdfDoubleTruck spread;
    spread.Init(held.left, held.right, false);
    const std::string text = ContentStream(spread, 3);
    // The names of patterns and graphics states stay as they are, as do the colour spaces
    // /DeviceRGB and /Pattern, which are built into PDF and not found through a resource.
    for (const char* kept : {" /DeviceRGB cs\n", " /devicergb CS\n", " /Pattern cs\n", " /P0 scn\n",
                             " /GS1 gs\n", " /Tag"}) {
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " in " << text;
    }
    // The font size 12 comes back as 12.0, because numbers are written anew together with the
    // operators.
    for (const char* renamed : {" /CS0-Right cs\n", " /Sh0-Right sh\n", " /F1-Right 12.0 Tf\n",
                                " /Im1-Right Do\n"}) {
        EXPECT_NE(text.find(renamed), std::string::npos) << renamed << " in " << text;
    }
}

TEST_F(PdfDoubleTruckTest, AnnotationsOfTheRightPageMoveIntoTheSpread) {
    PageSpec left;
    left.extra = "/Annots [<< /Subtype /Link /Rect [10 10 20 20] /Dest [10 0 R /Fit] >>]";
    PageSpec right;
    right.mediaBox = "[0 0 306 396]";
    // The left page has its annotation in place and the right page refers to object 50, so both
    // ways of listing annotations are covered.
    right.extra = "/Annots [50 0 R]";
    FacingBook book({PageSpec(), left, right});
    book.Add(50, "<< /Subtype /Link /Rect [0 0 100 100] /Dest [10 0 R /Fit] >>");
    PdfDocument document;
    ASSERT_TRUE(document.Init(Write(book.Build()), false, 4));
    Held held(document, 1, 2);
    PdfDoubleTruck spread;
    spread.Init(held.left, held.right, false);
    ASSERT_EQ(spread.GetLinkCount(), 2);
    // /Rect gives two corners while the rectangle has width and height: [10 10 20 20] becomes 10,
    // 10, 10, 10.
    EXPECT_EQ(spread.GetLink(0)->GetRect(), v5r::Rect(10, 10, 10, 10));
    // The right page is half the left page's size, so its scale is 2: the corner (0, 0) lands on
    // (612, 0) and 100 by 100 grows to 200 by 200.
    EXPECT_EQ(spread.GetLink(1)->GetRect(), v5r::Rect(612, 0, 200, 200));
    // The pages themselves are unchanged.
    EXPECT_EQ(held.right->GetLink(0)->GetRect(), v5r::Rect(0, 0, 100, 100));
}

// A spread lists the beads its pages list, a marker thread's among them, the right page's
// moved into the spread.
TEST_F(PdfDoubleTruckTest, ASpreadKeepsItsPagesMarkerBeads) {
    PageSpec left;
    left.extra = "/B [50 0 R]";
    PageSpec right;
    right.mediaBox = "[0 0 306 396]";
    right.extra = "/B [52 0 R]";
    FacingBook book({PageSpec(), left, right});
    // A thread of one bead: /N and /V, the next and the previous bead, both lead back to the bead
    // itself.
    book.Add(50, "<< /Type /Bead /T 51 0 R /N 50 0 R /V 50 0 R /P 11 0 R /R [10 10 50 60] >>");
    // This title is what sets the marker thread apart; the thread titled Story is an ordinary one.
    book.Add(51, "<< /Type /Thread /F 50 0 R /I << /Title (** ALL **) >> >>");
    book.Add(52, "<< /Type /Bead /T 53 0 R /N 52 0 R /V 52 0 R /P 12 0 R /R [0 0 100 100] >>");
    book.Add(53, "<< /Type /Thread /F 52 0 R /I << /Title (Story) >> >>");
    PdfDocument document;
    ASSERT_TRUE(document.Init(Write(book.Build()), false, 4));
    Held held(document, 1, 2);
    // Both pages have their beads enabled before Init builds the spread over them.
    held.left->EnableThreadBeads();
    held.right->EnableThreadBeads();
    ASSERT_EQ(held.left->GetBeadCount(), 1);
    PdfDoubleTruck spread;
    spread.Init(held.left, held.right, false);
    ASSERT_EQ(spread.GetBeadCount(), 2);
    EXPECT_TRUE(spread.GetBead(0)->IsMarkerThread());
    // The corners [10 10 50 60] give a width of 40 and a height of 50, and the left page's bead is
    // not moved.
    EXPECT_EQ(spread.GetBead(0)->GetRect(), v5r::Rect(10, 10, 40, 50));
    EXPECT_FALSE(spread.GetBead(1)->IsMarkerThread());
    // Scaled by 2 and shifted by 612, like the annotations of a half-size right page.
    EXPECT_EQ(spread.GetBead(1)->GetRect(), v5r::Rect(612, 0, 200, 200));
    EXPECT_EQ(held.right->GetBead(0)->GetRect(), v5r::Rect(0, 0, 100, 100));
}

// The rectangle numbers of the last annotation of a page's /Annots.
std::vector<double> LastRect(PdfPage* page) {
    PdfDirectObj* annots = page->GetPageObjects().annots;
    // A page without annotations answers an empty list, which the caller's comparison reports as a
    // difference.
    if (!annots || annots->GetElementCount() == 0) return {};
    PdfDirectObj* last = (*annots)[static_cast<int>(annots->GetElementCount()) - 1].GetRefObject(0);
    std::vector<double> numbers;
    // These are the corners as stored in the file, not a width and a height.
    for (int i = 0; i < 4; ++i) numbers.push_back((*last)["/Rect"][i].GetReal());
    return numbers;
}

TEST_F(PdfDoubleTruckTest, AnnotationsAddedToTheSpreadReachThePageTheyLieOn) {
    PdfDocument document;
    ASSERT_TRUE(document.Init(Write(FormBook("[0 0 612 792]", false).Build()), false, 4));
    Held held(document, 1, 2);
    PdfDoubleTruck spread;
    spread.Init(held.left, held.right, false);
    // Taken after Init, so that the difference at the end counts what the two additions made and
    // not the objects of the spread itself.
    const std::size_t made = spread.GetCreatedObjects().size();
    PdfNewAnnotation onRight;
    onRight.rect = v5r::Rect(700, 100, 100, 100);
    spread.AddAnnotation(onRight);
    // The page stores its own coordinates: 700 - 612 = 88 and 88 + 100 = 188. The spread's array
    // keeps 700 to 800 for the same annotation.
    EXPECT_EQ(LastRect(held.right), (std::vector<double>{88, 100, 188, 200}));
    EXPECT_EQ(LastRect(&spread), (std::vector<double>{700, 100, 800, 200}));
    PdfNewAnnotation onLeft;
    onLeft.rect = v5r::Rect(10, 20, 30, 40);
    spread.AddAnnotation(onLeft);
    // On the left half both systems agree, so just the corners are worked out: 10 + 30 = 40 and 20
    // + 40 = 60.
    EXPECT_EQ(LastRect(held.left), (std::vector<double>{10, 20, 40, 60}));
    EXPECT_EQ(spread.GetLinkCount(), 2);
    // The spread's array and its two copies are its own objects, freed with it.
    EXPECT_EQ(spread.GetCreatedObjects().size(), made + 3);
}

TEST_F(PdfDoubleTruckTest, ClearingTheSpreadFreesEveryObjectItMade) {
    PdfDocument document;
    ASSERT_TRUE(document.Init(Write(FormBook("[0 0 612 792]", true).Build()), false, 4));
    Held held(document, 1, 2);
    // Lives outside the inner scope, as the numbers are needed after the spread has gone.
    std::vector<std::int32_t> created;
    {
        PdfDoubleTruck spread;
        spread.Init(held.left, held.right, false);
        created = spread.GetCreatedObjects();
        ASSERT_EQ(created.size(), 6u);  // two clips, right content, contents, resources, dictionary
        // Checked while the spread lives; otherwise numbers that had been free from the start
        // would pass the last check.
        for (std::int32_t number : created) EXPECT_FALSE(document.GetXrefTable().IsFree(number));
    }
    // Nothing calls Clear here: the end of the scope is enough for the numbers to become free.
    for (std::int32_t number : created) EXPECT_TRUE(document.GetXrefTable().IsFree(number));
}

TEST_F(PdfDoubleTruckTest, ARightPageWithoutAreaIsRefused) {
    PageSpec right;
    // A width of 0 leaves no scale that could bring the page to the left page's 612.
    right.mediaBox = "[0 0 0 792]";
    FacingBook book({PageSpec(), PageSpec(), right});
    PdfDocument document;
    ASSERT_TRUE(document.Init(Write(book.Build()), false, 4));
    Held held(document, 1, 2);
    PdfDoubleTruck spread;
    // Caught by hand because the message is checked along with the type.
    try {
        spread.Init(held.left, held.right, false);
        FAIL() << "no exception";
    } catch (const V5R_EXCEPTION& e) {
        EXPECT_STREQ(e.what(), "PdfDoubleTruck::Init()");
    }
    // The refused spread has no page dictionary, so a caller cannot take it for a finished page.
    EXPECT_EQ(spread.GetPageDict(), nullptr);
}

}  // namespace

namespace {

// The samples of a binary PPM file.
struct Pixmap {
    int width = 0;
    int height = 0;
    // Three bytes a pixel, row after row without padding.
    std::string rgb;
    // The caller keeps x and y inside the picture. In a picture 306 wide, the pixel (2, 1) starts
    // at byte 3 * (306 + 2) = 924. The row is widened before multiplying, so large pictures do not
    // overflow int.
    const unsigned char* At(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(rgb.data()) + 3 * (std::size_t(y) * width + x);
    }
};

Pixmap ReadPpm(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    Pixmap map;
    in >> magic >> map.width >> map.height >> maximum;
    // Exactly one whitespace byte parts the header from the samples. Skipping more would swallow
    // samples that happen to have the value of a space or line break.
    in.get();
    map.rgb.resize(std::size_t(map.width) * map.height * 3);
    in.read(map.rgb.data(), static_cast<std::streamsize>(map.rgb.size()));
    // Tested after the samples are read, so a short file, which leaves the stream failed, is
    // caught as well as a wrong header. The failure is recorded and the map is still returned.
    if (magic != "P6" || maximum != 255 || !in) ADD_FAILURE() << "not a PPM: " << path;
    return map;
}

Pixmap Render(const std::string& pdf, int page, const std::filesystem::path& prefix) {
    // Pages count from 1 here. At 36 dots an inch a point is half a pixel, so a letter page
    // becomes 306 by 396. With -singlefile the page number stays out of the output name, which
    // makes the prefix plus .ppm the file to read.
    RunTool("pdftoppm -r 36 -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) +
            " " + ShellQuote(pdf) + " " + ShellQuote(prefix.string()));
    return ReadPpm(prefix.string() + ".ppm");
}

// Pixels of the area of the spread at the offset that differ from the page by more than a
// quarter of the range in a channel.
double DifferingShare(const Pixmap& spread, const Pixmap& page, int offset) {
    std::size_t differing = 0;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            // The loop runs over the page and shifts into the spread, so the spread must be at
            // least offset plus page width wide and as high as the page; the caller asserts this
            // first.
            const unsigned char* a = spread.At(x + offset, y);
            const unsigned char* b = page.At(x, y);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(int(a[c]) - int(b[c])) > 64) {
                    ++differing;
                    // One channel out of range is enough, and leaving the loop counts the pixel
                    // once.
                    break;
                }
            }
        }
    }
    return double(differing) / (double(page.width) * page.height);
}

TEST_F(PdfDoubleTruckTest, ASpreadWrittenByOurWriterPassesQpdfAndShowsBothPagesSideBySide) {
    VAROLIS_REQUIRE_PROGRAMS("pdftoppm", "qpdf");
    for (bool indirect : {false, true}) {
        SCOPED_TRACE(indirect);
        const std::string book = Write(FormBook("[0 0 612 792]", indirect).Build());
        PdfDocument document;
        ASSERT_TRUE(document.Init(book, false, 4));
        Held held(document, 1, 2);
        PdfDoubleTruck spread;
        spread.Init(held.left, held.right, false);
        const std::string written = (scratch / "spread.pdf").string();
        {
            // The scope ends the written document before the outside programs open its file.
            PdfDocument out;
            out.CreateDocument(*spread.GetPageDict(), 4);
            out.SaveAs(written, false);
        }
        EXPECT_NO_THROW(RunTool("qpdf --check " + ShellQuote(written)));
        // The spread is the sole page of the written file; indexes 1 and 2 of the book are pages 2
        // and 3 to pdftoppm.
        const Pixmap whole = Render(written, 1, scratch / "whole");
        const Pixmap left = Render(book, 2, scratch / "left");
        const Pixmap right = Render(book, 3, scratch / "right");
        // Asserted and not merely expected, because the comparisons below would otherwise read
        // beyond the samples.
        ASSERT_EQ(whole.width, left.width + right.width);
        ASSERT_EQ(whole.height, left.height);
        // Half a percent leaves room for edges that are smoothed differently: of 306 * 396 =
        // 121176 pixels about 605 may differ.
        EXPECT_LT(DifferingShare(whole, left, 0), 0.005);
        EXPECT_LT(DifferingShare(whole, right, left.width), 0.005);
        // The pages are not blank: the right half differs from the left page.
        EXPECT_GT(DifferingShare(whole, left, left.width), 0.005);
    }
}

// The ring of a document of eight letter pages read in order: slots 0 to 7 hold pages 0 to 7.
class PdfPageRingSpreads : public PdfDoubleTruckTest {
protected:
    void Open() {
        ASSERT_TRUE(document.Init(Write(FacingBook(std::vector<PageSpec>(8)).Build()), false, 8));
        ring = std::make_unique<PdfPageRing>(document);
        // Reading the pages in order is what makes slot and page number agree, and the tests rely
        // on that.
        for (std::int32_t i = 0; i < 8; ++i) pages.push_back(ring->GetPage(i));
    }
    PdfDocument document;
    // Declared after the document, the ring is destroyed before the document it was made from.
    std::unique_ptr<PdfPageRing> ring;
    std::vector<PdfPage*> pages;
};

TEST_F(PdfPageRingSpreads, ASpreadOfNeighbouringSlotsTakesTheLowerOne) {
    Open();
    // Slots 3 and 4 adjoin: the spread goes into 3, slot 4 is emptied and the ring's position
    // points at it.
    PdfPage* spread = ring->GetDoubleTruck(pages[3], pages[4]);
    EXPECT_EQ(ring->GetSlot(3), spread);
    EXPECT_EQ(ring->GetSlot(4), nullptr);
    EXPECT_EQ(ring->GetRingPosition(), 4u);
    EXPECT_LE(ring->CountRingPages(), 8u);
    // Both page numbers now lead to the same spread.
    EXPECT_EQ(ring->GetPage(4), spread);
    EXPECT_EQ(ring->GetPage(3), spread);
}

TEST_F(PdfPageRingSpreads, ASpreadOfDistantSlotsTakesTheLeftPagesSlotAndEmptiesTheNext) {
    for (bool held : {false, true}) {
        SCOPED_TRACE(held);
        // The fixture is opened again on the second pass, so the old page pointers go before the
        // new eight are added.
        pages.clear();
        Open();
        if (held) ring->AddRefPage(pages[6]);
        // The order of the arguments decides the sides, not the page numbers: page 5 is the left
        // one. Its slot takes the spread, slot 2 is emptied because its page now belongs to the
        // spread, and slot 6 is emptied as the one following.
        PdfPage* spread = ring->GetDoubleTruck(pages[5], pages[2]);
        EXPECT_EQ(ring->GetSlot(5), spread);
        EXPECT_EQ(ring->GetSlot(2), nullptr);
        EXPECT_EQ(ring->GetSlot(6), nullptr);
        EXPECT_EQ(ring->GetRingPosition(), 6u);
        // Page 6 went with its slot unless it was held; the spread holds pages 5 and 2.
        EXPECT_EQ(ring->GetLivePageCount(), held ? 9u : 8u);
        if (held) {
            // The page has lost its slot but is still whole, thanks to the hold; releasing it
            // brings the count down to 8.
            EXPECT_EQ(pages[6]->GetPageIndex(), 6);
            ring->ReleasePage(pages[6]);
            EXPECT_EQ(ring->GetLivePageCount(), 8u);
        }
    }
}

TEST_F(PdfPageRingSpreads, PagesOutsideTheRingMakeNoSpread) {
    Open();
    // A page that no slot of the ring holds.
    PdfPage stray;
    try {
        ring->GetDoubleTruck(pages[1], &stray);
        FAIL() << "no exception";
    } catch (const V5R_EXCEPTION& e) {
        EXPECT_STREQ(e.what(), "PdfDocument::GetDoubleTruck()");
    }
    // The failed call has left the slot of the valid page as it was.
    EXPECT_EQ(ring->GetSlot(1), pages[1]);
}

// Four letter pages with notes titled LEFT on page 1 and RIGHT on page 2, page 3 landscape.
FacingBook NotedBook(const std::string& treeEntries = "") {
    std::vector<PageSpec> pages(5);
    // The titles are written in mixed case, while the notes are later counted as LEFT and RIGHT,
    // so the comparison has to ignore case.
    pages[1].extra = "/Annots [<< /Subtype /Text /T (left) /Rect [0 0 10 10] >>]";
    pages[2].extra = "/Annots [<< /Subtype /Text /T (Right) /Rect [0 0 10 10] >>]";
    // Slightly smaller than its partner, so pairing must not depend on equal sizes, and the right
    // half has to be scaled.
    pages[2].mediaBox = "[0 0 600 780]";
    // Wider than high, unlike the page with index 3 before it, so these two are not paired.
    pages[4].mediaBox = "[0 0 792 612]";
    return FacingBook(pages, treeEntries);
}

TEST_F(PdfDoubleTruckTest, TheDocumentServesSpreadsByItsMode) {
    // In the first mode the pages stay single. The other two pair pages 1 and 2, while page 0 has
    // no partner and pages 3 and 4 differ in orientation.
    const struct {
        char mode;
        // What GetPage answers for pages 0 to 4: the index of the spread's left page, or -1
        // for the page alone.
        std::vector<std::int32_t> spreadOf;
    } cases[] = {
        {'(', {-1, -1, -1, -1, -1}},
        {'*', {-1, 1, 1, -1, -1}},
        {')', {-1, 1, 1, -1, -1}},
    };
    const std::string path = Write(NotedBook().Build());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        PdfDocument document;
        ASSERT_TRUE(document.Init(path, false, 4));
        ASSERT_TRUE(document.SetDoubleTruckMode(c.mode));
        for (std::int32_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            PdfPage* page = document.GetPage(i);
            const std::int32_t expected = c.spreadOf[static_cast<std::size_t>(i)];
            EXPECT_EQ(page->IsDoubleTruck(), expected >= 0);
            // Asking for page 2 answers a spread with index 1, that of its left page.
            EXPECT_EQ(page->GetPageIndex(), expected >= 0 ? expected : i);
        }
    }
}

TEST_F(PdfDoubleTruckTest, ALinkToTheRightHalfOfASpreadLeadsIntoTheSpreadsCoordinates) {
    // Links on page 0 to a rectangle of the left half, of the right half (600 by 780, scaled to
    // the left page's 612 by 792 and placed beside it) and of a page alone (its neighbour lies
    // on its side).
    std::vector<PageSpec> pages(5);
    pages[0].extra = "/Annots [50 0 R 51 0 R 52 0 R]";
    pages[1].extra = "/Annots [<< /Subtype /Text /T (left) /Rect [0 0 10 10] >>]";
    pages[2].extra = "/Annots [<< /Subtype /Text /T (Right) /Rect [0 0 10 10] >>]";
    pages[2].mediaBox = "[0 0 600 780]";
    pages[4].mediaBox = "[0 0 792 612]";
    FacingBook book(pages);
    // The numbers of /FitR are left, bottom, right and top, and the three links use the same ones,
    // so differing results come from the target page alone.
    book.Add(50, "<< /Subtype /Link /Rect [0 0 10 10] /Dest [11 0 R /FitR 100 200 400 500] >>");
    book.Add(51, "<< /Subtype /Link /Rect [0 0 10 10] /Dest [12 0 R /FitR 100 200 400 500] >>");
    book.Add(52, "<< /Subtype /Link /Rect [0 0 10 10] /Dest [13 0 R /FitR 100 200 400 500] >>");
    const std::string path = Write(book.Build());
    // The right page's scale in the spread.
    constexpr double kWidths = 612.0 / 600, kHeights = 792.0 / 780;
    // The expected rectangle starts at the top edge: left 100, top 500, width 400 - 100 = 300,
    // height 500 - 200 = 300. For the right page the scales 1.02 and 792 / 780 apply and 612 is
    // added: x = 612 + 102 = 714, width 306, y about 507.7. The second link expects index 1,
    // because the spread answers with its left page's index.
    const struct {
        std::int32_t page;
        bool spread;
        v5r::Rect rect;
    } cases[] = {
        {1, true, {100, 500, 300, 300}},
        {1, true, {612 + 100 * kWidths, 500 * kHeights, 300 * kWidths, 300 * kHeights}},
        {3, false, {100, 500, 300, 300}},
    };
    for (char mode : {'*', ')'}) {
        SCOPED_TRACE(mode);
        PdfDocument document;
        ASSERT_TRUE(document.Init(path, false, 4));
        ASSERT_TRUE(document.SetDoubleTruckMode(mode));
        PdfPage* links = document.GetPage(0);
        // Held for the whole loop, since following the links brings further pages in while this
        // page's links are still being read.
        document.AddRefPage(links);
        ASSERT_EQ(links->GetLinkCount(), 3);
        for (std::int32_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const auto& expected = cases[static_cast<std::size_t>(i)];
            PdfPage* page = nullptr;
            v5r::Rect rect;
            ASSERT_TRUE(document.GetLinkDestination(*links->GetLink(i), page, rect));
            EXPECT_EQ(page->GetPageIndex(), expected.page);
            EXPECT_EQ(page->IsDoubleTruck(), expected.spread);
            EXPECT_DOUBLE_EQ(rect.x, expected.rect.x);
            EXPECT_DOUBLE_EQ(rect.y, expected.rect.y);
            EXPECT_DOUBLE_EQ(rect.width, expected.rect.width);
            EXPECT_DOUBLE_EQ(rect.height, expected.rect.height);
        }
        document.ReleasePage(links);
    }
}

TEST_F(PdfDoubleTruckTest, SpreadsAreAlikeOnEveryRoad) {
    // qpdf pushes inherited entries down into the pages when it linearises; a misspelt key
    // stays on the tree node and is set right afterwards.
    const auto plain = scratch.Write("plain.pdf", NotedBook("/Rotatf 90").Build());
    const auto linear = scratch / "linear.pdf";
    // Exit code 3 means that qpdf succeeded with warnings, which is accepted. Without object
    // streams and with stream data left alone, the misspelt key stays readable in the file's
    // bytes.
    RunTool("qpdf --linearize --object-streams=disable --stream-data=preserve " +
            ShellQuote(plain.string()) + " " + ShellQuote(linear.string()) + " || test $? = 3");
    std::string bytes = ScratchDir::Read(linear);
    for (std::string* text : {&bytes}) {
        const std::size_t at = text->find("/Rotatf");
        ASSERT_NE(at, std::string::npos);
        // Both spellings are seven bytes long, so the offsets recorded in the linearised file
        // still hold.
        text->replace(at, 7, "/Rotate");
    }
    const std::string path = Write(bytes, "rotated.pdf");
    // One file is read in three ways: the first treats the linearised file as a plain one, and the
    // other two use the linear road and differ in the read character.
    const struct {
        const char* road;
        bool forceNonLinear;
        char readCharacter;
    } roads[] = {{"plain", true, '2'}, {"caller thread", false, '4'}, {"background", false, '2'}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        PdfDocument::SetReadCharacter(road.readCharacter);
        PdfDocument document;
        ASSERT_TRUE(document.Init(path, road.forceNonLinear, 4));
        ASSERT_EQ(document.IsLinearRoad(), !road.forceNonLinear);
        ASSERT_TRUE(document.SetDoubleTruckMode(')'));
        // Asked for by the right page's number, so the spread has to bring in its left page as
        // well.
        PdfPage* page = document.GetPage(2);
        ASSERT_TRUE(page->IsDoubleTruck());
        auto* spread = static_cast<PdfDoubleTruck*>(page);
        EXPECT_EQ(spread->GetPageIndex(), 1);
        // A clockwise quarter turn: (x, y) goes to (y, -x). The pages have the entry from the tree
        // node, not from their own dictionaries.
        EXPECT_EQ(Elements(spread->GetRotationMatrix()), (std::vector<double>{0, -1, 1, 0, 0, 0}));
        EXPECT_EQ(Elements(spread->GetRotationMatrix()),
                  Elements(spread->GetLeftPage()->GetRotationMatrix()));
        // The box is not turned; the rotation shows in the matrix alone.
        EXPECT_EQ(spread->GetMediaBox(), v5r::Rect(0, 0, 1224, 792));
        // The pages carry text notes, which are not links, and both must be found on the spread.
        EXPECT_EQ(spread->GetLinkCount(), 0);
        EXPECT_EQ(spread->CountNotes("LEFT") + spread->CountNotes("RIGHT"), 2);
        // Reading is brought to an end before the document leaves its scope on this pass.
        document.WaitForReaders();
    }
}

// Callers that hold a page keep it whole while spreads over it come and go: by a change of
// mode, by the ring letting the spread go, and by the caller releasing a held spread
// (AddressSanitizer sees any use after delete).
TEST_F(PdfDoubleTruckTest, PagesPairedIntoASpreadStayWithTheCallersThatHoldThem) {
    const std::string path = Write(NotedBook().Build());
    PdfDocument document;
    // With a size of 2, where other tests use 4, a few more pages are enough to push a spread out
    // of the ring.
    ASSERT_TRUE(document.Init(path, false, 2));
    PdfPage* left = document.GetPage(1);
    // The hold is taken while the page stands alone, before a spread is made over it.
    document.AddRefPage(left);
    ASSERT_TRUE(document.SetDoubleTruckMode(')'));
    PdfPage* spread = document.GetPage(1);
    ASSERT_TRUE(spread->IsDoubleTruck());
    document.AddRefPage(spread);
    // Breaking the spread by a change of mode leaves both the held spread and the held page.
    ASSERT_TRUE(document.SetDoubleTruckMode('('));
    EXPECT_EQ(left->GetPageIndex(), 1);
    EXPECT_EQ(spread->GetMediaBox(), v5r::Rect(0, 0, 1224, 792));
    // The default content strokes one line a page, so two lines show that both halves can still be
    // drawn.
    EXPECT_EQ(Drawn(spread).size(), 2u);
    // The test gives up its hold on the spread but keeps the one on the left page, which must
    // still be usable on the next line.
    document.ReleasePage(spread);
    EXPECT_EQ(left->GetMediaBox(), v5r::Rect(0, 0, 612, 792));
    // A new spread over the held page, then let go by the ring as other pages come in.
    ASSERT_TRUE(document.SetDoubleTruckMode(')'));
    PdfPage* again = document.GetPage(2);
    ASSERT_TRUE(again->IsDoubleTruck());
    // None of these pages belongs to the spread, so reading them makes the ring let it go.
    for (std::int32_t i : {3, 4, 0}) document.GetPage(i);
    EXPECT_EQ(left->GetPageIndex(), 1);
    EXPECT_EQ(Drawn(left).size(), 1u);
    document.ReleasePage(left);
    // A caller letting go of a page while a spread over it lives leaves the page to the spread.
    auto* third = static_cast<PdfDoubleTruck*>(document.GetPage(1));
    ASSERT_TRUE(third->IsDoubleTruck());
    // Taken and given back at once: the count returns to what the spread itself holds, which has
    // to be enough to keep the page alive.
    document.AddRefPage(third->GetLeftPage());
    document.ReleasePage(third->GetLeftPage());
    EXPECT_EQ(third->GetLeftPage()->GetPageIndex(), 1);
    EXPECT_EQ(third->GetLeftPage()->GetMediaBox(), v5r::Rect(0, 0, 612, 792));
}

}  // namespace
