// A second opinion on glyph positions: the same page through `mutool trace` (MuPDF), whose
// glyph origins must match the recording device's text runs glyph for glyph within 0.5 pt,
// once both are in page space. Fixtures come from our own writer (every font kind and text
// state operator) and from Ghostscript (embedded compact Type 1 programs and a Type 3 font).

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfMatrix.h"
#include "tests/pdf/content/ContentPage.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/RecordingDevice.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/TextRuns.h"

namespace {

using varolis::testing::ContentPage;
using varolis::testing::RecordedGlyph;
using varolis::testing::RecordedGlyphs;


// mutool's glyph origins of the first page, brought from user space to the page's space.
std::vector<v5r::Point> MutoolGlyphs(const std::string& path, double pageHeight) {
    const std::string trace = varolis::testing::RunTool(
        "mutool trace " + varolis::testing::ShellQuote(path) + " 1 2>/dev/null");
    std::vector<v5r::Point> glyphs;
    // The back-reference pairs a closing tag with its own opening one, and the lazy [\s\S] crosses
    // line breaks without swallowing the next element. Clipped and ignored text is matched too, so
    // glyphs that are not painted still take their place in the order.
    const std::regex element(
        R"(<(fill|stroke|clip|stroke_clip|ignore)_text([^>]*)>([\s\S]*?)</\1_text>)");
    // The re delimiter is needed because the pattern itself contains )", which would end a plain
    // raw string.
    const std::regex transform(R"re(transform="([^"]*)")re");
    const std::regex glyph(R"re(<g [^>]*x="([^"]*)" y="([^"]*)")re");
    for (std::sregex_iterator it(trace.begin(), trace.end(), element), end; it != end; ++it) {
        std::vector<double> t{1, 0, 0, 1, 0, 0};
        const std::string attributes = (*it)[2];
        std::smatch m;
        if (std::regex_search(attributes, m, transform)) {
            std::istringstream in(m[1].str());
            for (double& v : t) in >> v;
        }
        // The second matrix turns y into pageHeight - y: on a page 200 high, y 20 becomes 180 and
        // x stays. A wrong pageHeight would shift every glyph by the same amount.
        const PdfMatrix toPage = PdfMatrix(t[0], t[1], t[2], t[3], t[4], t[5])
                                     .Multiply(PdfMatrix(1, 0, 0, -1, 0, pageHeight));
        // The glyph iterator keeps positions inside this string, so it needs a named copy that
        // lives through the loop.
        const std::string body = (*it)[3];
        for (std::sregex_iterator g(body.begin(), body.end(), glyph); g != end; ++g) {
            glyphs.push_back(toPage.TransformPoint({std::stod((*g)[1]), std::stod((*g)[2])}));
        }
    }
    return glyphs;
}

// Glyphs are paired by index, so both sides must list them in the same order. The fatal size check
// keeps theirs[i] in range, but it returns from this helper only, not from the calling test.
void ExpectSameGlyphs(const std::vector<RecordedGlyph>& ours, const std::vector<v5r::Point>& theirs,
                      const std::string& what) {
    ASSERT_EQ(ours.size(), theirs.size()) << what;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_NEAR(ours[i].x, theirs[i].x, 0.5) << what << " glyph " << i;
        EXPECT_NEAR(ours[i].y, theirs[i].y, 0.5) << what << " glyph " << i;
    }
}

// Every font kind, with the text state operators between and inside runs.
TEST(PdfTextMutoolTrace, GlyphOriginsOfEveryFontKindAgree) {
    VAROLIS_REQUIRE_PROGRAMS("mutool");
    // Text state outlasts ET, hence the resets to 0 Tc, 0 Tw and 100 Tz; the 3 Tw and -2 Ts left
    // standing still act on the later lines. In the TJ array -250 moves right by 250 / 1000 * 10 *
    // 0.8 = 2 points, and 1000 moves back by 8. The two-byte code 0020 under 3 Tw checks that word
    // spacing is kept to the single-byte code 32.
    const std::string content =
        "BT /F1 12 Tf 10 180 Td (Standard Helvetica) Tj /F2 12 Tf ( and Times) Tj ET\n"
        "BT /F3 11 Tf 10 160 Td 1.5 Tc 4 Tw (Spaced words here) Tj 0 Tc 0 Tw ET\n"
        "BT /F1 10 Tf 10 140 Td 80 Tz [(Kerned) -250 (T) 120 (J) 1000 (array)] TJ 100 Tz ET\n"
        "BT /F4 10 Tf 10 120 Td <0001000200030014000A0015> Tj ( ) Tj 3 Tw <00200041> Tj ET\n"
        "BT /F5 9 Tf 10 100 Td (ABBA) Tj 4 Ts (AB) Tj -2 Ts (BA) Tj ET\n"
        "q 0.8 0 0 1.2 5 -10 cm BT /F2 10 Tf 0.866 0.5 -0.5 0.866 40 40 Tm (Rotated run) Tj "
        "/F1 7 Tf 14 TL T* (next line) Tj (quoted) ' 1 0.5 (double quoted) \" ET Q\n"
        "BT /F6 10 Tf 120 20 Td (AB C) Tj ET\n";
    ContentPage page(
        content, "/Font << /F1 10 0 R /F2 11 0 R /F3 12 0 R /F4 14 0 R /F5 16 0 R /F6 19 0 R >>");
    auto& f = page.fixture();
    f.Add(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    f.Add(11,
          "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>");
    f.Add(
        12,
        "<< /Type /Font /Subtype /TrueType /BaseFont /Sub /FirstChar 32 /LastChar 122 /Widths [" +
            [] {
                std::string widths;
                // Gives each code a width of its own: 32 gets 400 + 1184 % 300 = 684 and 33 gets
                // 421, so a lookup that is one code off changes the advance.
                for (int c = 32; c <= 122; ++c)
                    widths += std::to_string(400 + (c * 37) % 300) + " ";
                return widths;
            }() +
            "] /FontDescriptor 13 0 R >>");
    f.Add(13,
          "<< /Type /FontDescriptor /FontName /Sub /Flags 32 /FontBBox [0 -200 1000 800] "
          "/ItalicAngle 0 "
          "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>");
    f.Add(14,
          "<< /Type /Font /Subtype /Type0 /BaseFont /Sub /Encoding /Identity-H /DescendantFonts "
          "[15 0 R] >>");
    // The F4 string tries the edges of /W: CIDs 1 and 2 take 500 and 600 from the list, 20 and 10
    // are the two ends of the range at 700, and 3 and 21 lie outside both and fall back to the /DW
    // of 300.
    f.Add(
        15,
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Sub /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (Identity) /Supplement 0 >> /FontDescriptor 13 0 R /DW 300 /W [1 [500 600] 10 "
        "20 700] >>");
    // Type 3 widths go through the FontMatrix, here a hundredth and not a thousandth: at size 9
    // the glyph a advances 60 * 0.01 * 9 = 5.4 points and b 7.65. The d0 operators in the two
    // procedures repeat 60 and 85, so both sources of the width agree.
    f.Add(16,
          "<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 0 100 100] "
          "/FirstChar 65 /LastChar 66 /Widths [60 85] /Encoding << /Type /Encoding /Differences "
          "[65 /a /b] >> "
          "/CharProcs << /a 17 0 R /b 18 0 R >> /Resources << >> >>");
    f.AddStream(17, "", "60 0 d0 0 0 50 50 re f");
    f.AddStream(18, "", "85 0 d0 0 0 80 80 re f");
    f.Add(19, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier-Bold >>");
    ASSERT_TRUE(page.Open());
    ExpectSameGlyphs(RecordedGlyphs(page.Render()), MutoolGlyphs(page.path(), 200), "own fixture");
}

// Ghostscript writes the standard fonts as embedded compact subsets with their widths, and a
// font defined in PostScript as a Type 3 font.
TEST(PdfTextMutoolTrace, GhostscriptFontsAgree) {
    VAROLIS_REQUIRE_PROGRAMS("mutool", "gs");
    varolis::testing::ScratchDir scratch;
    // widthshow adds 2 points at each character 32 and ashow 1 point after each glyph, so the
    // origins depend on more than the font widths. In Boxes the glyph a advances 600 * 0.001 * 12
    // = 7.2 points and b 10.8.
    const std::string ps =
        "%!PS\n<< /PageSize [300 200] >> setpagedevice\n"
        "/Helvetica findfont 14 scalefont setfont 20 170 moveto (Directory of Firms, 1912) show\n"
        "/Times-Italic findfont 11 scalefont setfont 20 150 moveto 2 0 32 (Acme Widgets Ltd.) "
        "widthshow\n"
        "/Courier findfont 9 scalefont setfont 20 130 moveto 1 0 (kerned text) ashow\n"
        "/Boxes 8 dict def Boxes begin /FontType 3 def /FontMatrix [0.001 0 0 0.001 0 0] def\n"
        "/FontBBox [0 0 1000 1000] def /Encoding 256 array def 0 1 255 { Encoding exch /.notdef "
        "put } for\n"
        "Encoding 65 /a put Encoding 66 /b put\n"
        "/BuildChar { 1 index /Encoding get exch get dup /a eq { pop 600 0 0 0 600 600 "
        "setcachedevice 0 0 500 500 "
        "rectfill } { pop 900 0 0 0 900 900 setcachedevice 0 0 800 800 rectfill } ifelse } def "
        "end\n"
        "/Boxes Boxes definefont pop /Boxes findfont 12 scalefont setfont 20 100 moveto (ABBA AB) "
        "show\n"
        "gsave 150 40 translate 30 rotate /Helvetica-Bold findfont 10 scalefont setfont 0 0 moveto "
        "(Turned) show "
        "grestore\nshowpage\n";
    const std::string psPath = scratch.Write("fonts.ps", ps).string();
    const std::string pdfPath = (scratch / "fonts.pdf").string();
    varolis::testing::RunTool(
        "gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -dEmbedAllFonts=true -dPDFSETTINGS=/prepress "
        "-sOutputFile=" +
        varolis::testing::ShellQuote(pdfPath) + " " + varolis::testing::ShellQuote(psPath) +
        " 2>&1");
    // What RunTool returns is not looked at above, so a conversion that wrote no file stops the
    // test here.
    ASSERT_TRUE(std::filesystem::exists(pdfPath));
    PdfDocument document;
    ASSERT_TRUE(document.Init(pdfPath, false, 4));
    PdfPage* page = document.GetPage(0);
    ASSERT_NE(page, nullptr);
    varolis::testing::RecordingDevice device;
    device.AttachPage(page);
    device.SetDrawingOnly(true);
    device.Render(0);
    // The 200 repeats the height in /PageSize; the two must change together or the flip in
    // MutoolGlyphs is off.
    ExpectSameGlyphs(RecordedGlyphs(device.GetText()), MutoolGlyphs(pdfPath, 200),
                     "Ghostscript fixture");
    device.AttachPage(nullptr);
}

}  // namespace
