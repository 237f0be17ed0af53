/*
 * Checks how a text run ties characters to positions: it holds one point for each character and
 * one more where the text ends, and it answers for its box from those points, from a box given to
 * it, or from the metrics of its font. The first two tests build runs by hand through MakeRun,
 * without a font; the last takes a run from a page rendered by the text extraction device.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/content/font/PdfFont.h"
#include "pdf/devices/PdfDevice_ExtractText.h"
#include "pdf/devices/PdfTextRun.h"
#include "tests/pdf/devices/TextPageFixture.h"

namespace {

using varolis::testing::TextDocument;
using varolis::testing::TextPageSpec;

std::vector<v5r::Point> Points(std::initializer_list<v5r::Point> points) { return points; }

PdfTextRun MakeRun(const std::string& text, std::vector<v5r::Point> points) {
    PdfTextRun run;
    run.SetText(text, std::move(points));
    return run;
}

TEST(PdfTextRun, EditsKeepOnePointPerCharacterPlusTheEndPoint) {
    struct Case {
        const char* name;
        PdfTextRun (*make)();
        std::string text;
        std::vector<v5r::Point> points;
    };
    const Case cases[] = {
        {"append", [] {
             PdfTextRun a = MakeRun("a", Points({{0, 0}, {5, 0}}));
             // The end point of the first run, (5, 0), gives way to the start of the second, (6,
             // 0), so two points and two points join into three.
             a.Append(MakeRun("b", Points({{6, 0}, {11, 0}})));
             return a;
         },
         "ab", Points({{0, 0}, {6, 0}, {11, 0}})},
        {"insert at the end", [] {
             PdfTextRun a = MakeRun("ab", Points({{0, 0}, {5, 0}, {10, 0}}));
             // Index -1 means after the last character; the new point goes in before the end
             // point, which stays at (10, 0).
             a.InsertChar(-1, ' ', {7, 1});
             return a;
         },
         "ab ", Points({{0, 0}, {5, 0}, {7, 1}, {10, 0}})},
        {"insert first", [] {
             PdfTextRun a = MakeRun("ab", Points({{0, 0}, {5, 0}, {10, 0}}));
             a.InsertChar(0, 'x', {-5, 0});
             return a;
         },
         "xab", Points({{-5, 0}, {0, 0}, {5, 0}, {10, 0}})},
        {"remove", [] {
             PdfTextRun a = MakeRun("abc", Points({{0, 0}, {5, 0}, {10, 0}, {15, 0}}));
             a.RemoveChar(1);
             return a;
         },
         "ac", Points({{0, 0}, {10, 0}, {15, 0}})},
    };
    for (const Case& c : cases) {
        const PdfTextRun run = c.make();
        EXPECT_EQ(run.GetText(), c.text) << c.name;
        EXPECT_EQ(run.GetPoints(), c.points) << c.name;
    }
}

TEST(PdfTextRun, BoxesWithoutFontSpanThePointsAndBoxEntriesKeepTheirBox) {
    PdfTextRun run = MakeRun("  ab", Points({{0, 0}, {4, 0}, {8, 2}, {13, 2}, {18, 4}}));
    EXPECT_EQ(run.GetBox(0, -1), v5r::Rect(0, 0, 18, 4));
    // The second index is exclusive: the box runs from point 1, (4, 0), to point 2, (8, 2), so it
    // is 4 wide and 2 high. A second index of -1 reaches to the end point.
    EXPECT_EQ(run.GetBox(1, 2), v5r::Rect(4, 0, 4, 2));
    EXPECT_EQ(run.GetTrimmedBox(0, -1), v5r::Rect(8, 2, 10, 2));
    EXPECT_EQ(run.GetFontName(), "");
    EXPECT_EQ(run.GetFontScaleY(), 0.0);

    run.SetBeadNumber(7);
    run.SetBoxText("Name", v5r::Rect(10, 20, 30, 40), nullptr);
    EXPECT_TRUE(run.IsBox());
    EXPECT_EQ(run.GetBeadNumber(), 7);
    EXPECT_EQ(run.GetBox(0, -1), v5r::Rect(10, 20, 30, 40));
    // The centre of the kept box: 10 + 30 / 2 = 25 and 20 + 40 / 2 = 40.
    EXPECT_EQ(run.GetGlyphPointOrCentre(0), (v5r::Point{25, 40}));
    run.Clear();
    EXPECT_FALSE(run.IsBox());
    EXPECT_EQ(run.GetBeadNumber(), 0);
    EXPECT_EQ(run.GetText(), "");
}

// A one-glyph word of 10-point Helvetica at (100, 700): its box runs from the origin to the
// end point and is 1.2 times the ascent to descent tall with one unit more at each edge; a
// blank appended lands on the end point and moves it by the advance of the space.
TEST(PdfTextRun, FontBoxesAndSpacesFollowTheFontMetrics) {
    TextDocument doc({TextPageSpec{"BT /F1 10 Tf 100 700 Td (H) Tj ET"}});
    ASSERT_TRUE(doc.IsOpen());
    PdfDevice_ExtractText device;
    device.AttachPage(doc.Page(0));
    device.Render(0);
    ASSERT_EQ(device.GetWords().size(), 1u);
    PdfTextRun run = device.GetWords().begin()->second;
    ASSERT_NE(run.GetFont(), nullptr);
    const PdfFont& font = *run.GetFont();
    ASSERT_EQ(run.GetPoints().size(), 2u);
    // Widths are in thousandths of the font size, so at 10 points one unit is 10 / 1000 = 0.01.
    const double width = font.GetWidth('H') * 0.01;
    EXPECT_NEAR(run.GetEndPoint().x, 100 + width, 1e-6);
    const double ascent = font.GetAscent() * 0.01;
    const double descent = font.GetDescent() * 0.01;
    const v5r::Rect box = run.GetBox(0, -1);
    EXPECT_NEAR(box.x, 100, 1e-6);
    EXPECT_NEAR(box.width, width, 1e-6);
    EXPECT_NEAR(box.y, 700 + descent * 1.2 + 1, 1e-6);
    // With an ascent of 700, say, the top edge would be at 700 + 7 * 1.2 - 1 = 707.4.
    EXPECT_NEAR(box.y + box.height, 700 + ascent * 1.2 - 1, 1e-6);
    EXPECT_NEAR(run.GetFontScaleY(), 10, 1e-9);

    const v5r::Point end = run.GetEndPoint();
    run.AppendSpace();
    EXPECT_EQ(run.GetText(), "H ");
    EXPECT_EQ(run.GetGlyphPoint(1), end);
    EXPECT_NEAR(run.GetEndPoint().x - end.x, font.GetWidth(32) * 0.01, 1e-6);
}

}  // namespace
