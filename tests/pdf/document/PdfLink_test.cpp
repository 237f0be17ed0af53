/*
 * Builds a three-page PDF whose last page carries link annotations, opens it, and compares what
 * PdfLink answers about them with values worked out by hand or read by qpdf. Links come either
 * from numbered objects of the opened document or from literal text, which needs no document. The
 * constructor reads the link's rectangle, while the destination is read when an accessor asks for
 * it, so malformed input throws at different moments. The last test asks the document itself for
 * the link made from its catalogue.
 */
#include "pdf/document/PdfLink.h"

#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <filesystem>
#include <iterator>
#include <sstream>

#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"
#include "tests/pdf/document/OpenedFixture.h"

namespace {

using varolis::testing::OpenedFixture;
using varolis::testing::PdfFixture;
using varolis::testing::RunTool;
using varolis::testing::ShellQuote;
using varolis::testing::ThreePageFixture;
namespace fs = std::filesystem;

// Page 3 carries one link of each kind; object 6 is a font, not a page.
PdfFixture LinkFixture() {
    // Objects 30 and 31 are not annotations: 11 refers to one for its /Rect and 22 to the other
    // for its /A, which covers indirect values. The tests name these objects by number, so
    // renumbering here means changing them too.
    PdfFixture f = ThreePageFixture("",
                                    "/Annots [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R 16 0 R "
                                    "17 0 R 18 0 R 19 0 R 20 0 R 21 0 R 22 0 R]");
    f.Add(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    f.Add(10,
          "<< /Type /Annot /Subtype /Link /Rect [100 200 50 180] /Dest [4 0 R /XYZ null 700 0] >>");
    f.Add(11,
          "<< /Type /Annot /Subtype /Link /Rect 30 0 R /A << /S /GoTo /D [5 0 R /FitR 10 20 110 "
          "220] >> >>");
    f.Add(12,
          "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /A << /S /URI /URI (WwW.example.com/a) "
          ">> >>");
    f.Add(13,
          "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /A << /S /URI /URI (./docs/a.pdf?x=1) >> "
          ">>");
    f.Add(14,
          "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /A << /S /URI /URI (./../secret.pdf) >> "
          ">>");
    f.Add(15,
          "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /A << /S /GoToR /F (dir/sub/file.pdf) /D "
          "[3 /Fit] >> >>");
    f.Add(16,
          "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /A << /S /Launch /F << /F (../up.sh) >> "
          ">> >>");
    f.Add(17, "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /Dest /Chapter1 >>");
    f.Add(18, "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /A << /S /JavaScript /JS (x) >> >>");
    f.Add(19, "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /Dest [7 /Fit] >>");
    f.Add(20, "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /Dest [6 0 R /Fit] >>");
    f.Add(21, "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /Dest [-1 /Fit] >>");
    f.Add(22, "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /A 31 0 R >>");
    f.Add(30, "[10 20 110 40]");
    f.Add(31, "[4 0 R /FitH 500]");
    return f;
}

TEST(PdfLink, ReadsEveryKindOfLinkOfADocument) {
    PdfFixture fixture = LinkFixture();
    OpenedFixture opened(fixture);
    // Expected paths start from the canonical folder, since the temporary directory may be reached
    // through a symbolic link and the strings are compared exactly.
    const fs::path folder = fs::canonical(opened.scratch().path());

    PdfLink xyz(opened.Object(10));
    // The corners stand in the file as right, top, left, bottom. They are put in order: x =
    // min(100, 50) = 50, y = min(200, 180) = 180, leaving a width of 50 and a height of 20.
    EXPECT_EQ(xyz.GetRect(), v5r::Rect(50, 180, 50, 20));
    EXPECT_EQ(xyz.GetActionType(), PdfLink::kGoTo);
    EXPECT_EQ(xyz.GetDestKind(), PdfLink::kXYZ);
    // The null left coordinate reads as -1, which keeps it apart from a real 0.
    EXPECT_EQ(xyz.GetDestRect(), v5r::Rect(-1, 700, 0, 0));
    EXPECT_EQ(xyz.GetDestZoom(), 0);
    // Page numbers count from zero, so the reference to the second page gives 1.
    EXPECT_EQ(xyz.GetDestPageNumber(), 1);

    PdfLink fitR(opened.Object(11));
    EXPECT_EQ(fitR.GetRect(), v5r::Rect(10, 20, 100, 20));
    EXPECT_EQ(fitR.GetDestKind(), PdfLink::kFitR);
    // Here y is the top edge, unlike in GetRect: left 10, bottom 20, right 110, top 220 give x =
    // 10, y = 220, width 100, height 200.
    EXPECT_EQ(fitR.GetDestRect(), v5r::Rect(10, 220, 100, 200));
    std::int32_t page = -1;
    v5r::Rect rect;
    ASSERT_TRUE(fitR.GetDestPageIndex(page, rect));
    EXPECT_EQ(page, 2);
    EXPECT_EQ(rect, v5r::Rect(10, 220, 100, 200));

    PdfLink www(opened.Object(12));
    EXPECT_EQ(www.GetActionType(), PdfLink::kURI);
    EXPECT_EQ(www.GetURI(), "http://WwW.example.com/a");

    PdfLink relative(opened.Object(13));
    EXPECT_EQ(relative.GetActionType(), PdfLink::kURI);
    // A relative URI is resolved against the folder of the document, and the query stays behind
    // the path.
    EXPECT_EQ(relative.GetURI(), (folder / "docs" / "a.pdf").string() + "?x=1");

    PdfLink escaping(opened.Object(14));
    // The path climbs out of the document's folder, so the link loses its action altogether
    // instead of keeping an unresolved URI.
    EXPECT_EQ(escaping.GetActionType(), PdfLink::kNone);
    EXPECT_EQ(escaping.GetURI(), "");

    PdfLink remote(opened.Object(15));
    EXPECT_EQ(remote.GetActionType(), PdfLink::kGoToR);
    EXPECT_EQ(remote.GetDestPageNumber(), 3);
    EXPECT_EQ(remote.GetDestKind(), PdfLink::kFit);
    std::string path;
    ASSERT_TRUE(remote.GetFileSpec().GetPath_Win(path));
    EXPECT_EQ(path, "dir/sub/file.pdf");
    ASSERT_TRUE(remote.GetFileSpec().GetFullPath(opened.path().string(), path));
    EXPECT_EQ(path, (folder / "dir" / "sub" / "file.pdf").string());
    // A page of another file is not a page of this one.
    EXPECT_FALSE(remote.GetDestPageIndex(page, rect));

    PdfLink launch(opened.Object(16));
    EXPECT_EQ(launch.GetActionType(), PdfLink::kLaunch);
    // GetPath hands back the path as written, even one that leaves the folder; it is GetFullPath
    // that refuses it.
    ASSERT_TRUE(launch.GetFileSpec().GetPath(path));
    EXPECT_EQ(path, "../up.sh");
    EXPECT_FALSE(launch.GetFileSpec().GetFullPath(opened.path().string(), path));

    // A destination given by name and a JavaScript action both count as no action, without an
    // exception.
    for (int named : {17, 18}) {
        PdfLink link(opened.Object(named));
        EXPECT_EQ(link.GetActionType(), PdfLink::kNone) << named;
    }

    // This /A leads to a destination array instead of an action dictionary, and is read as a GoTo.
    PdfLink referenced(opened.Object(22));
    EXPECT_EQ(referenced.GetActionType(), PdfLink::kGoTo);
    EXPECT_EQ(referenced.GetDestKind(), PdfLink::kFitH);
    EXPECT_EQ(referenced.GetDestRect(), v5r::Rect(0, 500, 0, 0));
}

TEST(PdfLink, DestinationPagesFromTheFileAreChecked) {
    PdfFixture fixture = LinkFixture();
    OpenedFixture opened(fixture);
    for (int number : {19, 20, 21}) {
        SCOPED_TRACE(number);
        PdfLink link(opened.Object(number));
        // 99 is no page of the fixture, so finding it afterwards shows that a failed lookup leaves
        // the output alone. The three links name page 7 of a three-page file, a font object and
        // page -1; each is still a GoTo, because the page is checked only in GetDestPageIndex.
        std::int32_t page = 99;
        v5r::Rect rect;
        EXPECT_EQ(link.GetActionType(), PdfLink::kGoTo);
        EXPECT_FALSE(link.GetDestPageIndex(page, rect));
        EXPECT_EQ(page, 99);
    }
}

TEST(PdfLink, KnowsWhetherItsObjectsAreLoaded) {
    PdfFixture fixture = LinkFixture();
    OpenedFixture opened(fixture);
    PdfDirectObj* annotation = opened.Object(11);
    // Must run before object 30 is loaded: reading annotation 11 does not bring in the /Rect it
    // refers to.
    EXPECT_FALSE(PdfLink::IsLinkAvail(annotation));
    opened.Object(30);
    EXPECT_TRUE(PdfLink::IsLinkAvail(annotation));
    // A page reference inside a destination need not be loaded for the link to count as available.
    PdfDirectObj array("[1 0 R /Fit]");
    EXPECT_TRUE(PdfLink::IsLinkAvail(&array));
}

TEST(PdfLink, ReadsEveryFitOfADestination) {
    struct FitCase {
        const char* text;
        std::int32_t kind;
        v5r::Rect rect;
        double zoom;
    };
    // Coordinates missing from /XYZ become -1, while those a fit does not use become 0. /FitR
    // keeps its left and top as given and takes absolute differences: 110 220 10 20 gives x = 110,
    // y = 20, width 100, height 200. An unknown fit has kind 0 and is not refused.
    const FitCase cases[] = {
        {"[0 /XYZ null 700 0]", PdfLink::kXYZ, {-1, 700, 0, 0}, 0},
        {"[0 /XYZ 10 20 1.5]", PdfLink::kXYZ, {10, 20, 0, 0}, 1.5},
        {"[0 /XYZ]", PdfLink::kXYZ, {-1, -1, 0, 0}, 0},
        {"[0 /Fit]", PdfLink::kFit, {0, 0, 0, 0}, 0},
        {"[0 /FitB]", PdfLink::kFitB, {0, 0, 0, 0}, 0},
        {"[0 /FitH 500]", PdfLink::kFitH, {0, 500, 0, 0}, 0},
        {"[0 /FitBH 500]", PdfLink::kFitBH, {0, 500, 0, 0}, 0},
        {"[0 /FitV 30]", PdfLink::kFitV, {30, 0, 0, 0}, 0},
        {"[0 /FitBV 30]", PdfLink::kFitBV, {30, 0, 0, 0}, 0},
        {"[0 /FitR 110 220 10 20]", PdfLink::kFitR, {110, 20, 100, 200}, 0},
        {"[0 /Unknown 1 2]", 0, {-1, -1, 0, 0}, 0},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.text);
        PdfLink link{std::string_view(c.text)};
        EXPECT_EQ(link.GetActionType(), PdfLink::kGoTo);
        EXPECT_EQ(link.GetDestKind(), c.kind);
        EXPECT_EQ(link.GetDestRect(), c.rect);
        EXPECT_EQ(link.GetDestZoom(), c.zoom);
        EXPECT_EQ(link.GetDestPageNumber(), 0);
        EXPECT_EQ(link.GetRect(), v5r::Rect());
        PdfLink copy = link;
        EXPECT_EQ(copy.GetDestKind(), c.kind);
    }
}

TEST(PdfLink, ShortArraysFromTheFileAreRefused) {
    const char* destinations[] = {"[0 /FitR 1 2 3]", "[0]", "[]", "[0 /XYZ (left) 1]",
                                  "<< /S /GoTo /D [0 /FitH /Top] >>"};
    for (const char* text : destinations) {
        SCOPED_TRACE(text);
        // The braces matter: with parentheses this would declare a function taking a string_view
        // named text. Construction has to succeed here, as only the accessor below is expected to
        // throw.
        PdfLink link{std::string_view(text)};
        EXPECT_THROW(link.GetActionType(), V5R_EXCEPTION);
    }
    // A bad /Rect is refused by the constructor itself, even when the destination is sound.
    EXPECT_THROW(PdfLink(std::string_view("<< /Rect [1 2 3] /Dest [0 /Fit] >>")), V5R_EXCEPTION);
    EXPECT_THROW(PdfLink(std::string_view("<< /Rect [1 2 3 /x] >>")), V5R_EXCEPTION);
}

TEST(PdfLink, RectanglesAgreeWithQpdf) {
    PdfFixture fixture = LinkFixture();
    OpenedFixture opened(fixture);
    std::istringstream json(
        RunTool("qpdf --json --json-key=qpdf " + ShellQuote(opened.path().string())));
    boost::property_tree::ptree tree;
    boost::property_tree::read_json(json, tree);
    // The second element of "qpdf" holds the objects by "obj:N 0 R".
    const auto& objects = std::next(tree.get_child("qpdf").begin())->second;
    // Object 11 is left out because its /Rect is a reference, which qpdf writes as one string and
    // not as four numbers.
    for (int number : {10, 12}) {
        SCOPED_TRACE(number);
        std::vector<double> corners;
        const std::string key = "obj:" + std::to_string(number) + " 0 R";
        // Elements of a JSON array have empty keys in a property tree, so just the values are
        // used.
        for (const auto& [unused, value] :
             objects.get_child(key).get_child("value").get_child("/Rect")) {
            corners.push_back(value.get_value<double>());
        }
        ASSERT_EQ(corners.size(), 4u);
        PdfLink link(opened.Object(number));
        EXPECT_EQ(link.GetRect(),
                  v5r::Rect::FromCorners(corners[0], corners[1], corners[2], corners[3]));
    }
}

TEST(PdfLink, MapsItsRectangleToTheDevice) {
    PdfLink link{std::string_view("<< /Rect [10 20 30 60] /Dest [0 /Fit] >>")};
    link.UpdateDeviceRect(PdfMatrix(2, 0, 0, -2, 0, 200));
    // With x' = 2x and y' = 200 - 2y, x runs from 20 to 60 and y from 80 to 160. The flip swaps
    // the lower and upper edges, so y is 80.
    EXPECT_EQ(link.GetDeviceRect(), v5r::Rect(20, 80, 40, 80));
    EXPECT_EQ(link.GetRect(), v5r::Rect(10, 20, 20, 40));
}

}  // namespace

namespace {

// The catalogue's /OpenAction as the document keeps it: a destination array, an action
// (also through a reference), none at all, and one whose object is missing.
TEST(PdfLink, TheDocumentKeepsItsOpenAction) {
    struct Case {
        const char* catalogue;
        bool kept;
        std::int32_t kind;
        std::int32_t page;
    };
    for (const Case& c :
         {Case{"/OpenAction [5 0 R /FitH 500]", true, PdfLink::kGoTo, 2},
          Case{"/OpenAction 30 0 R", true, PdfLink::kGoTo, 1},
          Case{"/OpenAction << /S /URI /URI (https://example.com/) >>", true, PdfLink::kURI, 0},
          Case{"", false, 0, 0}, Case{"/OpenAction 40 0 R", true, PdfLink::kNone, 0}}) {
        SCOPED_TRACE(c.catalogue);
        PdfFixture fixture = ThreePageFixture(c.catalogue);
        fixture.Add(30, "<< /S /GoTo /D [4 0 R /Fit] >>");
        OpenedFixture opened(fixture);
        PdfLink* action = opened.document().GetOpenAction();
        // The missing object 40 still yields a link, with no action; just a catalogue without the
        // entry yields null.
        ASSERT_EQ(action != nullptr, c.kept);
        if (!action) continue;
        EXPECT_EQ(action->GetActionType(), c.kind);
        EXPECT_EQ(action->GetDestPageNumber(), c.page);
        // The link is read before this, since the document gives up its open action on closing.
        opened.document().Close();
        EXPECT_EQ(opened.document().GetOpenAction(), nullptr);
    }
}

}  // namespace
