/*
 * Checks how PdfDevice stores, maps and draws its highlights, search hits, page highlights and
 * link frames, on a two-page document built in memory and written to a scratch directory. The
 * fixture opens that document and hands out page 0; a test attaches it to a device before adding
 * rectangles. NullDevice serves the tests that look at stored records and matrices, and
 * RecordingDevice those that compare what is drawn as lines of text. The bead rectangles set up in
 * Book decide most of the expected results, so changing them changes the tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pdf/content/engine/PdfDevice.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "tests/testing/NullDevice.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/RecordingDevice.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::NullDevice;
using varolis::testing::PdfFixture;
using varolis::testing::RecordingDevice;
using varolis::testing::ScratchDir;

constexpr PdfRGB kYellow{255, 255, 0};

// Page 0 (600 x 800) holds a story bead over (100, 600)-(300, 700), a display-ad bead over
// (400, 100)-(500, 300), a GoTo link inside the story and a URI link outside every bead.
// Page 1 is the same size with /Rotate 90.
std::string Book() {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R /Threads [30 0 R 31 0 R] >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 600 800] >>");
    f.Add(3,
          "<< /Type /Page /Parent 2 0 R /Contents 9 0 R /B [20 0 R 21 0 R] /Annots [<< /Subtype "
          "/Link "
          "/Rect [110 610 150 630] /Dest [3 0 R /Fit] >> << /Subtype /Link /Rect [10 10 50 30] /A "
          "<< /S "
          "/URI /URI (http://example.com/) >> >>] >>");
    f.Add(4, "<< /Type /Page /Parent 2 0 R /Contents 9 0 R /Rotate 90 >>");
    // Both pages share this empty content stream, so anything a recording device reports comes
    // from highlights or links.
    f.AddStream(9, "", "");
    // /N and /V point back to the bead itself, which makes it a thread of one bead. /R gives two
    // corners, while v5r::Rect takes a corner with width and height: this one is (100, 600, 200,
    // 100).
    f.Add(20, "<< /T 30 0 R /P 3 0 R /N 20 0 R /V 20 0 R /R [100 600 300 700] >>");
    f.Add(21, "<< /T 31 0 R /P 3 0 R /N 21 0 R /V 21 0 R /R [400 100 500 300] >>");
    f.Add(30, "<< /Type /Thread /F 20 0 R /I << /Title (Story) >> >>");
    // Apart from its bead, the title is all that sets this thread apart from the story's.
    f.Add(31, "<< /Type /Thread /F 21 0 R /I << /Title (** DISPLAY AD **) >> >>");
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

class PdfDeviceHighlights : public ::testing::Test {
protected:
    // A failed assertion here is fatal, and GoogleTest then doesn't run the test body, so tests
    // can use the page without checking it.
    void SetUp() override {
        ASSERT_TRUE(document.Init(scratch.Write("book.pdf", Book()).string(), false, 3));
        page = document.GetPage(0);
        ASSERT_NE(page, nullptr);
    }
    // Declared before the document, so the directory is destroyed after the document that was
    // opened from it.
    ScratchDir scratch;
    PdfDocument document;
    // Borrowed from the document, which must outlive its use.
    PdfPage* page = nullptr;
};

TEST_F(PdfDeviceHighlights, KeysKeepRecordsUniqueByRectangleAndOutline) {
    NullDevice device;
    device.AttachPage(page);
    device.AddHighlightRect({10, 20, 30, 40}, kYellow, false);
    device.AddHighlightRect({10, 20, 30, 40}, kYellow, false);
    // A shift of 0.001 still counts as the same rectangle, and the colour is no part of the key,
    // so this call adds nothing.
    device.AddHighlightRect({10.001, 20, 30, 40}, {1, 2, 3}, false);
    ASSERT_EQ(device.GetHighlights().size(), 1u);
    const PdfDevice::Highlight& record = device.GetHighlights()[0];
    EXPECT_EQ(record.transparency, 162);
    EXPECT_EQ(record.penWidth, 12);
    EXPECT_EQ(record.outline, 1);
    // The same rectangle filled (no bead lies under its centre) is a second record.
    device.AddBeadHighlightRect({10, 20, 30, 40}, kYellow, false, 1);
    ASSERT_EQ(device.GetHighlights().size(), 2u);
    EXPECT_EQ(device.GetHighlights()[1].outline, 0);
    EXPECT_EQ(device.GetHighlights()[1].penWidth, 0);
    EXPECT_EQ(device.GetHighlightRect(1), v5r::Rect(10, 20, 30, 40));
    // An index past the end or below zero gives an empty rectangle instead of an error.
    EXPECT_EQ(device.GetHighlightRect(2), v5r::Rect());
    EXPECT_EQ(device.GetHighlightRect(-1), v5r::Rect());
}

TEST_F(PdfDeviceHighlights, BeadHighlightsTakeTheBeadOrTheRectangle) {
    struct Case {
        const char* name;
        v5r::Rect rect;
        std::vector<v5r::Rect> expected;
    };
    // The centre of the rectangle picks the bead, and the heights decide what is stored. 98.5 is
    // within 2 of the story bead's 100, so the whole bead is highlighted; 20 is not, so the
    // rectangle itself is. In the display ad, (410, 190, 20, 20) has its centre at (420, 200), and
    // both the rectangle and the ad's bead are stored, in that order.
    const Case cases[] = {
        {"height within 2 of the bead's", {150, 610, 20, 98.5}, {{100, 600, 200, 100}}},
        {"shorter than the bead", {150, 640, 20, 20}, {{150, 640, 20, 20}}},
        {"in no bead", {10, 10, 20, 20}, {{10, 10, 20, 20}}},
        {"in a display ad", {410, 190, 20, 20}, {{410, 190, 20, 20}, {400, 100, 100, 200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NullDevice device;
        device.AttachPage(page);
        device.AddBeadHighlightRect(c.rect, kYellow, false, 1);
        std::vector<v5r::Rect> rects;
        for (const PdfDevice::Highlight& h : device.GetHighlights()) rects.push_back(h.rect);
        EXPECT_EQ(rects, c.expected);
    }
}

// A point outside the beads still adds a record with an empty rectangle, so the indices keep step
// with the calls: the second call's bead is found at index 1.
TEST_F(PdfDeviceHighlights, BeadHighlightAtAPointOutsideBeadsIsAllZero) {
    NullDevice device;
    device.AttachPage(page);
    device.AddBeadHighlightAt({5, 5}, kYellow, false, 0);
    device.AddBeadHighlightAt({200, 650}, kYellow, false, 0);
    ASSERT_EQ(device.GetHighlights().size(), 2u);
    EXPECT_EQ(device.GetHighlightRect(0), v5r::Rect());
    EXPECT_EQ(device.GetHighlightRect(1), v5r::Rect(100, 600, 200, 100));
}

TEST_F(PdfDeviceHighlights, SearchHitsNeedABeadAndAreTakenByOverlap) {
    NullDevice device;
    device.AttachPage(page);
    // No bead lies under this rectangle, so the hit is dropped without an error.
    device.AddSearchHitRect({10, 10, 20, 20}, kYellow);
    EXPECT_TRUE(device.GetSearchHits().empty());
    device.AddSearchHitRect({110, 610, 20, 10}, kYellow);
    device.AddSearchHitRect({200, 650, 20, 10}, kYellow);
    // A repeated hit is not stored a second time.
    device.AddSearchHitRect({200, 650, 20, 10}, kYellow);
    ASSERT_EQ(device.GetSearchHits().size(), 2u);

    std::vector<v5r::Rect> taken;
    device.TakeSearchHitsInRect({0, 0, 50, 50}, taken);
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(device.GetSearchHits().size(), 2u);
    // Touching along an edge is no overlap.
    device.TakeSearchHitsInRect({130, 600, 10, 10}, taken);
    EXPECT_TRUE(taken.empty());

    // The rectangle is in page space and covers just part of the hit at (200, 650), which is
    // enough to take it. Hits taken are removed from the device and appended to the vector in
    // device space.
    device.TakeSearchHitsInRect({190, 640, 20, 20}, taken);
    ASSERT_EQ(taken.size(), 1u);
    // Device space of the unzoomed page: y turned downward from the page's top.
    EXPECT_EQ(taken[0], v5r::Rect(200, 140, 20, 10));
    ASSERT_EQ(device.GetSearchHits().size(), 1u);
    EXPECT_EQ(device.GetSearchHits()[0].rect, v5r::Rect(110, 610, 20, 10));
    // The key went with the record: the same hit can come again.
    device.AddSearchHitRect({200, 650, 20, 10}, kYellow);
    EXPECT_EQ(device.GetSearchHits().size(), 2u);
}

TEST_F(PdfDeviceHighlights, PageHighlightsComeFromDeviceSpaceAndSurviveAttach) {
    NullDevice device;
    device.SetZoom(2);
    device.SetOrigin(10, 20);
    device.AttachPage(page);
    // Page (110, 610)-(130, 620) lies at device x 230..270, y 380..400.
    device.AddPageHighlightRect({230, 380, 40, 20}, kYellow);
    // This one maps to page (0, 50)-(20, 60), where no bead lies, and is dropped.
    device.AddPageHighlightRect({10, 1500, 40, 20}, kYellow);
    ASSERT_EQ(device.GetPageHighlights().size(), 1u);
    EXPECT_EQ(device.GetPageHighlights()[0].rect, v5r::Rect(110, 610, 20, 10));
    device.AddHighlightRect({1, 2, 3, 4}, kYellow, false);
    device.AddSearchHitRect({110, 610, 20, 10}, kYellow);
    // Attaching another page empties the highlights and the search hits, which belong to the old
    // page. Page highlights stay until ClearPageHighlights is called.
    device.AttachPage(document.GetPage(1));
    EXPECT_TRUE(device.GetHighlights().empty());
    EXPECT_TRUE(device.GetSearchHits().empty());
    EXPECT_EQ(device.GetPageHighlights().size(), 1u);
    device.ClearPageHighlights();
    EXPECT_TRUE(device.GetPageHighlights().empty());
}

TEST_F(PdfDeviceHighlights, MapsPointsAndRectanglesBothWays) {
    NullDevice device;
    device.AttachPage(page);
    device.SetZoom(2);
    device.SetOrigin(10, 20);
    // With zoom 2 and origin (10, 20), x is 10 + 2 * 100 = 210 and y is 20 + 2 * (800 - 700) =
    // 220.
    EXPECT_EQ(device.PageToDevicePoint({100, 700}), (v5r::Point{210, 220}));
    EXPECT_EQ(device.DeviceToPagePoint({210, 220}), (v5r::Point{100, 700}));
    // The corner changes with the flip of y: the page rectangle starts at its lower edge 600, the
    // device rectangle at the mapped upper edge 700, which is 220.
    EXPECT_EQ(device.PageToDeviceRect({100, 600, 50, 100}), v5r::Rect(210, 220, 100, 200));
    EXPECT_EQ(device.DeviceToPageRect({210, 220, 100, 200}), v5r::Rect(100, 600, 50, 100));
}

TEST_F(PdfDeviceHighlights, ZoomAndOriginActOnlyOnAChange) {
    NullDevice device;
    device.AttachPage(page);
    // After rendering the engine no longer reports a changed matrix, so a flag seen later comes
    // from the calls under test.
    device.Render(0);
    ASSERT_FALSE(device.GetEngine()->IsMatrixChanged());
    const PdfMatrix before = page->GetViewMatrix();
    // Zoom 1 and origin (0, 0) are the values already in force, so neither call may touch the
    // matrices.
    device.SetZoom(1);
    device.SetOrigin(0, 0);
    EXPECT_FALSE(device.GetEngine()->IsMatrixChanged());
    EXPECT_TRUE(page->GetViewMatrix().SameAs(before));

    device.SetZoom(2);
    EXPECT_TRUE(device.GetEngine()->IsMatrixChanged());
    // The page's view matrix follows the device at once, without waiting for the next rendering.
    EXPECT_TRUE(page->GetViewMatrix().SameAs(device.GetPageToDeviceMatrix()));
    // Clears the flag again, so that the origin is tested separately from the zoom.
    device.Render(0);
    device.SetOrigin(0, 5);
    EXPECT_TRUE(device.GetEngine()->IsMatrixChanged());
    EXPECT_TRUE(page->GetViewMatrix().SameAs(device.GetPageToDeviceMatrix()));
}

TEST_F(PdfDeviceHighlights, PageRotationCanBeIgnored) {
    NullDevice device;
    device.AttachPage(document.GetPage(1));
    // The quarter turn swaps the sides: a page of 600 x 800 fills 800 x 600.
    EXPECT_EQ(device.PageToDeviceRect({0, 0, 600, 800}), v5r::Rect(0, 0, 800, 600));
    device.SetHonourPageRotation(0);
    // What remains is the plain flip of y: page y 0 maps to 800 and page y 800 to 0.
    EXPECT_TRUE(device.GetPageMatrix().SameAs(PdfMatrix(1, 0, 0, -1, 0, 800)));
    EXPECT_EQ(device.PageToDeviceRect({0, 0, 600, 800}), v5r::Rect(0, 0, 600, 800));
    device.SetHonourPageRotation(1);
    EXPECT_EQ(device.PageToDeviceRect({0, 0, 600, 800}), v5r::Rect(0, 0, 800, 600));
}

TEST_F(PdfDeviceHighlights, LinkFramesFollowTheStyles) {
    // The first link spans (110, 610)-(150, 630). The line runs to 151 and lies at 631, one unit
    // beyond the link's right and upper edges.
    const std::string underlineInside = "stroke rgb 200 0 200 width 1 M 110 631 L 151 631";
    const std::string underlineOutside = "stroke rgb 0 0 255 width 1 M 10 31 L 51 31";
    const std::string frameInside =
        "stroke rgb 200 0 200 width 1 M 110 631 L 151 631 L 151 610 L 110 610 L 110 631 Z";
    const std::string frameOutside =
        "stroke rgb 0 0 255 width 1 M 10 31 L 51 31 L 51 10 L 10 10 L 10 31 Z";
    struct Case {
        char inside;
        char outside;
        std::vector<std::string> expected;
    };
    // '0' draws one line, '-' the closed frame and '.' nothing; an unknown letter such as 'x'
    // draws the frame. The entry "link" is recorded for both links whatever the style.
    const Case cases[] = {
        {'0', '.', {"link", underlineInside, "link"}},
        {'0', '-', {"link", underlineInside, "link", underlineOutside}},
        {'-', '-', {"link", frameInside, "link", frameOutside}},
        {'.', 'x', {"link", "link", frameOutside}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.inside) + c.outside);
        RecordingDevice device;
        device.AttachPage(page);
        device.SetDrawingOnly(true);
        device.SetDrawLinkFrames(true);
        device.SetLinkFrameStyle(c.inside, c.outside);
        device.Render(0);
        EXPECT_EQ(device.GetLines(), c.expected);
    }
}

TEST_F(PdfDeviceHighlights, HighlightsPaintOutlinesAndFilledTints) {
    RecordingDevice device;
    device.AttachPage(page);
    device.SetDrawingOnly(true);
    device.AddHighlightRect({100, 100, 50, 20}, {1, 2, 3}, false);
    device.AddBeadHighlightRect({150, 640, 20, 20}, {4, 5, 6}, false, 1);
    device.AddSearchHitRect({200, 650, 20, 10}, {7, 8, 9});
    device.AddPageHighlightRect({110, 610, 20, 10}, {10, 11, 12});
    // Adding rectangles draws nothing by itself. The three lists are painted by these separate
    // calls, and their order is the order of the expected lines.
    device.DrawHighlights();
    device.DrawSearchHits();
    device.DrawPageHighlights();
    // The recording device's page matrix is the identity: device space is page space. The
    // outline's sides meet at the corners without overlapping.
    const std::vector<std::string> expected = {
        "stroke rgb 1 2 3 transparency 162 width 12 M 94 100 L 157 100",
        "stroke rgb 1 2 3 transparency 162 width 12 M 94 121 L 157 121",
        "stroke rgb 1 2 3 transparency 162 width 12 M 100 106 L 100 115",
        "stroke rgb 1 2 3 transparency 162 width 12 M 151 106 L 151 115",
        "fill nonzero rgb 4 5 6 transparency 162 M 150 661 L 171 661 L 171 640 L 150 640 L 150 661 "
        "Z",
        "fill nonzero rgb 7 8 9 transparency 162 M 200 661 L 221 661 L 221 650 L 200 650 L 200 661 "
        "Z",
        "fill nonzero rgb 10 11 12 transparency 162 M 110 621 L 131 621 L 131 610 L 110 610 L 110 "
        "621 Z",
    };
    EXPECT_EQ(device.GetLines(), expected);
}

// On a rotated page the pen keeps its page width: the length of the mapped pen vector.
TEST_F(PdfDeviceHighlights, OutlinePensKeepTheirWidthOnRotatedPages) {
    RecordingDevice device;
    device.AttachPage(page);
    device.SetDrawingOnly(true);
    // The matrix turns by 45 degrees and leaves lengths alone, so with zoom 2 the pen of 12 must
    // come out as 24. Taking just the x part of the mapped pen would give 12 * 0.707 * 2, about
    // 17.
    const double c = std::cos(M_PI / 4);
    device.SetPageMatrix(PdfMatrix(c, c, -c, c, 0, 0));
    device.SetZoom(2);
    device.AddHighlightRect({100, 100, 50, 20}, {1, 2, 3}, false);
    device.DrawHighlights();
    // One line for each side of the outline.
    ASSERT_EQ(device.GetLines().size(), 4u);
    EXPECT_NE(device.GetLines()[0].find(" width 24 "), std::string::npos) << device.GetLines()[0];
}

}  // namespace
