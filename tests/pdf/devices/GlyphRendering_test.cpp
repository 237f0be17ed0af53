// Text pages in every kind of font rendered by the raster device against pdftoppm's rendering
// of the same file at 150 dpi: embedded Type 1 (URW), TrueType (Liberation) and compact fonts
// (written by ghostscript), Identity-H composite fonts with their TrueType programs, standard
// fonts drawn with substitutes, the eight text rendering modes and text clips.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "tests/pdf/devices/FontFixtures.h"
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
namespace fonts = raster_testing::fonts;
using varolis::testing::PdfFixture;
using varolis::testing::ScratchDir;

// AddNarrow also takes its widths from this file, so it serves a fixture that embeds no program at
// all.
const fs::path kType1Font = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
const fs::path kTrueTypeFont = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
const fs::path kCompositeFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Adds a font as objects from `number` on and answers its font dictionary's number.
using FontMaker = std::function<void(PdfFixture&, int number)>;

// Uses three object numbers in a row: the font at number, its descriptor at number + 1 and the
// program at number + 2. The widths come from the same file as the program, so the advances in the
// dictionary agree with the glyphs that are drawn.
void AddType1(PdfFixture& f, int number) {
    const fonts::EmbeddedType1 font = fonts::SplitType1(fonts::ReadFile(kType1Font));
    const fonts::FontMetrics metrics(kType1Font);
    f.Add(number,
          "<< /Type /Font /Subtype /Type1 /BaseFont /NimbusSans-Regular /FirstChar 32 "
          "/LastChar 126 /Widths " +
              metrics.Widths() + " /FontDescriptor " + std::to_string(number + 1) + " 0 R >>");
    f.Add(number + 1,
          "<< /Type /FontDescriptor /FontName /NimbusSans-Regular /Flags 32 "
          "/FontBBox [-210 -300 1100 1000] /ItalicAngle 0 /Ascent 950 /Descent -300 "
          "/CapHeight 729 /StemV 80 /FontFile " +
              std::to_string(number + 2) + " 0 R >>");
    // The three lengths must describe font.data as it is stored: a reader uses them to find where
    // the clear text ends and the encrypted part begins, and where the trailer starts.
    f.AddStream(number + 2,
                "/Length1 " + std::to_string(font.clear) + " /Length2 " +
                    std::to_string(font.binary) + " /Length3 " + std::to_string(font.trailer),
                font.data);
}

// A TrueType font whose encoding is /WinAnsiEncoding or its own /Differences.
void AddTrueTypeEncoded(PdfFixture& f, int number, const std::string& encoding) {
    // The encoding is pasted into the dictionary as it stands, so it has to be complete PDF
    // syntax: a name with its slash or a whole inline dictionary. Objects number to number + 2 are
    // used, as in AddType1.
    const std::string program = fonts::ReadFile(kTrueTypeFont);
    const fonts::FontMetrics metrics(kTrueTypeFont);
    f.Add(number,
          "<< /Type /Font /Subtype /TrueType /BaseFont /LiberationSerif /FirstChar 32 "
          "/LastChar 126 /Widths " +
              metrics.Widths() + " /Encoding " + encoding + " /FontDescriptor " +
              std::to_string(number + 1) + " 0 R >>");
    f.Add(number + 1,
          "<< /Type /FontDescriptor /FontName /LiberationSerif /Flags 34 "
          "/FontBBox [-570 -300 2000 900] /ItalicAngle 0 /Ascent 890 /Descent -220 "
          "/CapHeight 650 /StemV 80 /FontFile2 " +
              std::to_string(number + 2) + " 0 R >>");
    f.AddStream(number + 2, "/Length1 " + std::to_string(program.size()), program);
}

void AddTrueType(PdfFixture& f, int number) { AddTrueTypeEncoded(f, number, "/WinAnsiEncoding"); }

// Every code named by its Unicode value (uni0041 for A), names the program's own table lacks.
void AddTrueTypeUniNames(PdfFixture& f, int number) {
    // One starting code is enough, because the names that follow take the codes 32, 33, 34 and so
    // on. The loop therefore must not skip a code, or the later names would move to the wrong
    // characters.
    std::string differences = "<< /Differences [32";
    for (unsigned code = 32; code <= 126; ++code) {
        char name[16];
        // Code 65 gives " /uni0041". That is nine characters and the terminator, so 16 bytes
        // suffice.
        std::snprintf(name, sizeof name, " /uni%04X", code);
        differences += name;
    }
    AddTrueTypeEncoded(f, number, differences + "] >>");
}

// How a composite font's codes reach the glyphs of its TrueType program: CIDs that are glyph
// ids (/CIDToGIDMap /Identity) with or without a /ToUnicode map, or CIDs that are the
// characters' own codes and a /CIDToGIDMap stream that gives their glyph ids.
enum class CidMap { kIdentity, kIdentityWithoutUnicode, kStream };

// The CID of a character in a composite fixture font.
unsigned CidOf(const fonts::FontMetrics& metrics, unsigned char c, CidMap map) {
    // For A the stream kind gives 65, its character code, and the other two kinds give the glyph
    // id of A in the program. AddIdentityH and Cids both go through here, so the numbers in the
    // font's tables and those in the page's text stay the same.
    return map == CidMap::kStream ? c : metrics.GlyphId(c);
}

// Takes the six object numbers from number to number + 5: composite font, descendant font,
// descriptor, program, /ToUnicode map and glyph id stream. The last two are written for all three
// kinds, and the dictionaries decide whether they are referred to.
void AddIdentityH(PdfFixture& f, int number, CidMap cidMap) {
    const std::string program = fonts::ReadFile(kCompositeFont);
    const fonts::FontMetrics metrics(kCompositeFont);
    std::string widths = "[";
    std::string map;
    // Two bytes for each CID from 0 to 126, which makes 254 bytes. Entries that the loop leaves
    // alone stay zero and so select glyph 0, the missing glyph.
    std::string gids(2 * 127, '\0');
    int entries = 0;
    for (unsigned code = 32; code <= 126; ++code) {
        const unsigned gid = metrics.GlyphId(code);
        // A character that the program has no glyph for gets no width and no Unicode entry. Its
        // width then falls back to the /DW value of 500.
        if (gid == 0) continue;
        const unsigned cid = CidOf(metrics, static_cast<unsigned char>(code), cidMap);
        // The map wants the high byte first: glyph id 300 is stored as 01 2C at offset 2 * code.
        // Indexing by the character code is right because the stream is used with CIDs that are
        // those codes.
        gids[2 * code] = static_cast<char>(gid >> 8);
        gids[2 * code + 1] = static_cast<char>(gid & 0xFF);
        char line[64];
        std::snprintf(line, sizeof line, "<%04X> <%04X>\n", cid, code);
        map += line;
        // The count goes before beginbfchar and has to equal the number of lines in map. The range
        // 32 to 126 gives 95 at most, which stays within the 100 entries that one such block may
        // hold.
        ++entries;
        // This is the /W form of a starting CID with a list of widths. An entry such as "65 [600]"
        // sets the width of CID 65 alone, so the CIDs need not be consecutive or in ascending
        // order.
        widths += std::to_string(cid) + " [" + std::to_string(metrics.Width(code)) + "] ";
    }
    widths += "]";
    // Without the map a reader has no statement of which characters the codes mean and must draw
    // from the glyph ids alone.
    const bool toUnicode = cidMap != CidMap::kIdentityWithoutUnicode;
    f.Add(number,
          "<< /Type /Font /Subtype /Type0 /BaseFont /LiberationSans /Encoding "
          "/Identity-H /DescendantFonts [" +
              std::to_string(number + 1) + " 0 R]" +
              (toUnicode ? " /ToUnicode " + std::to_string(number + 4) + " 0 R" : "") + " >>");
    // Names the object that is added last, at number + 5. The two must change together.
    const std::string gidMap =
        cidMap == CidMap::kStream ? std::to_string(number + 5) + " 0 R" : "/Identity";
    f.Add(number + 1,
          "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /LiberationSans "
          "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
          "/CIDToGIDMap " +
              gidMap + " /DW 500 /W " + widths + " /FontDescriptor " + std::to_string(number + 2) +
              " 0 R >>");
    f.Add(number + 2,
          "<< /Type /FontDescriptor /FontName /LiberationSans /Flags 32 "
          "/FontBBox [-550 -300 2000 1000] /ItalicAngle 0 /Ascent 905 /Descent -212 "
          "/CapHeight 700 /StemV 80 /FontFile2 " +
              std::to_string(number + 3) + " 0 R >>");
    f.AddStream(number + 3, "/Length1 " + std::to_string(program.size()), program);
    // The code space runs from <0000> to <FFFF>, so codes are two bytes long, matching the four
    // hexadecimal digits that Cids writes for a character.
    f.AddStream(number + 4, "",
                "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName "
                "/Adobe-Identity-UCS def /CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) "
                "/Supplement 0 >> def 1 begincodespacerange <0000> <FFFF> endcodespacerange " +
                    std::to_string(entries) + " beginbfchar\n" + map +
                    "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end");
    f.AddStream(number + 5, "", gids);
}

// Binds the kind of map, so that a composite font fits the FontMaker signature, which passes
// nothing but the fixture and the object number.
FontMaker CompositeFont(CidMap map) {
    return [map](PdfFixture& f, int number) { AddIdentityH(f, number, map); };
}

// Adds two fonts side by side instead of a font and its descriptor, so a page may name number + 1
// as a font of its own. The dictionaries carry neither widths nor a descriptor, since both names
// belong to the standard 14 fonts.
void AddStandard(PdfFixture& f, int number) {
    f.Add(number, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    f.Add(number + 1, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
}

// A narrow sans font without a program whose widths are Helvetica's at 82 %, as the narrow
// faces have them: its substitute glyphs are fitted to those widths.
void AddNarrow(PdfFixture& f, int number) {
    // The Type 1 sans face stands for Helvetica here, having the same advance widths. A width of
    // 500 becomes 500 * 82 / 100 = 410.
    const fonts::FontMetrics metrics(kType1Font);
    std::string widths = "[";
    for (unsigned code = 32; code <= 126; ++code)
        widths += std::to_string(metrics.Width(code) * 82 / 100) + " ";
    f.Add(number,
          "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Narrow /FirstChar 32 /LastChar 126 "
          "/Widths " +
              widths + "] /FontDescriptor " + std::to_string(number + 1) + " 0 R >>");
    // The descriptor has no /FontFile entry of any kind, which is what forces a substitute face.
    f.Add(number + 1,
          "<< /Type /FontDescriptor /FontName /Helvetica-Narrow /Flags 32 "
          "/FontBBox [-139 -225 822 931] /ItalicAngle 0 /Ascent 718 /Descent -207 "
          "/CapHeight 718 /StemV 88 >>");
}

// The hexadecimal CIDs of a text in a composite fixture font.
std::string Cids(const std::string& text, CidMap map) {
    // The map must be the one the page's font was built with, or the codes pick other glyphs. With
    // kStream the text "AB" becomes <00410042>. A character without a glyph is written as 0000 in
    // the glyph id kinds.
    const fonts::FontMetrics metrics(kCompositeFont);
    std::string hex = "<";
    for (unsigned char c : text) {
        char id[8];
        std::snprintf(id, sizeof id, "%04X", CidOf(metrics, c, map));
        hex += id;
    }
    return hex + ">";
}

std::string CompositeLines(CidMap map) {
    return "BT /F1 24 Tf 10 150 Td " + Cids("Composite font", map) + " Tj /F1 12 Tf 0 -40 Td " +
           Cids("drawn with its own program 0123", map) + " Tj ET";
}

// One page to compare. The members are filled by position in Fixtures(), so their order matters: a
// page that sets its own meanLimit has to spell out farLimit before it, even at the default value.
struct Fixture {
    const char* name;
    FontMaker fonts;
    // /Font resources of the page: /F1 is the font at 10, /F2 the one at 11.
    const char* resources;
    // The page's content stream, written into the file unchanged. It may use just the font names
    // that resources defines.
    std::string content;
    // Both limits are exclusive upper bounds on the measured difference from pdftoppm's picture.
    // Pages whose glyphs are known to differ a little raise them with a reason beside the value.
    double farLimit = 0.01;
    double meanLimit = 3.0;
};

// Needs /F1 alone, so the simple fonts can share it. The matrix 0.866 0.5 -0.5 0.866 turns the
// text by 30 degrees. In the last line the -400 moves the next string right by 400 / 1000 * 20 = 8
// points, on top of the character and word spacing.
const char kLines[] =
    "BT /F1 30 Tf 10 160 Td (Hamburgefonts) Tj /F1 12 Tf 0 -30 Td (The quick brown fox jumps "
    "over 0123456789.) Tj /F1 8 Tf 0 -16 Td (Small print: [a-z] {A-Z} $%&@!?) Tj ET "
    "BT 0.8 0 0 rg /F1 24 Tf 0.866 0.5 -0.5 0.866 40 20 Tm (Turned text) Tj ET "
    "BT 0 0 0.6 rg /F1 20 Tf 2 Tc 20 Tw 10 70 Td [(Spaced) -400 (out) ( and kerned)] TJ ET";

// Built at the first call and kept, so the references the tests take stay valid. The test
// parameter is a position in this list.
const std::vector<Fixture>& Fixtures() {
    static const std::vector<Fixture> fixtures = {
        {"Type 1", AddType1, "/F1 10 0 R", kLines},
        {"TrueType", AddTrueType, "/F1 10 0 R", kLines},
        {"TrueType with uni glyph names", AddTrueTypeUniNames, "/F1 10 0 R", kLines},
        {"Identity-H composite", CompositeFont(CidMap::kIdentity), "/F1 10 0 R",
         CompositeLines(CidMap::kIdentity)},
        {"Identity-H composite without ToUnicode", CompositeFont(CidMap::kIdentityWithoutUnicode),
         "/F1 10 0 R", CompositeLines(CidMap::kIdentityWithoutUnicode)},
        {"composite with a CIDToGIDMap stream", CompositeFont(CidMap::kStream), "/F1 10 0 R",
         CompositeLines(CidMap::kStream)},
        {"standard fonts", AddStandard, "/F1 10 0 R /F2 11 0 R",
         "BT /F1 24 Tf 10 150 Td (Helvetica text) Tj /F2 24 Tf 0 -50 Td (Times text) Tj "
         "/F1 11 Tf 0 -40 Td (Standard fonts without programs.) Tj ET"},
        {"narrow font without a program", AddNarrow, "/F1 10 0 R",
         "BT /F1 28 Tf 10 150 Td (Narrow Hamburgefonts) Tj /F1 14 Tf 0 -40 Td (Listings from A to "
         "Z, "
         "0123456789) Tj /F1 9 Tf 0 -30 Td (Small print of a condensed face: [a-z] {A-Z}) Tj ET",
         // pdftoppm finds the URW narrow face; ours is the sans substitute fitted to the widths,
         // whose letter shapes differ a little (unfitted, the mean is over 10).
         0.01, 4.0},
        {"render modes", AddTrueType, "/F1 10 0 R",
         "0.8 0 0 rg 0 0 1 RG 1.5 w BT /F1 36 Tf 10 160 Td 0 Tr (Fill) Tj 90 0 Td 1 Tr (Stroke) "
         "Tj ET BT /F1 36 Tf 10 120 Td 2 Tr (Both) Tj 100 0 Td 3 Tr (Gone) Tj ET "
         "q BT /F1 36 Tf 10 80 Td 4 Tr (Fc) Tj ET 0 0.6 0 rg 0 60 200 60 re f Q "
         "q BT /F1 36 Tf 60 80 Td 5 Tr (Sc) Tj ET 0 0.6 0 rg 50 60 50 60 re f Q "
         "q BT /F1 36 Tf 110 80 Td 6 Tr (Bc) Tj ET 0 0.6 0 rg 100 60 50 60 re f Q "
         "q BT /F1 60 Tf 10 10 Td 7 Tr (Clip) Tj ET 1 0.5 0 rg 0 0 200 40 re f 0 0 1 rg "
         "0 40 200 30 re f Q",
         // Text clips place their glyphs at whole pixels, while pdftoppm clips with the exact
         // outlines: the edges of the 60-point clip glyphs count here.
         0.02},
        {"text clip", AddType1, "/F1 10 0 R",
         "q BT /F1 90 Tf 5 60 Td 7 Tr (Wo) Tj ET 1 0 0 rg 0 0 100 200 re f 0 0 1 rg 100 0 100 200 "
         "re "
         "f 0 0.5 0 RG 6 w 0 60 m 200 160 l S Q 0 g BT /F1 12 Tf 10 20 Td (after the clip) Tj ET"},
    };
    return fixtures;
}

// The parameter is an index rather than the Fixture itself, which keeps the pages' long content
// out of the printed parameter values.
class GlyphRendering : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override {
        VAROLIS_REQUIRE_PROGRAMS("pdftoppm");
        // All three fonts are asked for whatever the page, so one absent file skips the whole
        // suite instead of failing part of it.
        for (const fs::path& font : {kType1Font, kTrueTypeFont, kCompositeFont}) {
            if (!fs::exists(font)) GTEST_SKIP() << font << " is not installed";
        }
    }
    ScratchDir scratch;
};

// Objects 1 to 4 are the document's own and the fonts start at 10. The composite fonts reach up to
// 15, so anything added to the page must stay clear of 10 to 15.
std::string PageFile(const Fixture& fixture) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>");
    f.Add(3, std::string("<< /Type /Page /Parent 2 0 R /Resources << /Font << ") +
                 fixture.resources + " >> >> /Contents 4 0 R >>");
    f.AddStream(4, "", fixture.content);
    // The number 10 is tied to the resources strings, which refer to objects 10 and 11 directly.
    fixture.fonts(f, 10);
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

TEST_P(GlyphRendering, MatchesPdftoppm) {
    const Fixture& fixture = Fixtures()[GetParam()];
    const fs::path file = scratch.Write("page.pdf", PageFile(fixture));
    const raster_testing::pictures::Difference d =
        RenderAgainstPeer(scratch.path(), file, SafeName(fixture.name));
    EXPECT_LT(d.meanChannel, fixture.meanLimit);
    EXPECT_LT(d.farShare, fixture.farLimit);
}

// The range excludes its end, so with n pages the indices run from 0 to n - 1, and a page added to
// the list becomes a test by itself.
INSTANTIATE_TEST_SUITE_P(Pages, GlyphRendering, ::testing::Range<std::size_t>(0, Fixtures().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             // The pages' names contain spaces and hyphens, which googletest does
                             // not accept in a test name. Names must still differ after the
                             // conversion, because duplicates are refused.
                             return SafeName(Fixtures()[info.param].name);
                         });

// Ghostscript writes the URW fonts of a PostScript page as compact font programs.
TEST(GlyphRenderingCompact, GhostscriptPageMatchesPdftoppm) {
    VAROLIS_REQUIRE_PROGRAMS("pdftoppm", "gs");
    ScratchDir scratch;
    const fs::path source = scratch.Write(
        "page.ps",
        "%!PS\n<< /PageSize [200 200] >> setpagedevice\n"
        "/NimbusRoman-Regular findfont 28 scalefont setfont 10 150 moveto (Compact) show\n"
        "/NimbusSans-Bold findfont 12 scalefont setfont 10 120 moveto (Type 2 charstrings, "
        "converted.) show\n"
        "gsave 100 60 translate 30 rotate /NimbusMonoPS-Regular findfont 16 scalefont setfont "
        "0 0 moveto (Turned) show grestore\nshowpage\n");
    const fs::path file = scratch / "page.pdf";
    // The file must exist and be complete before it is read or compared, so a failed ghostscript
    // run ends the test here.
    ASSERT_EQ(
        varolis::testing::RunProgram({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER",
                                      "-sDEVICE=pdfwrite", "-o", file.string(), source.string()}),
        0);
    const std::string pdf = fonts::ReadFile(file);
    // Makes sure that the page tests what it is meant to: with another kind of font program the
    // comparison could pass without touching the compact fonts. The key is searched in the raw
    // bytes, so it has to stand outside compressed streams.
    ASSERT_NE(pdf.find("/FontFile3"), std::string::npos) << "ghostscript wrote no compact font";
    const raster_testing::pictures::Difference d =
        RenderAgainstPeer(scratch.path(), file, "compact");
    EXPECT_LT(d.meanChannel, 3.0);
    EXPECT_LT(d.farShare, 0.01);
}

}  // namespace
