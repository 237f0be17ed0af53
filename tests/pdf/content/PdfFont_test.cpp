// Widths and metrics of every kind of font, seen through the glyph positions of a run on the
// recording device: page space is device space, so a 10-point glyph of width 500 moves 5 units.

#include "pdf/content/font/PdfFont.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "pdf/content/engine/PdfDevice.h"
#include "pdf/content/font/PdfFontMgr.h"
#include "pdf/document/PdfDocument.h"
#include "tests/pdf/content/ContentPage.h"
#include "tests/testing/NullDevice.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/RecordingDevice.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/TextRuns.h"

namespace {

using varolis::testing::ContentPage;
using varolis::testing::RecordedGlyphs;
using varolis::testing::RunTool;
using varolis::testing::ShellQuote;

struct WidthCase {
    const char* what;
    // Object 10 is the font /F1; 11 and 12 are free for its parts.
    std::string font;
    std::string parts11;
    std::string parts12;
    // The shown text (a literal or hex string) and the expected x of each glyph and of the
    // end of the run (the first glyph of "(A) Tj" drawn after it).
    std::string text;
    std::vector<double> xs;
};

std::vector<double> GlyphXs(const WidthCase& c) {
    ContentPage page("BT /F1 10 Tf " + c.text + " Tj /F2 10 Tf (A) Tj ET",
                     "/Font << /F1 10 0 R /F2 13 0 R >>");
    page.fixture().Add(10, c.font);
    if (!c.parts11.empty()) page.fixture().Add(11, c.parts11);
    if (!c.parts12.empty()) page.fixture().Add(12, c.parts12);
    page.fixture().Add(13, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    EXPECT_TRUE(page.Open());
    std::vector<double> xs;
    for (const auto& glyph : RecordedGlyphs(page.Render())) xs.push_back(glyph.x);
    return xs;
}

TEST(PdfFont, WidthsOfEveryFontKind) {
    const std::string descriptor =
        "<< /Type /FontDescriptor /FontName /Sub /Flags 32 /FontBBox [0 -200 1000 800] "
        "/MissingWidth 250 >>";
    const std::string cid =
        "<< /Type /Font /Subtype /Type0 /BaseFont /Sub /Encoding /Identity-H "
        "/DescendantFonts [11 0 R] >>";
    const WidthCase cases[] = {
        {"simple font, widths from FirstChar",
         "<< /Type /Font /Subtype /TrueType /BaseFont /Sub /FirstChar 65 "
         "/LastChar 67 /Widths [500 600 700] /FontDescriptor 11 0 R >>",
         descriptor,
         "",
         "(ABC)",
         {0, 5, 11, 18}},
        {"/Widths shorter than FirstChar..LastChar falls back to MissingWidth",
         "<< /Type /Font /Subtype /TrueType /BaseFont /Sub /FirstChar 65 /LastChar 70 /Widths [500 "
         "600] "
         "/FontDescriptor 11 0 R >>",
         descriptor,
         "",
         "(ABC)",
         {0, 5, 11, 13.5}},
        {"codes outside FirstChar..LastChar take MissingWidth",
         "<< /Type /Font /Subtype /TrueType /BaseFont /Sub "
         "/FirstChar 66 /LastChar 66 /Widths [600] /FontDescriptor 11 0 R >>",
         descriptor,
         "",
         "(ABC)",
         {0, 2.5, 8.5, 11}},
        {"real widths round to the nearest integer",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Sub /FirstChar 65 "
         "/LastChar 65 /Widths [499.5] /FontDescriptor 11 0 R >>",
         descriptor,
         "",
         "(A)",
         {0, 5}},
        {"/W arrays and ranges, /DW elsewhere",
         cid,
         "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Sub /DW 300 /W [1 [500 600] 10 20 700] "
         ">>",
         "",
         "<0001000200030014000A0015>",
         {0, 5, 11, 14, 21, 28, 31}},
        {"a truncated /W array falls back to /DW",
         cid,
         "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Sub /DW 300 /W [1 [500] 5 6] >>",
         "",
         "<000100050006>",
         {0, 5, 8, 11}},
        {"CIDs above 255 are measured",
         cid,
         "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Sub /DW 1000 /W [700 [400]] >>",
         "",
         "<02BC>",
         {0, 4}},
        {"standard font without descriptor: built-in widths",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         "",
         "",
         "(AV')",
         {0, 6.67, 13.34, 15.56}},
        {"WinAnsi codes are measured by their glyph name",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
         "/Encoding /WinAnsiEncoding >>",
         "",
         "",
         "(A'\\222)",
         {0, 6.67, 8.58, 10.8}},
        {"differences name the glyph measured",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman "
         "/Encoding << /Differences [65 /W] >> >>",
         "",
         "",
         "(AB)",
         {0, 9.44, 16.11}},
        {"ligatures named through differences take their metric-file widths",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman "
         "/Encoding << /Differences [1 /fi /fl /ff /ffi /ffl] >> >>",
         "",
         "",
         "<0102030405>",
         {0, 5.56, 11.12, 17.17, 25.61, 34.03}},
        {"unknown name without descriptor: Courier",
         "<< /Type /Font /Subtype /TrueType /BaseFont /Arial >>",
         "",
         "",
         "(Ai)",
         {0, 6, 12}},
        {"Type 3 widths scale by the font matrix",
         "<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] "
         "/FontBBox [0 0 100 100] /FirstChar 65 /LastChar 66 /Widths [50 62.5] /CharProcs << >> "
         "/Encoding "
         "<< /Differences [65 /a /b] >> /Resources << >> >>",
         "",
         "",
         "(AB)",
         {0, 5, 11.25}},
    };
    for (const WidthCase& c : cases) {
        const std::vector<double> xs = GlyphXs(c);
        ASSERT_EQ(xs.size(), c.xs.size()) << c.what;
        for (std::size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i], c.xs[i], 0.006) << c.what << " glyph " << i;
    }
}

// Poppler measures the fi and fl ligatures of a standard font by its own copy of the
// published metrics: each word of "\xEF\xAC\x81ne \xEF\xAC\x82ow" starts and ends where the
// run's glyphs do.
TEST(PdfFont, LigatureAdvancesAgreeWithPdftotext) {
    VAROLIS_REQUIRE_PROGRAMS("pdftotext");
    ContentPage page("BT /F1 20 Tf 10 100 Td <016E6520026F7720> Tj /F2 20 Tf (A) Tj ET",
                     "/Font << /F1 10 0 R /F2 11 0 R >>");
    page.fixture().Add(10,
                       "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman "
                       "/Encoding << /Differences [1 /fi 2 /fl] >> >>");
    page.fixture().Add(11, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    ASSERT_TRUE(page.Open());
    std::vector<double> xs;
    for (const auto& glyph : RecordedGlyphs(page.Render())) xs.push_back(glyph.x);
    ASSERT_EQ(xs.size(), 9u);

    const std::string xml = RunTool("pdftotext -bbox " + ShellQuote(page.path()) + " -");
    static const std::regex word(R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)")re");
    std::vector<double> edges;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), word); it != std::sregex_iterator();
         ++it) {
        edges.push_back(std::stod((*it)[1]));
        edges.push_back(std::stod((*it)[2]));
    }
    // The words' left and right edges: the fi glyph, the space, the fl glyph, the last space.
    const std::size_t glyphAtEdge[] = {0, 3, 4, 7};
    ASSERT_GE(edges.size(), std::size(glyphAtEdge)) << xml;
    for (std::size_t i = 0; i < std::size(glyphAtEdge); ++i)
        EXPECT_NEAR(xs[glyphAtEdge[i]], edges[i], 0.01) << "edge " << i << "\n" << xml;
}

TEST(PdfFont, MissingDescriptorAndEncodingAreLogged) {
    ContentPage page("BT /F1 10 Tf (A) Tj /F2 10 Tf (A) Tj ET",
                     "/Font << /F1 10 0 R /F2 11 0 R >>");
    page.fixture().Add(10, "<< /Type /Font /Subtype /TrueType /BaseFont /Arial >>");
    page.fixture().Add(11, "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>");
    ASSERT_TRUE(page.Open());
    page.device().SetWarnings(1);
    page.Render();
    EXPECT_EQ(
        page.device().GetMessageCount("PdfFont::Assign() - /FontDescriptor not found for /Arial"),
        1);
    EXPECT_NE(page.Render().find("text /Courier "), std::string::npos);
    EXPECT_NE(page.Render().find("text /Symbol "), std::string::npos);
}

// Vertical extent of a run: the font box, or ascent and descent when the box is empty; the
// descriptor's zero ascent comes from the box, and SmallCap makes the ascent ascent - descent.
TEST(PdfFont, RunBoxesFollowTheFontMetrics) {
    struct Case {
        const char* descriptor;
        double bottom;
        double top;
    } cases[] = {
        {"/FontBBox [0 -200 1000 800] /Ascent 700 /Descent -100", -2, 8},
        {"/FontBBox [0 0 0 0] /Ascent 700 /Descent -100", -1, 7},
        {"/FontBBox [0 0 0 0] /Ascent 700 /Descent -100 /Flags 131072", -1, 8},
    };
    for (const Case& c : cases) {
        ContentPage page("BT /F1 10 Tf (A) Tj ET", "/Font << /F1 10 0 R >>");
        page.fixture().Add(
            10,
            "<< /Type /Font /Subtype /TrueType /BaseFont /Sub /FirstChar 65 /LastChar 65 "
            "/Widths [500] /FontDescriptor 11 0 R >>");
        page.fixture().Add(
            11, std::string("<< /Type /FontDescriptor /FontName /Sub ") + c.descriptor + " >>");
        ASSERT_TRUE(page.Open());
        const std::string lines = page.Render();
        char box[64];
        std::snprintf(box, sizeof box, " box 0 %g 5 %g ", c.bottom, c.top - c.bottom);
        EXPECT_NE(lines.find(box), std::string::npos) << c.descriptor << "\n" << lines;
    }
}

// A font is cached per text rendering matrix, mode and stroke width: two sizes make two
// entries, the same size twice one; mode 5 is keyed as mode 1 with the line width.
TEST(PdfFontMgr, CacheKeysFollowSizeModeAndStrokeWidth) {
    ContentPage page(
        "BT /F1 10 Tf (A) Tj (A) Tj /F1 12 Tf (A) Tj 5 Tr 2 w (A) Tj 1 Tr 0 w (A) Tj ET",
        "/Font << /F1 10 0 R >>");
    page.fixture().Add(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    ASSERT_TRUE(page.Open());
    page.Render();
    EXPECT_EQ(page.device().GetFontMgr().GetFontCount(), 4u);
}

// The matrix enters the key to four decimals: sizes 10 and 10.01 (0.01 and 0.01001 a glyph
// unit) share a font, 10.1 (0.0101) gets its own, and so does a mirrored 10 (-0.01).
TEST(PdfFontMgr, MatricesThatAgreeToFourDecimalsShareAFont) {
    ContentPage page(
        "BT /F1 10 Tf (A) Tj /F1 10.01 Tf (A) Tj /F1 10.1 Tf (A) Tj /F1 -10 Tf (A) Tj ET",
        "/Font << /F1 10 0 R >>");
    page.fixture().Add(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    ASSERT_TRUE(page.Open());
    page.Render();
    EXPECT_EQ(page.device().GetFontMgr().GetFontCount(), 3u);
}

// Letting go the page view releases its fonts.
TEST(PdfFontMgr, DetachingThePageReleasesItsFonts) {
    ContentPage page("BT /F1 10 Tf (A) Tj ET", "/Font << /F1 10 0 R >>");
    page.fixture().Add(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    ASSERT_TRUE(page.Open());
    page.Render();
    EXPECT_EQ(page.device().GetFontMgr().GetFontCount(), 1u);
    page.device().DetachPage();
    EXPECT_EQ(page.device().GetFontMgr().GetFontCount(), 0u);
}

// A font name missing from the resources leaves that run out, with a warning, and the rest of
// the page is drawn.
TEST(PdfFontMgr, AMissingFontLeavesOnlyItsRunOut) {
    ContentPage page("BT /F9 10 Tf (A) Tj /F1 10 Tf (A) Tj ET", "/Font << /F1 10 0 R >>");
    page.fixture().Add(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    ASSERT_TRUE(page.Open());
    page.device().SetWarnings(1);
    EXPECT_EQ(RecordedGlyphs(page.Render()).size(), 1u);
    EXPECT_EQ(page.device().GetMessageCount("PdfFontMgr::GetFont() - /F9"), 1);
}

}  // namespace

namespace {

// Counts the glyphs drawn one by one and the device fonts made for them, as a raster device.
class GlyphCountingDevice : public varolis::testing::NullDevice {
public:
    GlyphCountingDevice() : NullDevice(kRasterKind) {}
    void InitFont(PdfFont& font) override {
        ++fontsMade;
        font.SetDeviceFont(this);
    }
    void ReleaseFont(PdfFont&) override { ++fontsReleased; }
    void DrawGlyph(PdfFont&, std::int32_t code, double x, double y) override {
        glyphs += std::to_string(code) + "@" + std::to_string(static_cast<int>(x)) + "," +
                  std::to_string(static_cast<int>(y)) + " ";
    }

    int fontsMade = 0;
    int fontsReleased = 0;
    std::string glyphs;
};

// A raster device gets each glyph through DrawChar: its font is made once, codes outside
// FirstChar..LastChar are not drawn, and letting go the page releases the device font. The
// device space is the page turned upside down.
TEST(PdfFont, RasterDevicesDrawGlyphByGlyph) {
    varolis::testing::ScratchDir scratch;
    varolis::testing::PdfFixture fixture;
    fixture.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    fixture.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    fixture.Add(3,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                "/Resources << /Font << /F1 10 0 R >> >> >>");
    fixture.AddStream(4, "", "BT /F1 10 Tf 10 20 Td (ABC) Tj (A) Tj ET");
    fixture.Add(10,
                "<< /Type /Font /Subtype /TrueType /BaseFont /Sub /FirstChar 65 /LastChar 66 "
                "/Widths [500 600] /FontDescriptor 11 0 R >>");
    fixture.Add(11, "<< /Type /FontDescriptor /FontName /Sub /Flags 32 /MissingWidth 300 >>");
    fixture.SetTrailer("/Root 1 0 R");
    PdfDocument document;
    ASSERT_TRUE(document.Init(scratch.Write("raster.pdf", fixture.Build()).string(), false, 4));
    GlyphCountingDevice device;
    device.AttachPage(document.GetPage(0));
    device.Render(0);
    EXPECT_EQ(device.glyphs, "65@10,180 66@15,180 65@24,180 ");
    EXPECT_EQ(device.fontsMade, 1);
    device.AttachPage(nullptr);
    EXPECT_EQ(device.fontsReleased, 1);
}

// A font program is copied for the device only up to a bounded size; a larger one leaves
// the font without a program (drawn with a substitute) and is logged.
TEST(PdfFont, OversizedProgramsAreNotCopied) {
    const std::string zeros(PdfFont::kMaxProgramSize + 1, '\0');
    uLongf packedSize = compressBound(static_cast<uLong>(zeros.size()));
    std::string packed(packedSize, '\0');
    ASSERT_EQ(
        compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                 reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uLong>(zeros.size())),
        Z_OK);
    packed.resize(packedSize);
    ContentPage page("BT /F1 10 Tf (AB) Tj ET", "/Font << /F1 10 0 R >>");
    page.fixture().Add(
        10,
        "<< /Type /Font /Subtype /TrueType /BaseFont /Sub /FirstChar 65 /LastChar 66 "
        "/Widths [500 600] /FontDescriptor 11 0 R >>");
    page.fixture().Add(11,
                       "<< /Type /FontDescriptor /FontName /Sub /Flags 32 /FontFile2 12 0 R >>");
    page.fixture().AddStream(12, "/Filter /FlateDecode", packed);
    ASSERT_TRUE(page.Open());
    page.device().SetWarnings(1);
    EXPECT_EQ(RecordedGlyphs(page.Render()).size(), 2u);
    EXPECT_EQ(
        page.device().GetMessageCount("PdfFont::LoadFontProgram() - Font program too large (/Sub)"),
        1);
}

}  // namespace
