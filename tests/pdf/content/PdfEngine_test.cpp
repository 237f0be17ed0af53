/*
 * Runs small content streams through the engine and compares the device calls it makes, one text
 * line per call, with expected lines. A ContentPage holds the contents and resources. Further
 * objects go into its fixture before Open, while warnings, zoom, clip box and abort limits are set
 * on the device between Open and the Render they affect. The first Render parses the contents into
 * a command list that the device keeps, and later renders replay that list, so several tests
 * render twice to check what is reused and what is rebuilt.
 */
#include "pdf/content/engine/PdfEngine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "pdf/content/engine/PdfCmd_Do.h"
#include "pdf/content/engine/PdfCmd_PathPaint.h"
#include "tests/pdf/content/ContentPage.h"

namespace {

using varolis::testing::ContentPage;

// The search resumes one character after each match, so overlapping matches would count too.
// Callers pick the part with care: "fill" also matches the "fill pattern" lines, while "fill
// nonzero" leaves them out.
std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Small contents and the device calls they make (page coordinates are device coordinates).
TEST(PdfEngine, DrawsPathsColoursAndClips) {
    // Lines are compared as one whole string, so their order counts as much as their content.
    struct Case {
        const char* content;
        const char* lines;
    };
    // Some expected values need working out. A grey of 0.5 is 127.5 of 255 and is cut to 127. A
    // rectangle ends with a segment back to its start before the Z. The v curve takes the current
    // point, 5 6, as its first control point, and y repeats its end point, 13 14, as its second.
    // With W f the fill comes before the clip, because a new clip applies only after the painting
    // operator that ends the path.
    const Case cases[] = {
        {"1 0 0 rg 10 10 50 50 re f",
         "fill nonzero rgb 255 0 0 M 10 10 L 60 10 L 60 60 L 10 60 L 10 10 Z\n"},
        {"0 0 1 RG 2 w 0 0 m 100 100 l S", "stroke rgb 0 0 255 width 2 M 0 0 L 100 100\n"},
        {"0.5 G 0 0 m 10 0 l 10 10 l s",
         "stroke rgb 127 127 127 width 1 M 0 0 L 10 0 L 10 10 L 0 0 Z\n"},
        {"10 10 50 50 re W* n", "clip evenodd M 10 10 L 60 10 L 60 60 L 10 60 L 10 10 Z\n"},
        {"0 0 10 10 re W f",
         "fill nonzero rgb 0 0 0 M 0 0 L 10 0 L 10 10 L 0 10 L 0 0 Z\n"
         "clip nonzero M 0 0 L 10 0 L 10 10 L 0 10 L 0 0 Z\n"},
        {"q 2 0 0 2 0 0 cm 0 0 10 10 re f Q 0 0 10 10 re f*",
         "fill nonzero rgb 0 0 0 M 0 0 L 20 0 L 20 20 L 0 20 L 0 0 Z\n"
         "fill evenodd rgb 0 0 0 M 0 0 L 10 0 L 10 10 L 0 10 L 0 0 Z\n"},
        {"0 0 m 1 2 3 4 5 6 c 7 8 9 10 v 11 12 13 14 y B",
         "fill nonzero rgb 0 0 0 M 0 0 C 1 2 3 4 5 6 C 5 6 7 8 9 10 C 11 12 13 14 13 14\n"
         "stroke rgb 0 0 0 width 1 M 0 0 C 1 2 3 4 5 6 C 5 6 7 8 9 10 C 11 12 13 14 13 14\n"},
        // Outside the page: skipped unless it clips.
        {"500 500 10 10 re f 500 500 10 10 re W n",
         "clip nonzero M 500 500 L 510 500 L 510 510 L 500 510 L 500 500 Z\n"},
        {"0 0 0 1 k 0 0 5 5 re f", "fill nonzero rgb 0 0 0 M 0 0 L 5 0 L 5 5 L 0 5 L 0 0 Z\n"},
    };
    for (const Case& c : cases) {
        ContentPage page(c.content);
        ASSERT_TRUE(page.Open());
        EXPECT_EQ(page.Render(), c.lines) << c.content;
    }
}

// The fill and the stroke both vanish under the flag, but the W belongs to the graphics state, and
// later content would be drawn unclipped if it went with them.
TEST(PdfEngine, ANoPaintingFlagStillClips) {
    ContentPage page("0 0 10 10 re W f 0 0 5 5 re S");
    ASSERT_TRUE(page.Open());
    EXPECT_EQ(page.Render(PdfEngine::kNoPathPainting),
              "clip nonzero M 0 0 L 10 0 L 10 10 L 0 10 L 0 0 Z\n");
}

// The true argument adds the begin, clip-rect and end lines around the page. The contents leave
// two q open, so the device must get two restores after the fill, or its saves would outlive the
// page.
TEST(PdfEngine, APassBeginsAndEndsThePageAndRestoresItsSaves) {
    ContentPage page("q q 0 0 5 5 re f");
    ASSERT_TRUE(page.Open());
    EXPECT_EQ(page.Render(0, true),
              "begin\nclip-rect 0 0 200 200\nsave\nsave\nfill nonzero rgb 0 0 0 M 0 0 L 5 0 L 5 5 "
              "L 0 5 L 0 0 Z\n"
              "restore\nrestore\nsave\nrestore\nend\n");
}

// The list holds three commands: the colour, the fill and the stroke. Index 1 is therefore the
// fill, and the size is asserted first because the static_cast below relies on that position. A
// build count of 1 after two renders shows that the replay used the device path already built.
TEST(PdfEngine, TheSecondRenderReplaysTheKeptList) {
    ContentPage page("1 0 0 rg 0 0 5 5 re f 0 0 m 5 5 l S");
    ASSERT_TRUE(page.Open());
    const std::string first = page.Render();
    PdfEngine::CmdList* list = page.device().GetCommands();
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ(page.Render(), first);
    EXPECT_EQ(page.device().GetCommands(), list);
    EXPECT_EQ(static_cast<PdfCmd_PathPaint&>(*list->at(1)).GetBuildCount(), 1);
}

// The first render leaves a device path built for the old zoom. At zoom 2 the corner at 5 must
// come out at 10, so replaying that path unchanged would fail here.
TEST(PdfEngine, AZoomChangeRebuildsDevicePaths) {
    ContentPage page("0 0 5 5 re f");
    ASSERT_TRUE(page.Open());
    page.Render();
    page.device().SetZoom(2);
    EXPECT_EQ(page.Render(), "fill nonzero rgb 0 0 0 M 0 0 L 10 0 L 10 10 L 0 10 L 0 0 Z\n");
}

// The operands 1 2 3 must go together with foo. Left behind, they would stand in front of the four
// numbers that re needs. The closing bar checks an unknown operator that has no operands and
// nothing after it.
TEST(PdfEngine, UnknownOperatorsAreLoggedAndSkippedWithTheirOperands) {
    ContentPage page("1 2 3 foo 0 0 5 5 re f bar");
    ASSERT_TRUE(page.Open());
    page.device().SetWarnings(1);
    EXPECT_EQ(page.Render(), "fill nonzero rgb 0 0 0 M 0 0 L 5 0 L 5 5 L 0 5 L 0 0 Z\n");
    EXPECT_EQ(page.device().GetMessageCount("PdfEngine::ParseCmds() - Unsupported op code (foo)"),
              1);
    EXPECT_EQ(page.device().GetMessageCount("PdfEngine::ParseCmds() - Unsupported op code (bar)"),
              1);
}

// The page has a path of its own and a form, so the cases can tell the two apart. Without flags
// both are drawn. kNoXObjects drops the form together with the clip to its /BBox, and kTextOnly
// leaves nothing, as there is no text.
TEST(PdfEngine, RenderFlagsLeaveOutWhatTheyName) {
    struct Case {
        std::uint16_t flags;
        const char* lines;
    };
    const Case cases[] = {
        {0,
         "fill nonzero rgb 0 0 0 M 0 0 L 5 0 L 5 5 L 0 5 L 0 0 Z\n"
         "clip nonzero M 0 0 L 1 0 L 1 1 L 0 1 L 0 0 Z\n"
         "fill nonzero rgb 0 0 0 M 0 0 L 1 0 L 1 1 L 0 1 L 0 0 Z\n"},
        {PdfEngine::kNoXObjects, "fill nonzero rgb 0 0 0 M 0 0 L 5 0 L 5 5 L 0 5 L 0 0 Z\n"},
        {PdfEngine::kTextOnly, ""},
    };
    // A new page for each case means that no case replays a list parsed under the flags of the one
    // before.
    for (const Case& c : cases) {
        ContentPage page("0 0 5 5 re f /Fm0 Do", "/XObject << /Fm0 10 0 R >>");
        page.fixture().AddStream(10, "/Subtype /Form /BBox [0 0 1 1]", "0 0 1 1 re f");
        ASSERT_TRUE(page.Open());
        EXPECT_EQ(page.Render(c.flags), c.lines) << c.flags;
    }
}

// Against a device clip box of 100 by 100: a stroke whose width reaches in is drawn by S, while
// B skips by the bounds of the path alone.
TEST(PdfEngine, StrokesReachIntoTheClipBoxByTheirWidth) {
    // The line lies at y 105, outside the box, but a width of 20 covers y 95 to 115 and so reaches
    // 5 units into it. S therefore gives one stroke line and B none.
    for (const char* paint : {"S", "B"}) {
        ContentPage page(std::string("20 w 0 105 m 100 105 l ") + paint);
        ASSERT_TRUE(page.Open());
        page.device().SetDeviceClipBox(v5r::Rect(0, 0, 100, 100));
        EXPECT_EQ(CountOf(page.Render(), "stroke"), paint[0] == 'S' ? 1u : 0u) << paint;
    }
}

// A W met outside a path is a command of its own; the next painting command clips with it.
TEST(PdfEngine, AClipOutsideAPathGoesToTheNextPaintingCommand) {
    // The even-odd rule of the W* travels with it to the n. It is used up there, since the later f
    // brings no second clip line.
    ContentPage page("W* 0 0 5 5 re n 0 0 1 1 re f");
    ASSERT_TRUE(page.Open());
    EXPECT_EQ(page.Render(),
              "clip evenodd M 0 0 L 5 0 L 5 5 L 0 5 L 0 0 Z\n"
              "fill nonzero rgb 0 0 0 M 0 0 L 1 0 L 1 1 L 0 1 L 0 0 Z\n");
}

// With /DefaultRGB set to /DeviceGray, rg no longer gives blue: the result is black, not 0 0 255.
// /CS0 names a space the engine does not support, which is logged once, and the fill after it is
// still drawn, with 1 sc coming out as red.
TEST(PdfEngine, PageColourSpacesComeFromTheDefaultResources) {
    ContentPage page("0 0 1 rg 0 0 5 5 re f /CS0 cs 1 sc 0 0 5 5 re f",
                     "/ColorSpace << /DefaultRGB /DeviceGray /CS0 [/Lab] >>");
    ASSERT_TRUE(page.Open());
    page.device().SetWarnings(1);
    EXPECT_EQ(page.Render(),
              "fill nonzero rgb 0 0 0 M 0 0 L 5 0 L 5 5 L 0 5 L 0 0 Z\n"
              "fill nonzero rgb 255 0 0 M 0 0 L 5 0 L 5 5 L 0 5 L 0 0 Z\n");
    EXPECT_EQ(page.device().GetMessageCount(
                  "PdfEngine::CreatePdfColorSpace() - Unsupported colorspace = /Lab"),
              1);
}

// The first Q has nothing to pop. The second closes the q and takes the red away, and the third is
// again one too many. The black fill and the width of 2 show that the extra Q neither fails nor
// resets the state to its defaults, which would give a width of 1.
TEST(PdfEngine, AQWithoutItsQIsPassedOver) {
    ContentPage page("Q 2 w q 1 0 0 rg Q Q 0 0 5 5 re f 0 0 m 1 0 l S");
    ASSERT_TRUE(page.Open());
    EXPECT_EQ(page.Render(),
              "fill nonzero rgb 0 0 0 M 0 0 L 5 0 L 5 5 L 0 5 L 0 0 Z\n"
              "stroke rgb 0 0 0 width 2 M 0 0 L 1 0\n");
}

// The limit of 1 stops the first render after one line, and -1 lifts it. Had the cut-off list been
// kept, the second render would replay it and miss fills, so three fills and three commands prove
// a fresh parse.
TEST(PdfEngine, AnAbortFreesTheListAndTheNextRenderParsesAgain) {
    ContentPage page("0 0 5 5 re f 0 0 6 6 re f 0 0 7 7 re f");
    ASSERT_TRUE(page.Open());
    page.device().AbortAfter(1);
    page.Render();
    EXPECT_EQ(page.device().GetLines().size(), 1u);
    page.device().AbortAfter(-1);
    EXPECT_EQ(CountOf(page.Render(), "fill"), 3u);
    EXPECT_EQ(page.device().GetCommands()->size(), 3u);
}

// The rectangle's operands are split over two streams. Joined without a break, "0 0 5" and "5 re"
// would read as 0 0 55 re, one operand short. Operands, path and colour must still carry over from
// stream to stream for the f in the last one to paint.
TEST(PdfEngine, StreamsOfAContentArrayStaySeparate) {
    ContentPage page("");
    page.fixture().Add(
        3,
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents [10 0 R 11 0 R 12 0 R] >>");
    page.fixture().AddStream(10, "", "1 0 0 rg 0 0 5");
    page.fixture().AddStream(11, "", "5 re");
    page.fixture().AddStream(12, "", "f");
    ASSERT_TRUE(page.Open());
    EXPECT_EQ(page.Render(), "fill nonzero rgb 255 0 0 M 0 0 L 5 0 L 5 5 L 0 5 L 0 0 Z\n");
}

// The Q brings the line width back from 3 to 1 but leaves the text matrix alone: e stays at 9, set
// inside the q, and does not return to 5.
TEST(PdfEngine, GraphicsStateSaveAndRestore) {
    ContentPage page("BT 1 0 0 1 5 5 Tm q 3 w 1 0 0 1 9 9 Tm Q ET 0 0 m 1 0 l S");
    ASSERT_TRUE(page.Open());
    page.Render();
    PdfGraphicsState& state = page.device().GetEngine()->GetState();
    EXPECT_EQ(state.lineWidth, 1);
    EXPECT_EQ(state.textMatrix.e(), 9);
}

// Forms, patterns and the faults of nested contents.
class PdfEngineNested : public ::testing::Test {
protected:
    // The argument is the inside of the /Resources dictionary, without its brackets. The /BBox of
    // 100 by 100 is why a clip line of that size precedes the output of these forms.
    static std::string Form(const std::string& resources = "") {
        return "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << " + resources +
               " >>";
    }
};

// The same form at two places: its box clip and paths are rebuilt for the second placement.
TEST_F(PdfEngineNested, AFormDrawnTwiceIsDrawnAtBothPlaces) {
    ContentPage page("/Fm0 Do q 1 0 0 1 50 0 cm /Fm0 Do Q", "/XObject << /Fm0 10 0 R >>");
    page.fixture().AddStream(10, Form(), "0 0 10 10 re f");
    ASSERT_TRUE(page.Open());
    const std::string expected =
        "clip nonzero M 0 0 L 100 0 L 100 100 L 0 100 L 0 0 Z\n"
        "fill nonzero rgb 0 0 0 M 0 0 L 10 0 L 10 10 L 0 10 L 0 0 Z\n"
        "clip nonzero M 50 0 L 150 0 L 150 100 L 50 100 L 50 0 Z\n"
        "fill nonzero rgb 0 0 0 M 50 0 L 60 0 L 60 10 L 50 10 L 50 0 Z\n";
    EXPECT_EQ(page.Render(), expected);
    // After the first render the form's paths were last built for x 50. The replay has to build
    // them again for x 0 and then for x 50, or the first placement would appear at the second
    // one's place.
    EXPECT_EQ(page.Render(), expected);
    EXPECT_EQ(page.device().GetEngine()->GetFormCacheSize(), 1u);
}

// A nested form reusing the name /Fm0 for another object draws that other object.
TEST_F(PdfEngineNested, FormsAreCachedByObjectNotByName) {
    // Inside object 10 the name /Fm0 means object 11. A cache keyed by name would find form 10
    // again and never draw the blue square, so two cache entries are expected.
    ContentPage page("/Fm0 Do", "/XObject << /Fm0 10 0 R >>");
    page.fixture().AddStream(10, Form("/XObject << /Fm0 11 0 R >>"),
                             "1 0 0 rg 0 0 10 10 re f /Fm0 Do");
    page.fixture().AddStream(11, Form(), "0 0 1 rg 20 20 10 10 re f");
    ASSERT_TRUE(page.Open());
    EXPECT_EQ(page.Render(),
              "clip nonzero M 0 0 L 100 0 L 100 100 L 0 100 L 0 0 Z\n"
              "fill nonzero rgb 255 0 0 M 0 0 L 10 0 L 10 10 L 0 10 L 0 0 Z\n"
              "clip nonzero M 0 0 L 100 0 L 100 100 L 0 100 L 0 0 Z\n"
              "fill nonzero rgb 0 0 255 M 20 20 L 30 20 L 30 30 L 20 30 L 20 20 Z\n");
    EXPECT_EQ(page.device().GetEngine()->GetFormCacheSize(), 2u);
}

TEST_F(PdfEngineNested, AFormThatDrawsItselfEnds) {
    struct Case {
        const char* name;
        int forms;
    };
    // The number is both how many forms take part and how many fills are expected. With two, form
    // 10 fills and calls 11, which fills and calls 10 again. That call is refused because 10 is
    // still being drawn, which leaves two fills and a single log entry.
    for (const Case& c : {Case{"directly", 1}, Case{"through another", 2}}) {
        ContentPage page("/Fm0 Do", "/XObject << /Fm0 10 0 R >>");
        if (c.forms == 1) {
            page.fixture().AddStream(10, Form("/XObject << /Fm0 10 0 R >>"),
                                     "0 0 5 5 re f /Fm0 Do");
        } else {
            page.fixture().AddStream(10, Form("/XObject << /Fm1 11 0 R >>"),
                                     "0 0 5 5 re f /Fm1 Do");
            page.fixture().AddStream(11, Form("/XObject << /Fm0 10 0 R >>"),
                                     "0 0 6 6 re f /Fm0 Do");
        }
        ASSERT_TRUE(page.Open());
        page.device().SetWarnings(1);
        EXPECT_EQ(CountOf(page.Render(), "fill"), static_cast<std::size_t>(c.forms)) << c.name;
        EXPECT_EQ(page.device().GetLog().size(), 1u) << c.name;
    }
}

// A Q at the base of a form pops nothing of the page's states.
TEST_F(PdfEngineNested, AQAtTheBaseOfAFormKeepsTheCallersStates) {
    // The width of 3 in the last stroke proves two things: the form's 5 w does not leak out, and
    // its two Q do not pop the page's q, which would bring the width back to 1.
    ContentPage page("q 3 w /Fm0 Do 0 0 m 10 0 l S Q", "/XObject << /Fm0 10 0 R >>");
    page.fixture().AddStream(10, Form(), "Q Q 5 w 0 0 m 5 0 l S");
    ASSERT_TRUE(page.Open());
    EXPECT_EQ(page.Render(),
              "clip nonzero M 0 0 L 100 0 L 100 100 L 0 100 L 0 0 Z\n"
              "stroke rgb 0 0 0 width 5 M 0 0 L 5 0\nstroke rgb 0 0 0 width 3 M 0 0 L 10 0\n");
}

// SetWarnings is left out on purpose of the test: the message must be logged without it.
TEST_F(PdfEngineNested, AMissingXObjectIsLoggedWhateverTheWarningsSwitch) {
    ContentPage page("/Im9 Do");
    ASSERT_TRUE(page.Open());
    EXPECT_EQ(page.Render(), "");
    EXPECT_EQ(page.device().GetMessageCount("PdfCmd_Do::Render() - Missing xobject: /Im9"), 1);
}

// The steps are passed as text so that a test can supply ones that cannot tile. The cell itself is
// always 10 wide and 20 high.
std::string TilingPattern(const std::string& steps, const std::string& resources = "") {
    return "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 20] " + steps +
           " /Resources << " + resources + " >>";
}

TEST_F(PdfEngineNested, ATilingPatternCoversThePathWithCells) {
    ContentPage page("/Pattern cs /P0 scn 0 0 100 100 re f", "/Pattern << /P0 10 0 R >>");
    page.fixture().AddStream(10, TilingPattern("/XStep 10 /YStep 20"), "0 0 5 5 re f");
    ASSERT_TRUE(page.Open());
    const std::string lines = page.Render();
    EXPECT_EQ(CountOf(lines, "fill pattern /P0"), 1u);
    // The path is 100 by 100 and the steps are 10 and 20, so 10 columns times 5 rows make 50
    // cells. The line looked for next is the cell in the last column and row, whose corner is at 9
    // x 10 = 90 and 4 x 20 = 80.
    EXPECT_EQ(CountOf(lines, "fill nonzero"), 50u);
    EXPECT_NE(lines.find("fill nonzero rgb 0 0 0 M 90 80 L 95 80 L 95 85 L 90 85 L 90 80 Z\n"),
              std::string::npos);
    // The cells of the second pass reuse one parsed cell and are placed each on its own.
    EXPECT_EQ(page.Render(), lines);
}

// Steps of 0, or so small that the cells would be countless, give the grey fill.
TEST_F(PdfEngineNested, TilingStepsThatCannotTileFillGrey) {
    // Steps of 0.001 would need 100000 by 100000 cells for this path. In each case the pattern
    // fill is still announced, and the grey fill of the whole path follows it in place of the
    // cells.
    for (const char* steps :
         {"/XStep 0 /YStep 20", "/XStep 10 /YStep 0", "/XStep 0.001 /YStep 0.001"}) {
        ContentPage page("/Pattern cs /P0 scn 0 0 100 100 re f", "/Pattern << /P0 10 0 R >>");
        page.fixture().AddStream(10, TilingPattern(steps), "0 0 5 5 re f");
        ASSERT_TRUE(page.Open());
        page.device().SetWarnings(1);
        EXPECT_EQ(page.Render(),
                  "fill pattern /P0 M 0 0 L 100 0 L 100 100 L 0 100 L 0 0 Z\n"
                  "fill nonzero rgb 192 192 192 M 0 0 L 100 0 L 100 100 L 0 100 L 0 0 Z\n")
            << steps;
        EXPECT_EQ(page.device().GetMessageCount(
                      "Gray fill used for complex pattern (PatternType:1 PaintType:1)"),
                  1)
            << steps;
    }
}

TEST_F(PdfEngineNested, APatternPaintedWithItselfEnds) {
    // The path is 20 by 20 and a cell 10 by 20, so two cells are drawn. Each asks for the pattern
    // again while it is being painted.
    ContentPage page("/Pattern cs /P0 scn 0 0 20 20 re f", "/Pattern << /P0 10 0 R >>");
    page.fixture().AddStream(10, TilingPattern("/XStep 10 /YStep 20", "/Pattern << /P0 10 0 R >>"),
                             "/Pattern cs /P0 scn 0 0 5 5 re f");
    ASSERT_TRUE(page.Open());
    const std::string lines = page.Render();
    // The outer fill, then one inner fill per cell, which stops there.
    EXPECT_EQ(CountOf(lines, "fill pattern /P0"), 1u + 2u);
}

// This pattern has no cell stream, only a dictionary with its types, and it takes a grey fill with
// a message different from the one for tiling patterns.
TEST_F(PdfEngineNested, AnUnsupportedPatternTypeFillsGrey) {
    ContentPage page("/Pattern cs /P0 scn 0 0 5 5 re f",
                     "/Pattern << /P0 << /PatternType 3 /PaintType 2 >> >>");
    ASSERT_TRUE(page.Open());
    page.device().SetWarnings(1);
    EXPECT_EQ(CountOf(page.Render(), "fill nonzero rgb 192 192 192"), 1u);
    EXPECT_EQ(page.device().GetMessageCount(
                  "Gray fill used for unsupported pattern colorspace (PatternType:3 PaintType:2)"),
              1);
}

// An inline image whose data cannot be decoded is tried once and skipped afterwards, as Do does.
TEST(PdfEngineInlineImage, ABadInlineImageDisablesItself) {
    // The three bytes are no valid Flate data. The space after \x03 must stay, because a hex
    // escape in C++ takes in every hex digit that follows and would swallow the E of EI.
    ContentPage page("q 10 0 0 10 0 0 cm BI /W 1 /H 1 /BPC 8 /CS /G /F /Fl ID \x01\x02\x03 EI Q");
    ASSERT_TRUE(page.Open());
    page.device().SetWarnings(1);
    page.Render();
    // The commands are q, cm, BI and Q, which puts the image at index 2.
    ASSERT_EQ(page.device().GetCommands()->size(), 4u);
    auto& image = dynamic_cast<PdfCmd_BI&>(*page.device().GetCommands()->at(2));
    EXPECT_FALSE(image.IsEnabled());
    EXPECT_EQ(page.device().GetLog().size(), 1u);
    // The placement box is known even though decoding failed: the cm maps the unit square to 0 0
    // 10 10. The empty log after the second render shows that decoding was not tried again.
    ASSERT_TRUE(image.GetPlacementBox());
    EXPECT_EQ(*image.GetPlacementBox(), v5r::Rect(0, 0, 10, 10));
    page.Render();
    EXPECT_EQ(page.device().GetLog().size(), 0u);
}

}  // namespace

namespace {

// A page marked as still arriving whose form is not loaded yet: the first pass leaves the form
// out and asks for a retry; with no reader running, one more pass fetches it.
TEST(PdfEngineRetry, AnObjectNotLoadedYetIsDrawnByTheLastPass) {
    // The form sits behind two references: object 10 is the /XObject dictionary and object 11 the
    // form itself.
    ContentPage page("/Fm0 Do", "/XObject 10 0 R");
    page.fixture().Add(10, "<< /Fm0 11 0 R >>");
    page.fixture().AddStream(11, "/Subtype /Form /BBox [0 0 10 10]", "0 0 1 1 re f");
    PdfPage* opened = page.Open();
    ASSERT_TRUE(opened);
    opened->SetAsync(true);
    page.device().SetWarnings(1);
    const std::string lines = page.Render();
    EXPECT_EQ(lines,
              "clip nonzero M 0 0 L 10 0 L 10 10 L 0 10 L 0 0 Z\n"
              "fill nonzero rgb 0 0 0 M 0 0 L 1 0 L 1 1 L 0 1 L 0 0 Z\n");
    // The right lines alone would not show that a retry took place, so the flag and the single log
    // message are checked as well.
    EXPECT_NE(page.device().GetRenderFlags() & PdfEngine::kRetried, 0);
    EXPECT_EQ(std::count(page.device().GetLog().begin(), page.device().GetLog().end(),
                         "PdfEngine::Render() - Acrobat Hint Table bug"),
              1);
}

}  // namespace
