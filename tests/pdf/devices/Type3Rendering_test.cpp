// Pages in Type 3 fonts rendered by the raster device against pdftoppm's rendering of the
// same file at 150 dpi: shape glyphs (d1) in the text colour, glyphs in colours of their own
// (d0), font matrices that scale, skew and flip, a glyph drawn with an image mask, rotated
// text, a glyph showing text in another Type 3 font, thin slanted strokes in a font without
// boxes (against mutool), and a font written by Ghostscript from a PostScript program. Damaged and self-showing glyphs lose only themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "tests/pdf/devices/PeerRendering.h"
#include "tests/pdf/devices/PictureCompare.h"
#include "tests/pdf/devices/PixelDevice.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
namespace images = varolis::testing::images;
using namespace raster_testing::pictures;
using raster_testing::PixelDevice;
using varolis::testing::PdfFixture;
using varolis::testing::ScratchDir;

// A Type 3 font as object `number`, its glyph procedures from number + 1 on, in code order
// from FirstChar.
struct Type3Font {
    std::string matrix = "[0.01 0 0 0.01 0 0]";
    std::string box = "[0 0 100 100]";
    int firstChar = 65;
    std::vector<std::string> names;
    std::vector<std::string> widths;
    std::vector<std::string> procedures;
    std::string extra;

    void AddTo(PdfFixture& f, int number) const {
        std::string differences;
        std::string charProcs;
        for (std::size_t i = 0; i < names.size(); ++i) {
            differences += "/" + names[i] + " ";
            charProcs += "/" + names[i] + " " + std::to_string(number + 1 + int(i)) + " 0 R ";
            f.AddStream(number + 1 + int(i), "", procedures[i]);
        }
        std::string w;
        for (const std::string& width : widths) w += width + " ";
        f.Add(number, "<< /Type /Font /Subtype /Type3 /FontMatrix " + matrix + " /FontBBox " + box +
                          " /FirstChar " + std::to_string(firstChar) + " /LastChar " +
                          std::to_string(firstChar + int(names.size()) - 1) + " /Widths [" + w +
                          "] /Encoding << /Type /Encoding /Differences [" +
                          std::to_string(firstChar) + " " + differences + "] >> /CharProcs << " +
                          charProcs + ">> " + extra + ">>");
    }
};

// Shapes in a 100-unit em: the red of the first is ignored, as d1 glyphs take the text colour.
Type3Font Shapes() {
    return {"[0.01 0 0 0.01 0 0]",
            "[0 0 100 100]",
            65,
            {"box", "tri", "ring"},
            {"110", "100", "110"},
            {"110 0 0 0 100 100 d1 1 0 0 rg 10 10 80 80 re f",
             "100 0 0 0 100 100 d1 0 0 m 100 0 l 50 100 l h f",
             "110 0 0 0 100 100 d1 12 w 15 50 m 15 85 85 85 85 50 c 85 15 15 15 15 50 c S"},
            ""};
}

// d0 glyphs in a 1000-unit em: a two-coloured flag and a square in the text colour.
Type3Font Colored() {
    return {"[0.001 0 0 0.001 0 0]",
            "[0 0 1000 1000]",
            97,
            {"flag", "plain"},
            {"1000", "800"},
            {"1000 0 d0 1 0 0 rg 0 0 500 1000 re f 0 0 1 rg 500 0 500 1000 re f",
             "800 0 d0 100 100 600 600 re f"},
            ""};
}

// An upside-down glyph space (y grows downward from the top of the em) and a skewed one.
Type3Font Flipped() {
    Type3Font font{"[0.01 0 0 -0.01 0 0.8]",
                   "[0 0 100 80]",
                   65,
                   {"ell", "bar"},
                   {"100", "60"},
                   {"100 0 0 0 100 80 d1 0 0 20 80 re f 20 60 60 20 re f",
                    "60 0 0 0 40 80 d1 0 0 m 40 0 l 20 80 l f"},
                   ""};
    return font;
}

Type3Font Skewed() {
    return {"[0.01 0 0.004 0.01 0 0]",
            "[0 0 100 100]",
            65,
            {"box", "tri"},
            {"110", "100"},
            {"110 0 0 0 100 100 d1 10 10 80 80 re f",
             "100 0 0 0 100 100 d1 0 0 m 100 0 l 50 100 l h f"},
            ""};
}

// A glyph drawn as an 8 x 8 image mask.
Type3Font Checkers() {
    return {"[0.01 0 0 0.01 0 0]",
            "[0 0 100 100]",
            65,
            {"check"},
            {"110"},
            {"110 0 0 0 100 100 d1 q 100 0 0 100 0 0 cm BI /IM true /W 8 /H 8 /BPC 1 /F /AHx ID "
             "F0F0F0F00F0F0F0F> EI Q"},
            ""};
}

// A glyph that shows two glyphs of the shapes font, found in the font's own resources.
Type3Font Nested(int shapesNumber) {
    return {"[0.01 0 0 0.01 0 0]",
            "[0 0 220 100]",
            65,
            {"pair"},
            {"220"},
            {"220 0 0 0 220 100 d1 BT /S 100 Tf 0 0 Td (AB) Tj ET"},
            "/Resources << /Font << /S " + std::to_string(shapesNumber) + " 0 R >> >> "};
}

// A font whose box is empty or too small, and whose glyphs give none (d0), as many writers
// make them: the glyphs are drawn whole.
Type3Font Unboxed(const char* box) {
    return {"[0.001 0 0 0.001 0 0]",
            box,
            65,
            {"wide", "tall"},
            {"1000", "600"},
            {"1000 0 d0 0 0 900 500 re f", "600 0 d0 100 -200 m 500 -200 l 300 900 l f"},
            ""};
}

// Glyphs of slanted strokes with round caps and round dots, in a 25-unit em with no box
// (neither the font's nor d1's), as TeX's runtime fonts write them.
Type3Font Strokes() {
    return {"[0.04 0 0 0.04 0 0]",
            "[0 0 0 0]",
            65,
            {"peak", "slash", "zigzag"},
            {"16", "14", "16"},
            {"16 0 0 0 0 0 d1 q 1 J 1 j 1 w 2 -0.5 m 8 20.5 l 14 -0.5 l S 2 w 5 8 m 5 8 l S Q",
             "14 0 0 0 0 0 d1 q 1 J 1 j 1 w 2 20 m 12 0.3 l S 2 w 2 -1 m 2 -1 l S Q",
             "16 0 0 0 0 0 d1 q 1 J 1 j 1 w 2 0 m 3 18 l 8 4 l 14 21 l 13 0 l S Q"},
            ""};
}

struct Fixture {
    const char* name;
    std::vector<Type3Font> fonts;
    std::string content;
    // pdftoppm leaves out the translation of a font matrix; mutool applies it, as we do.
    // pdftoppm also moves glyph origins down to whole pixels, where mutool and we round them to
    // the nearest, which moves large glyphs' hard edges by a pixel.
    bool mutool = false;
    double farLimit = 0.01;
    double meanLimit = 3.0;
};

const std::vector<Fixture>& Fixtures() {
    static const std::vector<Fixture> fixtures = {
        {"shape glyphs",
         {Shapes()},
         "0 0 1 rg BT /F1 24 Tf 10 160 Td (ABCCBA) Tj 0 0.5 0 rg /F1 12 Tf 0 -30 Td (ABCABCABC) Tj "
         "ET",
         true},
        {"coloured glyphs",
         {Colored()},
         "0 0.6 0 rg BT /F1 30 Tf 10 150 Td (abab) Tj /F1 14 Tf 0 -40 Td (aabb) Tj ET"},
        {"flipped and skewed matrices",
         {Flipped(), Skewed()},
         "0.5 0 0.5 rg BT /F1 30 Tf 10 150 Td (ABBA) Tj /F2 30 Tf 0 -50 Td (ABAB) Tj ET",
         true},
        // The image mask's cells have hard edges, a pixel row of which the two place apart.
        {"image mask glyph",
         {Checkers()},
         "0 0 0.8 rg BT /F1 40 Tf 20 120 Td (AAA) Tj ET",
         false,
         0.02},
        {"rotated text",
         {Shapes()},
         "0.7 0 0 rg BT /F1 20 Tf 0.866 0.5 -0.5 0.866 60 40 Tm (ABCABC) Tj ET "
         "BT /F1 16 Tf 0 1 -1 0 180 20 Tm (ABC) Tj ET"},
        {"font boxes empty and too small",
         {Unboxed("[0 0 0 0]"), Unboxed("[0 0 500 300]")},
         "0.3 0.3 0.3 rg BT /F1 36 Tf 10 140 Td (ABBA) Tj /F2 36 Tf 0 -60 Td (ABBA) Tj ET"},
        // mutool does not find the inner font in the glyph's resources, so pdftoppm it is, with
        // room for its whole-pixel origins (rounded once for the glyph, once inside it).
        {"glyph showing a Type 3 font",
         {Shapes(), Nested(10)},
         "0 0 0.6 rg BT /F2 30 Tf 10 120 Td (AAA) Tj ET",
         false,
         0.015},
        // Thin strokes show a glyph origin placed a pixel off; the first line's glyph boxes
        // reach above the page. pdftoppm draws nothing of fonts without boxes.
        {"slanted strokes",
         {Strokes()},
         "0 g BT /F1 20 Tf 1 0 0 1 5.3 183 Tm (ABCABCABCAB) Tj 1 0 0 1 7.1 150.13 Tm "
         "(CBACBACBACB) Tj 1 0 0 1 4.77 120.29 Tm (BACBACBACBA) Tj 1 0 0 1 6.2 90.41 Tm "
         "(ACBACBACBAC) Tj /F1 14 Tf 1 0 0 1 3.9 60.07 Tm (ABCABCABCABCABC) Tj 1 0 0 1 5.55 "
         "30.6 Tm (CCBBAACCBBAACCB) Tj ET",
         true,
         0.002,
         4.5},
    };
    return fixtures;
}

std::string PageFile(const Fixture& fixture) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>");
    std::string fonts;
    for (std::size_t i = 0; i < fixture.fonts.size(); ++i) {
        const int number = 10 + 10 * int(i);
        fixture.fonts[i].AddTo(f, number);
        fonts += "/F" + std::to_string(i + 1) + " " + std::to_string(number) + " 0 R ";
    }
    f.Add(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << " + fonts +
                 ">> >> /Contents 4 0 R >>");
    f.AddStream(4, "", fixture.content);
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

// A raster device that keeps the warnings it is sent.
class WarnedPixelDevice : public PixelDevice {
public:
    using PixelDevice::PixelDevice;
    void LogMessage(const char* text) override {
        warnings.emplace_back(text);
        PixelDevice::LogMessage(text);
    }
    bool Warned(const std::string& part) const {
        return std::any_of(warnings.begin(), warnings.end(), [&](const std::string& warning) {
            return warning.find(part) != std::string::npos;
        });
    }
    std::vector<std::string> warnings;
};

class Type3Rendering : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override {
        VAROLIS_REQUIRE_PROGRAMS("pdftoppm");
    }
    ScratchDir scratch;
};

TEST_P(Type3Rendering, MatchesPdftoppm) {
    const Fixture& fixture = Fixtures()[GetParam()];
    const fs::path file = scratch.Write("page.pdf", PageFile(fixture));
    if (fixture.mutool) VAROLIS_REQUIRE_PROGRAMS("mutool");
    const Difference d =
        RenderAgainstPeer(scratch.path(), file, SafeName(fixture.name), fixture.mutool);
    EXPECT_LT(d.meanChannel, fixture.meanLimit);
    EXPECT_LT(d.farShare, fixture.farLimit);
}

INSTANTIATE_TEST_SUITE_P(Pages, Type3Rendering, ::testing::Range<std::size_t>(0, 8),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return SafeName(Fixtures()[info.param].name);
                         });

// Ghostscript keeps a font defined in PostScript as a Type 3 font with its glyph procedures.
TEST(Type3RenderingGhostscript, PostScriptFontMatchesPdftoppm) {
    VAROLIS_REQUIRE_PROGRAMS("pdftoppm", "gs");
    ScratchDir scratch;
    const fs::path source = scratch.Write(
        "page.ps",
        "%!PS\n<< /PageSize [200 200] >> setpagedevice\n"
        "/Marks 8 dict def Marks begin /FontType 3 def /FontMatrix [0.002 0 0 0.002 0 0] def\n"
        "/FontBBox [0 0 500 500] def /Encoding 256 array def 0 1 255 { Encoding exch /.notdef "
        "put } for\nEncoding 65 /a put Encoding 66 /b put\n"
        "/BuildChar { 1 index /Encoding get exch get /a eq { 500 0 0 0 450 450 setcachedevice "
        "0 0 moveto 450 0 lineto 225 450 lineto closepath fill } { 400 0 0 0 350 350 "
        "setcachedevice 40 setlinewidth 50 50 250 250 rectstroke } ifelse } def end\n"
        "/Marks Marks definefont pop /Marks findfont 30 scalefont setfont 10 150 moveto (ABBA) "
        "show\n0 0 0.7 setrgbcolor gsave 100 50 translate 30 rotate /Marks findfont 20 "
        "scalefont setfont 0 0 moveto (ABAB) show grestore\nshowpage\n");
    const fs::path file = scratch / "page.pdf";
    ASSERT_EQ(
        varolis::testing::RunProgram({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER",
                                      "-sDEVICE=pdfwrite", "-o", file.string(), source.string()}),
        0);
    const Difference d = RenderAgainstPeer(scratch.path(), file, "ghostscript_type3");
    EXPECT_LT(d.meanChannel, 3.0);
    EXPECT_LT(d.farShare, 0.01);
}

// Renders a page of one Type 3 font at 72 dpi and answers the device with its warnings.
void RenderAt72(const fs::path& file, WarnedPixelDevice& device) {
    PdfDocument document;
    ASSERT_TRUE(document.Init(file.string(), false, 3));
    device.SetWarnings(1);
    device.AttachPage(document.GetPage(0));
    device.Render(0);
    device.AttachPage(nullptr);
}

bool Inked(const WarnedPixelDevice& device, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (device.At(x, y).red < 128) return true;
        }
    }
    return false;
}

// A glyph procedure that is no stream, one whose data cannot be decoded and one that shows
// itself are each reported and left out; the glyphs around them are drawn.
TEST(Type3Glyphs, DamagedOrSelfShowingGlyphsLoseOnlyThemselves) {
    ScratchDir scratch;
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 100] >>");
    f.Add(3,
          "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 10 0 R >> >> "
          "/Contents 4 0 R >>");
    // Codes 65 to 68 sit 30 units apart from x = 10: good, not a stream, undecodable, self.
    f.AddStream(4, "", "0 g BT /F1 30 Tf 10 40 Td (ABCDA) Tj ET");
    f.Add(10,
          "<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox "
          "[0 0 100 100] /FirstChar 65 /LastChar 68 /Widths [100 100 100 100] /Encoding "
          "<< /Differences [65 /good /plain /packed /self] >> /CharProcs << /good 11 0 R "
          "/plain 12 0 R /packed 13 0 R /self 14 0 R >> /Resources << /Font << /Me 10 0 R "
          ">> >> >>");
    f.AddStream(11, "", "100 0 0 0 100 100 d1 0 0 100 100 re f");
    f.Add(12, "42");
    f.AddStream(13, "/Filter /FlateDecode", "not deflated at all");
    f.AddStream(14, "", "100 0 0 0 100 100 d1 0 0 50 50 re f BT /Me 100 Tf (D) Tj ET");
    f.SetTrailer("/Root 1 0 R");
    const fs::path file = scratch.Write("damaged.pdf", f.Build());
    WarnedPixelDevice device(200, 100);
    RenderAt72(file, device);
    EXPECT_TRUE(device.Warned("PdfFont::GetCharType3()")) << "no warning for the damaged glyphs";
    EXPECT_TRUE(device.Warned("nested too deeply"));
    // The first and the last A, 30 points each, are drawn; B and C are not.
    EXPECT_TRUE(Inked(device, 12, 32, 38, 58));
    EXPECT_TRUE(Inked(device, 132, 32, 158, 58));
    EXPECT_FALSE(Inked(device, 42, 32, 68, 58));
    EXPECT_FALSE(Inked(device, 72, 32, 98, 58));
    // The self-showing glyph draws its own square at least.
    EXPECT_TRUE(Inked(device, 102, 47, 112, 58));
}

}  // namespace
