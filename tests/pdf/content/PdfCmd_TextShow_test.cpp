// Layout and showing of text runs: glyph positions under the text state operators, the text
// matrix moving past each run, rendering modes and clipping, as the recording device sees them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/content/engine/PdfEngine.h"
#include "tests/pdf/content/ContentPage.h"
#include "tests/testing/TextRuns.h"

namespace {

using varolis::testing::ContentPage;
using varolis::testing::RecordedGlyph;
using varolis::testing::RecordedGlyphs;

// /F1 is Courier (every glyph 600), /F2 a composite font whose CIDs are all 500 wide.
const char* kFonts = "/Font << /F1 10 0 R /F2 11 0 R >>";

// Builds a page around the content, with the two fonts as objects 10 to 12, and returns the
// device's log as text. The widths behind the expected positions are set up here: 600 for a
// Courier glyph, and 500 from /DW because the CID font lists no widths of its own. A failed Open
// is reported with EXPECT, since ASSERT only works in a function that returns void.
std::string Render(const std::string& content, std::uint16_t flags = 0) {
    ContentPage page(content, kFonts);
    page.fixture().Add(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    page.fixture().Add(11,
                       "<< /Type /Font /Subtype /Type0 /BaseFont /Sub /Encoding /Identity-H "
                       "/DescendantFonts [12 0 R] >>");
    page.fixture().Add(12, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Sub /DW 500 >>");
    EXPECT_TRUE(page.Open());
    return page.Render(flags);
}

struct PositionCase {
    const char* what;
    std::string content;
    // Expected glyphs in showing order as code, x and y. Positions are device coordinates, so the
    // CTM is already applied to them.
    std::vector<RecordedGlyph> glyphs;
};

// A glyph advances by (width / 1000 × size + Tc, plus Tw for a space) × Tz. With size 10, Tc 1, Tw
// 2 and Tz 50 the A moves by (6 + 1) × 0.5 = 3.5 and the space by (6 + 1 + 2) × 0.5 = 4.5, so B
// stands at 8. In the TJ row A ends at 6 and -500 adds 5, which puts B at 11; B ends at 17 and
// 1000 takes off 10, which puts C at 7.
TEST(PdfCmd_TextShow, GlyphPositionsFollowTheTextState) {
    // The zero-size row is the exception to that sum: B stays at 0 although Tc is 1. In the Tf row
    // the two small glyphs end at 12, and the first large one adds 12 more, hence 24.
    const PositionCase cases[] = {
        {"Td places the run", "BT /F1 10 Tf 20 30 Td (AB) Tj ET", {{65, 20, 30}, {66, 26, 30}}},
        {"Tc and Tw are unscaled text space units, scaled by Tz",
         "BT /F1 10 Tf 1 Tc 2 Tw 50 Tz (A B) Tj ET",
         {{65, 0, 0}, {32, 3.5, 0}, {66, 8, 0}}},
        {"Tc and Tw do not grow with the font size",
         "BT /F1 20 Tf 1 Tc 2 Tw (A B) Tj ET",
         {{65, 0, 0}, {32, 13, 0}, {66, 28, 0}}},
        {"a zero font size places every glyph at the origin",
         "BT /F1 0 Tf 1 Tc (AB) Tj ET",
         {{65, 0, 0}, {66, 0, 0}}},
        {"word spacing skips the two-byte code 0x0020",
         "BT /F2 10 Tf 3 Tw <00200041> Tj ET",
         {{32, 0, 0}, {65, 5, 0}}},
        {"Tf between two shows: the second follows the first",
         "BT /F1 10 Tf (AA) Tj /F1 20 Tf (A) Tj (A) Tj ET",
         {{65, 0, 0}, {65, 6, 0}, {65, 12, 0}, {65, 24, 0}}},
        {"Tz between two shows: the second follows the first",
         "BT /F1 10 Tf (AA) Tj 50 Tz (A) Tj (A) Tj ET",
         {{65, 0, 0}, {65, 6, 0}, {65, 12, 0}, {65, 15, 0}}},
        {"TJ numbers move the next glyph left by thousandths",
         "BT /F1 10 Tf [(A) -500 (B) 1000 (C)] TJ (D) Tj ET",
         {{65, 0, 0}, {66, 11, 0}, {67, 7, 0}, {68, 13, 0}}},
        {"Ts raises the glyphs", "BT /F1 10 Tf 3 Ts (A) Tj ET", {{65, 0, 3}}},
        {"a rotated text matrix turns the line",
         "BT /F1 10 Tf 0 1 -1 0 100 50 Tm (AB) Tj ET",
         {{65, 100, 50}, {66, 100, 56}}},
        {"the CTM scales the run",
         "2 0 0 2 10 10 cm BT /F1 10 Tf (AB) Tj ET",
         {{65, 10, 10}, {66, 22, 10}}},
        {"TD sets the leading for T*",
         "BT /F1 10 Tf 0 100 Td (A) Tj 0 -14 TD (B) Tj T* (C) Tj ET",
         {{65, 0, 100}, {66, 0, 86}, {67, 0, 72}}},
        {"' moves to the next line",
         "BT /F1 10 Tf 12 TL 0 100 Td (A) Tj (B) ' ET",
         {{65, 0, 100}, {66, 0, 88}}},
        {"\" sets word and character spacing, then shows on the next line",
         "BT /F1 10 Tf 12 TL 0 100 Td 2 1 (A B) \" ET",
         {{65, 0, 88}, {32, 7, 88}, {66, 16, 88}}},
        {"BT starts from the identity",
         "BT /F1 10 Tf 100 70 Td (A) Tj ET BT /F1 10 Tf 100 50 Td (A) Tj ET",
         {{65, 100, 70}, {65, 100, 50}}},
    };
    for (const PositionCase& c : cases) {
        const std::vector<RecordedGlyph> glyphs = RecordedGlyphs(Render(c.content));
        // Asserted before the loop, which indexes both lists by the recorded length. A mismatch
        // ends the whole test, later rows included.
        ASSERT_EQ(glyphs.size(), c.glyphs.size()) << c.what;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            EXPECT_EQ(glyphs[i].code, c.glyphs[i].code) << c.what << " glyph " << i;
            EXPECT_NEAR(glyphs[i].x, c.glyphs[i].x, 1e-6) << c.what << " glyph " << i;
            EXPECT_NEAR(glyphs[i].y, c.glyphs[i].y, 1e-6) << c.what << " glyph " << i;
        }
    }
}

// Fill is red and stroke is blue, so the logged colour tells which of the two a call used. Mode 2
// reaches the device as two calls, and kNoText drops the drawing but keeps the clip.
TEST(PdfCmd_TextShow, RenderingModesDrawAndClip) {
    struct Case {
        const char* what;
        // Operand of Tr, spliced into the content as text.
        std::string mode;
        std::uint16_t flags;
        std::string lines;
    } cases[] = {
        {"fill", "0", 0, "text /Courier mode 0 rgb 255 0 0\n"},
        {"stroke", "1", 0, "text /Courier mode 1 rgb 0 0 255\n"},
        {"fill, then stroke", "2", 0,
         "text /Courier mode 0 rgb 255 0 0\ntext /Courier mode 1 rgb 0 0 255\n"},
        {"invisible", "3", 0, ""},
        {"fill and clip", "4", 0, "text /Courier mode 0 rgb 255 0 0\nclip text\n"},
        {"clip only", "7", 0, "clip text\n"},
        {"no text still clips", "4", PdfEngine::kNoText, "clip text\n"},
        {"no text", "0", PdfEngine::kNoText, ""},
    };
    for (const Case& c : cases) {
        const std::string lines =
            Render("1 0 0 rg 0 0 1 RG BT /F1 10 Tf " + c.mode + " Tr (A) Tj ET", c.flags);
        std::string shortened;
        std::size_t at = 0;
        // Cuts each line at " box" to drop the run's coordinates. In "clip text" the word is
        // absent, so find gives npos and substr keeps the whole line.
        for (std::size_t end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string line = lines.substr(at, end - at);
            shortened += line.substr(0, line.find(" box")) + "\n";
        }
        EXPECT_EQ(shortened, c.lines) << c.what;
    }
}

// The run's box spans the advance between the font's bottom and top; a run that misses the
// device's clip box by more than a glyph's smoothed edge (2 pixels) is not drawn but still
// moves the text matrix.
TEST(PdfCmd_TextShow, RunsOutsideTheClipBoxAreSkipped) {
    ContentPage page("BT /F1 10 Tf 150 150 Td (A) Tj (B) Tj ET", kFonts);
    page.fixture().Add(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    ASSERT_TRUE(page.Open());
    // "A" ends at 156, "B" at 162.
    page.device().SetDeviceClipBox(v5r::Rect(158.5, 140, 40, 40));
    // From the left edge at 158.5 the 2-pixel margin reaches back to 156.5. A ends before that and
    // is dropped, while B runs across it.
    const std::vector<RecordedGlyph> glyphs = RecordedGlyphs(page.Render());
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].code, 66u);
    // B starts at 150 + 6, so the skipped A still advanced the text matrix.
    EXPECT_DOUBLE_EQ(glyphs[0].x, 156);
}

// A second render at the same zoom hands the same runs to the device; a zoom change lays
// them out again.
TEST(PdfCmd_TextShow, LaterRendersReuseOrRedoTheLayout) {
    ContentPage page("BT /F1 10 Tf 10 20 Td (AB) Tj ET", kFonts);
    page.fixture().Add(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    ASSERT_TRUE(page.Open());
    const std::string first = page.Render();
    EXPECT_EQ(page.Render(), first);
    // The page stays open, so a layout kept from the renders above would still hold the old
    // positions. B lies at (10 + 6, 20) before the zoom and at (32, 40) after it.
    page.device().SetZoom(2);
    const std::vector<RecordedGlyph> glyphs = RecordedGlyphs(page.Render());
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_DOUBLE_EQ(glyphs[1].x, 32);
    EXPECT_DOUBLE_EQ(glyphs[1].y, 40);
}

}  // namespace
