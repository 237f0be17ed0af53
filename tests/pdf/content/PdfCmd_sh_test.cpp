/*
 * Renders small pages that paint shadings, through the sh operator or a shading pattern, and
 * compares the recording device's text log with lines worked out by hand. String builders make the
 * shading dictionary, ContentPage places it in a page's resources, and Render plays the content
 * and returns the log, from which fills and strokes are filtered. Axial shadings appear there as
 * filled strips and radial ones as stroked rings. Tests that read a command's own state render
 * first and then look the command up in the page's list.
 */
#include "pdf/content/engine/PdfCmd_sh.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pdf/content/engine/PdfEngine.h"
#include "tests/pdf/content/ContentPage.h"
#include "tests/testing/Thrown.h"

namespace {

using varolis::testing::ContentPage;
using varolis::testing::RecordingDevice;
using varolis::testing::ThrownText;

// Red at 0 to blue at 1.
const std::string kRedToBlue =
    "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";

// Takes the coordinates as text, x0 y0 x1 y1, so that tests can also pass too few numbers or a
// name. Further entries such as /Extend or /Background go in through the second argument.
std::string Axial(const std::string& coords, const std::string& more = "") {
    return "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [" + coords + "] " + kRedToBlue + " " +
           more + " >>";
}

// Coordinates are x0 y0 r0 x1 y1 r1: the start circle, then the end circle.
std::string Radial(const std::string& coords, const std::string& more = "") {
    return "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [" + coords + "] " + kRedToBlue + " " +
           more + " >>";
}

// The content streams refer to the shading by this name, /Sh0.
std::string ShadingResources(const std::string& shading) {
    return "/Shading << /Sh0 " + shading + " >>";
}

// Keeps the order of the log, so front() and back() are the first and last call drawn. The prefix
// "fill " also matches the "fill pattern" lines that a pattern fill logs.
std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Searching backwards from position 0 can only match at the start of the line.
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

std::string Ring(const char* color, double x, double y, double r, const char* width = "1.5") {
    PdfPath circle;
    circle.Circle(x, y, r);
    return std::string("stroke ") + color + " width " + width + RecordingDevice::PathText(circle);
}

// Finds the first command of type 64 in the page's list. The cast is unchecked, so this type test
// is what makes it valid. The reference points into the list and must not outlive the page.
PdfCmd_sh& ShadingCommand(ContentPage& page) {
    for (const auto& command : *page.device().GetCommands()) {
        if (command->GetType() == 64) return static_cast<PdfCmd_sh&>(*command);
    }
    throw std::runtime_error("no sh command");
}

// The edge cases of the rasterisers, counted: strips are fills, rings are strokes.
TEST(PdfCmdSh, StepCountsFollowTheDeviceLength) {
    struct Case {
        const char* name;
        std::string content;
        std::string shading;
        std::size_t fills;
        std::size_t strokes;
    };
    // Gives each case the same 200 by 200 area to paint.
    const std::string clip = "0 0 200 200 re W n ";
    const Case cases[] = {
        {"axis of 100 px", clip + "/Sh0 sh", Axial("0 0 100 0"), 100, 0},
        {"axis of 1000 px", clip + "/Sh0 sh", Axial("0 0 1000 0"), 256, 0},
        {"axis of 100 units at zoom 2", clip + "2 0 0 2 0 0 cm /Sh0 sh", Axial("0 0 100 0"), 200,
         0},
        {"axis of 0.5 px", clip + "/Sh0 sh", Axial("0 0 0 0.5"), 1, 0},
        {"coincident points", clip + "/Sh0 sh", Axial("50 50 50 50"), 1, 0},
        {"radii 600 px apart", clip + "/Sh0 sh", Radial("100 100 0 100 100 600"), 0, 257},
        {"radii 100 px apart", clip + "/Sh0 sh", Radial("100 100 0 100 100 100"), 0, 101},
        {"equal radii, centres 100 px apart", clip + "/Sh0 sh", Radial("50 100 20 150 100 20"), 0,
         101},
        {"background first", clip + "/Sh0 sh", Axial("0 0 10 0", "/Background [1 0 0]"), 11, 0},
    };
    for (const Case& c : cases) {
        ContentPage page(c.content, ShadingResources(c.shading));
        ASSERT_TRUE(page.Open());
        const std::string text = page.Render();
        EXPECT_EQ(LinesStarting(text, "fill ").size(), c.fills) << c.name;
        EXPECT_EQ(LinesStarting(text, "stroke ").size(), c.strokes) << c.name;
    }
}

// The step count is capped at 256, so rings over 600 px lie 600 / 256 = 2.34375 px apart. The
// stroke width is 1.5 times that spacing, 3.515625, which the log prints with six significant
// digits. At the usual width of 1.5 there would be gaps between the rings.
TEST(PdfCmdSh, RingsOfALargeRadialShadingAreWidened) {
    ContentPage page("/Sh0 sh", ShadingResources(Radial("100 100 0 100 100 600")));
    ASSERT_TRUE(page.Open());
    const std::vector<std::string> rings = LinesStarting(page.Render(), "stroke ");
    ASSERT_EQ(rings.size(), 257u);
    EXPECT_EQ(rings.front(), Ring("rgb 255 0 0", 100, 100, 0, "3.51562"));
    EXPECT_EQ(rings.back(), Ring("rgb 0 0 255", 100, 100, 600, "3.51562"));
}

// Circles that move apart without growing leave no gap: a ring for each pixel the centre
// travels, from the colour of one domain end to the other's.
TEST(PdfCmdSh, MovingCirclesSweepTheSpaceBetweenThem) {
    ContentPage page("/Sh0 sh", ShadingResources(Radial("50 100 20 150 100 20")));
    ASSERT_TRUE(page.Open());
    const std::vector<std::string> rings = LinesStarting(page.Render(), "stroke ");
    ASSERT_EQ(rings.size(), 101u);
    EXPECT_EQ(rings.front(), Ring("rgb 255 0 0", 50, 100, 20));
    // Ring 50 of 0 to 100 is the halfway point, t = 0.5: the centre is at 100 and both colour
    // components are 127.5, cut to 127.
    EXPECT_EQ(rings[50], Ring("rgb 127 0 127", 100, 100, 20));
    EXPECT_EQ(rings.back(), Ring("rgb 0 0 255", 150, 100, 20));
}

// Four device pixels of axis give four strips, each 1 px wide plus 1 px of overlap on both
// sides, coloured at t = 0, 1/4, 2/4, 3/4. With /Extend [true true] the first strip reaches the
// area's edge behind the start and the last the edge beyond the end, whichever way the axis
// runs; the strips stand across the axis.
TEST(PdfCmdSh, AxialStripsRunEveryWayAndExtendToTheCorrectEdges) {
    struct Case {
        const char* coords;
        const char* first;
        const char* last;
    };
    // Each direction is also run in reverse. The corner order turns with the axis, and since whole
    // lines are compared, a changed order fails as well.
    const Case cases[] = {
        {"50 50 54 50", "fill nonzero rgb 255 0 0 M 0 0 L 51.5 0 L 51.5 100 L 0 100 L 0 0 Z",
         "fill nonzero rgb 63 0 191 M 51.5 0 L 200 0 L 200 100 L 51.5 100 L 51.5 0 Z"},
        {"54 50 50 50", "fill nonzero rgb 255 0 0 M 200 100 L 52.5 100 L 52.5 0 L 200 0 L 200 100 Z",
         "fill nonzero rgb 63 0 191 M 52.5 100 L 0 100 L 0 0 L 52.5 0 L 52.5 100 Z"},
        {"100 48 100 52", "fill nonzero rgb 255 0 0 M 200 0 L 200 49.5 L 0 49.5 L 0 0 L 200 0 Z",
         "fill nonzero rgb 63 0 191 M 200 49.5 L 200 100 L 0 100 L 0 49.5 L 200 49.5 Z"},
        {"100 52 100 48",
         "fill nonzero rgb 255 0 0 M 0 100 L 0 50.5 L 200 50.5 L 200 100 L 0 100 Z",
         "fill nonzero rgb 63 0 191 M 0 50.5 L 0 0 L 200 0 L 200 50.5 L 0 50.5 Z"},
    };
    for (const Case& c : cases) {
        ContentPage page("0 0 200 100 re W n /Sh0 sh",
                         ShadingResources(Axial(c.coords, "/Extend [true true]")));
        ASSERT_TRUE(page.Open());
        const std::vector<std::string> strips = LinesStarting(page.Render(), "fill ");
        // Must hold before front() and back() are used, which are undefined on an empty vector.
        ASSERT_EQ(strips.size(), 4u) << c.coords;
        EXPECT_EQ(strips.front(), c.first) << c.coords;
        EXPECT_EQ(strips.back(), c.last) << c.coords;
    }
}

// Running from 54 down to 50, the strips are centred on 54, 53, 52 and 51, so the first covers
// 52.5 to 55.5 and the last 49.5 to 52.5. The end colour at t = 1 is not drawn, as the last sample
// is t = 3/4. Across the axis the strips fill the whole height of the clip.
TEST(PdfCmdSh, StripsWithoutExtendStayAroundTheAxis) {
    ContentPage page("0 0 200 100 re W n /Sh0 sh", ShadingResources(Axial("54 50 50 50")));
    ASSERT_TRUE(page.Open());
    EXPECT_EQ(page.Render(),
              "clip nonzero M 0 0 L 200 0 L 200 100 L 0 100 L 0 0 Z\n"
              "fill nonzero rgb 255 0 0 M 55.5 100 L 52.5 100 L 52.5 0 L 55.5 0 L 55.5 100 Z\n"
              "fill nonzero rgb 191 0 63 M 54.5 100 L 51.5 100 L 51.5 0 L 54.5 0 L 54.5 100 Z\n"
              "fill nonzero rgb 127 0 127 M 53.5 100 L 50.5 100 L 50.5 0 L 53.5 0 L 53.5 100 Z\n"
              "fill nonzero rgb 63 0 191 M 52.5 100 L 49.5 100 L 49.5 0 L 52.5 0 L 52.5 100 Z\n");
}

// Coincident points give one empty strip; only an extension paints, in the colour of domain0.
TEST(PdfCmdSh, CoincidentPointsPaintOnlyTheirExtensions) {
    struct Case {
        const char* extend;
        const char* strip;
    };
    const Case cases[] = {
        {"[false false]", "fill nonzero rgb 255 0 0 M 50 0 L 50 0 L 50 100 L 50 100 L 50 0 Z"},
        {"[true false]", "fill nonzero rgb 255 0 0 M 0 0 L 50 0 L 50 100 L 0 100 L 0 0 Z"},
        {"[false true]", "fill nonzero rgb 255 0 0 M 50 0 L 200 0 L 200 100 L 50 100 L 50 0 Z"},
        {"[true true]", "fill nonzero rgb 255 0 0 M 0 0 L 200 0 L 200 100 L 0 100 L 0 0 Z"},
    };
    for (const Case& c : cases) {
        ContentPage page(
            "0 0 200 100 re W n /Sh0 sh",
            ShadingResources(Axial("50 50 50 50", std::string("/Extend ") + c.extend)));
        ASSERT_TRUE(page.Open());
        EXPECT_EQ(LinesStarting(page.Render(), "fill "), std::vector<std::string>{c.strip})
            << c.extend;
    }
}

// Strip colours against hand-computed values of type 2 functions: outputs × 255, truncated.
TEST(PdfCmdSh, StripColoursFollowTheFunction) {
    struct Case {
        const char* more;
        std::vector<std::string> colours;
    };
    // Shared start of each dictionary. The axis is 4 units long, which gives exactly the four
    // strips that the colour lists expect.
    const std::string grey = "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 4 0] ";
    const Case cases[] = {
        {"/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 2 >>",
         {"rgb 0 0 0", "rgb 15 15 15", "rgb 63 63 63", "rgb 143 143 143"}},
        {"/Domain [0 0.5] /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 "
         ">>",
         {"rgb 0 0 0", "rgb 31 31 31", "rgb 63 63 63", "rgb 95 95 95"}},
        {"/Domain [1 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0.5 0] /N 1 "
         ">>",
         {"rgb 255 127 0", "rgb 191 95 0", "rgb 127 63 0", "rgb 63 31 0"}},
        // One function a component.
        {"/Function [<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> "
         "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> << /FunctionType 2 /Domain [0 "
         "1] /C0 [0.5] "
         "/C1 [0.5] /N 1 >>]",
         {"rgb 0 255 127", "rgb 63 191 127", "rgb 127 127 127", "rgb 191 63 127"}},
    };
    for (const Case& c : cases) {
        ContentPage page("/Sh0 sh", ShadingResources("<< " + grey + c.more + " >>"));
        ASSERT_TRUE(page.Open());
        const std::vector<std::string> strips = LinesStarting(page.Render(), "fill ");
        ASSERT_EQ(strips.size(), c.colours.size()) << c.more;
        for (std::size_t i = 0; i < strips.size(); ++i) {
            // Cuts the line where the path begins, leaving the paint and its colour.
            EXPECT_EQ(strips[i].substr(0, strips[i].find(" M ")), "fill nonzero " + c.colours[i])
                << c.more;
        }
    }
}

// Two fills are expected: the background over the whole clip area, x 10 to 110 and y 20 to 70, and
// then the single strip of a 1 px axis. The background has to come first, or it would cover the
// strip.
TEST(PdfCmdSh, TheBackgroundPaintsTheClipAreaFirst) {
    ContentPage page("10 20 100 50 re W n /Sh0 sh",
                     ShadingResources(Axial("0 0 1 0", "/Background [1 0 0]")));
    ASSERT_TRUE(page.Open());
    const std::vector<std::string> fills = LinesStarting(page.Render(), "fill ");
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0], "fill nonzero rgb 255 0 0 M 10 20 L 10 70 L 110 70 L 110 20 L 10 20 Z");
}

// Function shadings and meshes are skipped with a message (warnings on); their background is
// still painted.
TEST(PdfCmdSh, OtherTypesLogTheSkipMessageAndPaintOnlyTheirBackground) {
    // The types other than axial (2) and radial (3).
    for (int type : {1, 4, 5, 6, 7}) {
        const std::string shading = "<< /ShadingType " + std::to_string(type) +
                                    " /ColorSpace /DeviceRGB /Background [0 1 0] " + kRedToBlue +
                                    " >>";
        ContentPage page("0 0 20 20 re W n /Sh0 sh", ShadingResources(shading));
        ASSERT_TRUE(page.Open());
        // Set before rendering, because the message is logged while the page is played.
        page.device().SetWarnings(1);
        EXPECT_EQ(page.Render(),
                  "clip nonzero M 0 0 L 20 0 L 20 20 L 0 20 L 0 0 Z\n"
                  "fill nonzero rgb 0 255 0 M 0 0 L 0 20 L 20 20 L 20 0 L 0 0 Z\n")
            << type;
        const std::string message = "PdfCmd_sh::Render() - Unsupported Gradient Fill Type " +
                                    std::to_string(type) + ":0 - (Skipped)";
        // Counts exactly one, so a message repeated within a render fails as well.
        EXPECT_EQ(page.device().GetMessageCount(message), 1) << type;
    }
}

// A W met outside a path is captured with the clip area and applied after the shading, also
// when painting is off.
TEST(PdfCmdSh, APendingClipIsAppliedAfterTheShading) {
    ContentPage page("0 0 20 20 re n W /Sh0 sh", ShadingResources(Axial("0 0 4 0")));
    ASSERT_TRUE(page.Open());
    // The corners run up the left side first. That is the order of the kept area, not that of the
    // re operator, which would go to 20 0 first.
    const std::string clip = "clip nonzero M 0 0 L 0 20 L 20 20 L 20 0 L 0 0 Z\n";
    EXPECT_EQ(page.Render(PdfEngine::kNoPathPainting), clip);
    const std::string painted = page.Render();
    EXPECT_EQ(LinesStarting(painted, "fill ").size(), 4u);
    // Compares the end of the log, which places the clip after the last strip.
    EXPECT_EQ(painted.substr(painted.size() - clip.size()), clip);
}

// Extended radial shadings. Nested circles fill an extension at once: the inside of the
// smaller end circle, the area outside the larger one (even-odd). Other circles go on ring by
// ring while the circle tests hold, and always stop.
TEST(PdfCmdSh, RadialExtensionsStop) {
    struct Case {
        const char* name;
        const char* coords;
        std::size_t rings;
        std::vector<std::string> fills;
    };
    // Rectangle appended to the outer circle's path, so that one even-odd fill covers what lies
    // between the two.
    const std::string area = " M 0 0 L 200 0 L 200 200 L 0 200 L 0 0 Z";
    PdfPath inner;
    inner.Circle(100, 100, 10);
    PdfPath outer;
    outer.Circle(100, 100, 20);
    const Case cases[] = {
        {"concentric", "100 100 10 100 100 20", 11,
         {"fill evenodd rgb 255 0 0" + RecordingDevice::PathText(inner),
          "fill evenodd rgb 0 0 255" + RecordingDevice::PathText(outer) + area}},
        // The tests answer false when the radius does not change.
        {"equal radii", "50 100 20 150 100 20", 101, {}},
        // Backwards the circle grows by 1 px a ring but its centre leaves by 1000 units: it never
        // holds the area's corners, so the cap ends it.
        {"centre outrunning the radius", "100 100 10 1100 100 9",
         257 + PdfCmd_sh::kMaxExtensionRings, {}},
    };
    for (const Case& c : cases) {
        ContentPage page("0 0 200 200 re W n /Sh0 sh",
                         ShadingResources(Radial(c.coords, "/Extend [true true]")));
        ASSERT_TRUE(page.Open());
        const std::string text = page.Render();
        EXPECT_EQ(LinesStarting(text, "stroke ").size(), c.rings) << c.name;
        EXPECT_EQ(LinesStarting(text, "fill "), c.fills) << c.name;
    }
}

// The two tests mirror each other: the second answers for d what the first answers for -d. A
// positive d selects the square test in the first and the corner test in the second, a negative d
// the reverse, and d = 0 makes both false.
TEST(PdfCmdSh, CircleTestsAgainstTheDeviceArea) {
    ContentPage page("0 0 100 100 re W n /Sh0 sh", ShadingResources(Radial("50 50 0 50 50 10")));
    ASSERT_TRUE(page.Open());
    // Called for its effect only: the command's device area, which both tests compare against, is
    // read after this.
    page.Render();
    const PdfCmd_sh& command = ShadingCommand(page);
    ASSERT_EQ(command.GetDeviceArea(), v5r::Rect(0, 0, 100, 100));
    struct Case {
        double x, y, r, d;
        // Expected answers of the first and the second test for the same d.
        bool first, second;
    };
    // The square test includes its border: with r = 5 the grown area starts at -5, so x = -5
    // passes and -6 does not. For the corner test, the corners lie 70.71 from the centre (50, 50):
    // r = 71 holds them all and gives false, r = 70 does not and gives true.
    const Case cases[] = {
        // Square test for the first when d > 0: the centre within the area grown by r.
        {50, 50, 1, 1, true, true},
        {-5, 50, 5, 1, true, true},
        {-6, 50, 5, 1, false, true},
        {50, 50, -1, 1, false, true},
        // Corner test for the first when d < 0: false once every corner is strictly inside.
        {50, 50, 71, -1, false, true},
        {50, 50, 70, -1, true, true},
        {500, 50, 5, -1, true, false},
        {50, 50, 5, 0, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(command.FirstCircleTest(c.x, c.y, c.r, c.d), c.first)
            << c.x << " " << c.r << " " << c.d;
        // Negating d must turn the second test into the first, so the same expected value applies.
        EXPECT_EQ(command.SecondCircleTest(c.x, c.y, c.r, -c.d), c.first)
            << c.x << " " << c.r << " " << c.d;
        EXPECT_EQ(command.SecondCircleTest(c.x, c.y, c.r, c.d), c.second)
            << c.x << " " << c.r << " " << c.d;
    }
}

// Malformed entries: refused with the operator's texts, or read as their defaults; never a
// read past an array.
TEST(PdfCmdSh, MalformedEntriesAreRefusedOrDefaulted) {
    struct Case {
        const char* name;
        std::string shading;
        const char* thrown;
    };
    const Case refused[] = {
        {"short axial /Coords", Axial("0 0 100"), "PdfCmd_sh::InitShade"},
        {"short radial /Coords", Radial("0 0 1 5 5"), "PdfCmd_sh::InitShade"},
        {"name in /Coords", Axial("0 0 /x 0"), "PdfCmd_sh::InitShade"},
        {"/Coords not an array",
         "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords 7 " + kRedToBlue + " >>",
         "PdfCmd_sh::InitShade"},
        {"no /Coords", "<< /ShadingType 3 /ColorSpace /DeviceRGB " + kRedToBlue + " >>",
         "PdfCmd_sh::InitShade"},
        {"empty /Function array",
         "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function [] >>",
         "PdfCmd_sh::InitShade"},
        {"no /Function", "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] >>",
         "PdfFunction::Init()"},
        {"no /ColorSpace", "<< /ShadingType 2 /Coords [0 0 1 0] " + kRedToBlue + " >>",
         "PdfEngine::CreatePdfColorSpace()"},
        {"shading not a dictionary", "[1 2]", "PdfCmd_sh::Init() - /Sh0"},
    };
    for (const Case& c : refused) {
        ContentPage page("/Sh0 sh", ShadingResources(c.shading));
        ASSERT_TRUE(page.Open());
        EXPECT_EQ(ThrownText([&] { page.Render(); }), c.thrown) << c.name;
    }
    // A name missing from /Shading and a page without a /Shading resource both give the same kind
    // of error, ending in the name asked for.
    ContentPage missing("/Sh9 sh", ShadingResources(Axial("0 0 1 0")));
    ASSERT_TRUE(missing.Open());
    EXPECT_EQ(ThrownText([&] { missing.Render(); }), "PdfCmd_sh::Init() - /Sh9");
    ContentPage none("/Sh0 sh");
    ASSERT_TRUE(none.Open());
    EXPECT_EQ(ThrownText([&] { none.Render(); }), "PdfCmd_sh::Init() - /Sh0");
}

// An optional entry that is too short or holds the wrong type is dropped as a whole: /Domain [(a)
// 1] becomes 0 1, and /Extend [1 1] stays false because numbers are not booleans. A short
// /Background is accepted, with the other components left at 0, but five components are too many.
// Components are clamped to 0 to 1 first, so 2, -1 and 0.2 become 255, 0 and 51.
TEST(PdfCmdSh, MalformedOptionalEntriesFallBackToTheirDefaults) {
    struct Case {
        const char* more;
        std::array<double, 2> domain;
        std::array<bool, 2> extend;
        const char* background;  // component bytes, or "none"
        // The area falls back to the clip when /BBox can't be read. A box given with its corners
        // swapped is put in order: [10 20 0 0] covers 0 to 10 and 0 to 20.
        v5r::Rect area;
    };
    const v5r::Rect clip(0, 0, 200, 100);
    const Case cases[] = {
        {"/Domain [0.25 0.75] /Extend [true false] /Background [0.5] /BBox [10 20 0 0]",
         {0.25, 0.75},
         {true, false},
         "127 0 0 0",
         v5r::Rect(0, 0, 10, 20)},
        {"/Domain [0] /Extend [true] /Background [] /BBox [0 0 10]",
         {0, 1},
         {false, false},
         "none",
         clip},
        {"/Domain [(a) 1] /Extend [1 1] /Background [1 0 0 0 0] /BBox 5",
         {0, 1},
         {false, false},
         "none",
         clip},
        {"/Domain 3 /Extend true /Background [(x)] /BBox [0 0 /x 1]",
         {0, 1},
         {false, false},
         "none",
         clip},
        {"/Background [2 -1 0.2 1]", {0, 1}, {false, false}, "255 0 51 255", clip},
    };
    for (const Case& c : cases) {
        ContentPage page("0 0 200 100 re W n /Sh0 sh", ShadingResources(Axial("0 0 4 0", c.more)));
        ASSERT_TRUE(page.Open());
        page.Render();
        const PdfCmd_sh& command = ShadingCommand(page);
        EXPECT_EQ(command.GetDomain(), c.domain) << c.more;
        EXPECT_EQ(command.GetExtend(), c.extend) << c.more;
        // Null when the shading has no usable background, which the text below shows as "none".
        const PdfColor* background = command.GetBackground();
        const std::string bytes =
            background
                ? std::to_string((*background)[0]) + " " + std::to_string((*background)[1]) + " " +
                      std::to_string((*background)[2]) + " " + std::to_string((*background)[3])
                : "none";
        EXPECT_EQ(bytes, c.background) << c.more;
        EXPECT_EQ(command.GetArea(), c.area) << c.more;
    }
}

// A CTM that overflows to infinity: the shadings draw nothing and end.
TEST(PdfCmdSh, ACtmOverflowingOnTheDeviceDrawsNothing) {
    std::string content;
    for (int i = 0; i < 40; ++i) content += "2000000000 0 0 2000000000 0 0 cm ";
    for (const std::string& shading : {Axial("0 0 100 0", "/Extend [true true]"),
                                       Radial("0 0 1 0 0 100", "/Extend [true true]")}) {
        ContentPage page(content + "/Sh0 sh", ShadingResources(shading));
        ASSERT_TRUE(page.Open());
        EXPECT_EQ(page.Render(), "") << shading;
    }
}

// A shading pattern filling two paths: the pattern's matrix is the same for both, but the clip
// area and the area in device space follow each path.
TEST(PdfCmdSh, AShadingPatternFillsTwoPathsAtTheirPlaces) {
    ContentPage page("/Pattern cs /P0 scn 0 0 50 50 re f 100 100 50 50 re f",
                     "/Pattern << /P0 << /PatternType 2 /Shading " +
                         Axial("0 0 1 0", "/Background [0 1 0]") + " >> >>");
    ASSERT_TRUE(page.Open());
    // Each path logs its pattern fill first, then the background over the path's box, then the
    // strip.
    const std::string expected =
        "fill pattern /P0 M 0 0 L 50 0 L 50 50 L 0 50 L 0 0 Z\n"
        "fill nonzero rgb 0 255 0 M 0 0 L 0 50 L 50 50 L 50 0 L 0 0 Z\n"
        "fill nonzero rgb 255 0 0 M -1.5 0 L 1.5 0 L 1.5 50 L -1.5 50 L -1.5 0 Z\n"
        "fill pattern /P0 M 100 100 L 150 100 L 150 150 L 100 150 L 100 100 Z\n"
        "fill nonzero rgb 0 255 0 M 100 100 L 100 150 L 150 150 L 150 100 L 100 100 Z\n"
        "fill nonzero rgb 255 0 0 M -1.5 100 L 1.5 100 L 1.5 150 L -1.5 150 L -1.5 100 Z\n";
    EXPECT_EQ(page.Render(), expected);
    // The kept list plays again the same way.
    EXPECT_EQ(page.Render(), expected);
}

// A form with sh drawn at two places: the clip area and the areas are rebuilt for the second.
TEST(PdfCmdSh, AFormWithAShadingDrawnTwiceFollowsEachPlace) {
    ContentPage page(
        "/Fm0 Do q 1 0 0 1 0 100 cm /Fm0 Do Q",
        "/XObject << /Fm0 10 0 R >> " + ShadingResources(Axial("0 0 1 0", "/Background [0 1 0]")));
    // The form clips to 50 by 50 inside its 100 by 100 box, so the expected heights show that the
    // shading follows the current clip and not /BBox.
    page.fixture().AddStream(10, "/Subtype /Form /BBox [0 0 100 100]", "0 0 50 50 re W n /Sh0 sh");
    ASSERT_TRUE(page.Open());
    const std::string once =
        "fill nonzero rgb 0 255 0 M 0 0 L 0 50 L 50 50 L 50 0 L 0 0 Z\n"
        "fill nonzero rgb 255 0 0 M -1.5 0 L 1.5 0 L 1.5 50 L -1.5 50 L -1.5 0 Z\n";
    const std::string twice =
        "fill nonzero rgb 0 255 0 M 0 100 L 0 150 L 50 150 L 50 100 L 0 100 Z\n"
        "fill nonzero rgb 255 0 0 M -1.5 100 L 1.5 100 L 1.5 150 L -1.5 150 L -1.5 100 Z\n";
    // Each placement first clips to the form's box.
    const std::string expected = "clip nonzero M 0 0 L 100 0 L 100 100 L 0 100 L 0 0 Z\n"
                                 "clip nonzero M 0 0 L 50 0 L 50 50 L 0 50 L 0 0 Z\n" +
                                 once +
                                 "clip nonzero M 0 100 L 100 100 L 100 200 L 0 200 L 0 100 Z\n"
                                 "clip nonzero M 0 100 L 50 100 L 50 150 L 0 150 L 0 100 Z\n" +
                                 twice;
    EXPECT_EQ(page.Render(), expected);
    // The kept list plays again the same way.
    EXPECT_EQ(page.Render(), expected);
}

// The rectangle at 500 500 lies outside the device's clip box, so no strip is worth drawing. The
// pending clip still has to be set, because it also governs whatever follows the sh.
TEST(PdfCmdSh, AShadingOutsideTheClipBoxOnlyClips) {
    ContentPage page("500 500 10 10 re n W /Sh0 sh", ShadingResources(Axial("0 0 4 0")));
    ASSERT_TRUE(page.Open());
    EXPECT_EQ(page.Render(), "clip nonzero M 500 500 L 500 510 L 510 510 L 510 500 L 500 500 Z\n");
}

}  // namespace
