// Text pages whose codes reach their glyphs in the less common ways, rendered by the raster
// device against both peers at 150 dpi: a TrueType program whose glyph names disagree with
// its Unicode map, a symbol TrueType program whose map sends codes to glyph 0, a composite
// font over a compact program keyed by name (its CIDs glyph indexes, as they are or through
// a glyph map), a symbolic compact font that names no encoding and so uses the program's own,
// whether or not its descriptor lists a /CharSet, and one whose /Differences change some codes
// of the program's own encoding.
//
// Every glyph of the made fonts is a row of up to four bars, the bits of a number, so that a
// glyph chosen wrongly or left out differs from the right one by whole bars. At 48 points and
// 150 dpi every bar edge and glyph origin falls on a whole pixel, where renderers that snap
// glyphs to the pixel grid and those that do not draw the same picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/pdf/devices/CffBuilder.h"
#include "tests/pdf/devices/PeerRendering.h"
#include "tests/pdf/devices/PictureCompare.h"
#include "tests/pdf/devices/TrueTypeBuilder.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"

namespace glyph_choice_rendering {
namespace {

namespace fs = std::filesystem;
using namespace raster_testing::pictures;
using cff_testing::Bytes;
using cff_testing::CffBuilder;
using cff_testing::CffSpec;
using cff_testing::Op;
using truetype_testing::TrueTypeBuilder;
using truetype_testing::TrueTypeSpec;
using varolis::testing::PdfFixture;
using varolis::testing::ScratchDir;

constexpr int kAdvance = 900;
constexpr int kBarWidth = 150;
constexpr int kBarHeight = 700;

int BarLeft(int bar) { return 50 + bar * 200; }

truetype_testing::Glyph TrueTypeBars(unsigned bits) {
    truetype_testing::Glyph glyph{kAdvance, {}};
    for (int bar = 0; bar < 4; ++bar) {
        if (!(bits >> bar & 1)) continue;
        const int x = BarLeft(bar);
        glyph.contours.push_back(
            {{x, 0}, {x, kBarHeight}, {x + kBarWidth, kBarHeight}, {x + kBarWidth, 0}});
    }
    return glyph;
}

// A Type 2 charstring of the same bars: the width, then one closed rectangle per bar.
Bytes CompactBars(unsigned bits) {
    Bytes charString;
    int x = 0;
    int y = 0;
    bool first = true;
    for (int bar = 0; bar < 4; ++bar) {
        if (!(bits >> bar & 1)) continue;
        const Bytes move =
            first ? Op({kAdvance, BarLeft(bar) - x, -y}, 21) : Op({BarLeft(bar) - x, -y}, 21);
        const Bytes lines = Op({kBarWidth, 0, 0, kBarHeight, -kBarWidth, 0}, 5);
        charString.insert(charString.end(), move.begin(), move.end());
        charString.insert(charString.end(), lines.begin(), lines.end());
        first = false;
        x = BarLeft(bar);
        y = kBarHeight;
    }
    const Bytes end = first ? Op({kAdvance}, 14) : Op({}, 14);
    charString.insert(charString.end(), end.begin(), end.end());
    return charString;
}

std::string Text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

std::string Widths() {
    std::string widths = "[";
    for (int code = 0; code < 256; ++code) widths += std::to_string(kAdvance) + " ";
    return widths + "]";
}

std::string Descriptor(int flags, const std::string& programKey) {
    return "<< /Type /FontDescriptor /FontName /Bars /Flags " + std::to_string(flags) +
           " /FontBBox [0 0 900 700] /ItalicAngle 0 /Ascent 700 /Descent 0 /CapHeight 700 "
           "/StemV 80 " +
           programKey + " 12 0 R >>";
}

// A simple font with the program `program` under `programKey` (object 12); `encoding` is the
// font dictionary's /Encoding entry, or empty for none.
void SimpleFont(PdfFixture& f, const std::string& subtype, const std::string& encoding, int flags,
                const std::string& programKey) {
    f.Add(10, "<< /Type /Font /Subtype " + subtype + " /BaseFont /Bars " + encoding +
                  " /FirstChar 0 /LastChar 255 /Widths " + Widths() + " /FontDescriptor 11 0 R >>");
    f.Add(11, Descriptor(flags, programKey));
}

// Glyphs 1 to 4 carry the names of the glyphs after them; the Unicode map is right.
void ShiftedGlyphNames(PdfFixture& f) {
    TrueTypeSpec spec;
    spec.glyphs = {TrueTypeBars(0), TrueTypeBars(0b0001), TrueTypeBars(0b0110),
                   TrueTypeBars(0b1001), TrueTypeBars(0b1110)};
    spec.maps = {{3, 1, {{0x00F6, 1}, {0x201E, 2}, {0x00FC, 3}, {0x00E4, 4}}}};
    spec.names = {".notdef", "quotedblbase", "udieresis", "adieresis", "odieresis"};
    const std::string program = TrueTypeBuilder::Build(spec);
    SimpleFont(f, "/TrueType", "/Encoding /WinAnsiEncoding", 32, "/FontFile2");
    f.AddStream(12, "/Length1 " + std::to_string(program.size()), program);
}

// The symbol map sends the space to glyph 0, which is drawn; 'C' is in no map and draws
// glyph 0 too.
void SymbolMapToGlyphZero(PdfFixture& f) {
    TrueTypeSpec spec;
    spec.glyphs = {TrueTypeBars(0b0101), TrueTypeBars(0b0001), TrueTypeBars(0b1110)};
    spec.maps = {{3, 0, {{0xF020, 0}, {0xF041, 1}, {0xF042, 2}}}};
    const std::string program = TrueTypeBuilder::Build(spec);
    SimpleFont(f, "/TrueType", "", 4, "/FontFile2");
    f.AddStream(12, "/Length1 " + std::to_string(program.size()), program);
}

// Glyphs t, e and s of a program keyed by name, reached by their glyph indexes as CIDs
// (`map` is the /CIDToGIDMap entry).
void CompositeOverNamedProgram(PdfFixture& f, const std::string& map) {
    CffSpec spec;
    spec.charset = {85, 70, 84};  // standard strings "t", "e", "s"
    spec.charStrings = {CompactBars(0), CompactBars(0b0011), CompactBars(0b0100),
                        CompactBars(0b1101)};
    f.Add(10,
          "<< /Type /Font /Subtype /Type0 /BaseFont /Bars /Encoding /Identity-H "
          "/DescendantFonts [13 0 R] >>");
    f.Add(13,
          "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Bars /CIDSystemInfo << /Registry "
          "(Adobe) /Ordering (Identity) /Supplement 0 >> /CIDToGIDMap " +
              map + " /DW 900 /FontDescriptor 11 0 R >>");
    f.Add(11, Descriptor(4, "/FontFile3"));
    f.AddStream(12, "/Subtype /CIDFontType0C", Text(CffBuilder::Build(spec)));
}

void CompositeOverNamedProgramByIdentity(PdfFixture& f) {
    CompositeOverNamedProgram(f, "/Identity");
}

// CIDs 't', 'e' and 's' mapped to glyphs 1 to 3 by a /CIDToGIDMap stream.
void CompositeOverNamedProgramByMap(PdfFixture& f) {
    std::string map(2 * 128, '\0');
    map[2 * 't' + 1] = 1;
    map[2 * 'e' + 1] = 2;
    map[2 * 's' + 1] = 3;
    f.AddStream(14, "", map);
    CompositeOverNamedProgram(f, "14 0 R");
}

// Glyphs named g1 to g3 at 'A' to 'C' of the program's own encoding (format 0), g3 at 'D'
// as well through a supplement; `descriptorEntries` go into the font descriptor.
void SymbolicCompactWithoutEncoding(PdfFixture& f, const std::string& descriptorEntries) {
    CffSpec spec;
    spec.strings = {"g1", "g2", "g3"};
    spec.charset = {391, 392, 393};
    spec.charStrings = {CompactBars(0), CompactBars(0b0011), CompactBars(0b1100),
                        CompactBars(0b1001)};
    spec.encoding = {0x80, 3, 'A', 'B', 'C', 1, 'D', 0x01, 0x89};
    SimpleFont(f, "/Type1", "", 4, descriptorEntries + " /FontFile3");
    f.AddStream(12, "/Subtype /Type1C", Text(CffBuilder::Build(spec)));
}

void SymbolicCompactWithoutEncodingOrCharSet(PdfFixture& f) {
    SymbolicCompactWithoutEncoding(f, "");
}

// A /CharSet lists the glyphs, which gives them no codes.
void SymbolicCompactWithCharSet(PdfFixture& f) {
    SymbolicCompactWithoutEncoding(f, "/CharSet (/g1/g2/g3)");
}

// Glyphs g1 to g4 at 'A' to 'D' of the program's own encoding; the font's /Encoding holds only
// /Differences, which give 'B' the glyph of 'A' and 'D' that of 'C': the other codes keep the
// program's glyphs.
void SymbolicCompactWithDifferences(PdfFixture& f) {
    CffSpec spec;
    spec.strings = {"g1", "g2", "g3", "g4"};
    spec.charset = {391, 392, 393, 394};
    spec.charStrings = {CompactBars(0), CompactBars(0b0011), CompactBars(0b1100),
                        CompactBars(0b1001), CompactBars(0b0110)};
    spec.encoding = {0, 4, 'A', 'B', 'C', 'D'};
    SimpleFont(f, "/Type1", "/Encoding << /Differences [66 /g1 68 /g3] >>", 4, "/FontFile3");
    f.AddStream(12, "/Subtype /Type1C", Text(CffBuilder::Build(spec)));
}

struct Fixture {
    const char* name;
    std::function<void(PdfFixture&)> font;
    std::string text;
    // pdftoppm takes the CIDs of a bare compact program as glyph indexes even where a glyph
    // map is given: such a page is held to mutool alone.
    bool pdftoppm = true;
};

const std::vector<Fixture>& Fixtures() {
    static const std::vector<Fixture> fixtures = {
        {"TrueType glyph names shifted against its Unicode map", ShiftedGlyphNames,
         "(\xF6\x84\xFC\xE4\xE4\xFC)"},
        {"symbol TrueType map sending codes to glyph 0", SymbolMapToGlyphZero, "(A B AC)"},
        {"composite font over a program keyed by name", CompositeOverNamedProgramByIdentity,
         "<0001000200030001>"},
        {"composite font over a program keyed by name with a glyph map",
         CompositeOverNamedProgramByMap, "<0074006500730074>", false},
        {"symbolic compact font without an encoding", SymbolicCompactWithoutEncodingOrCharSet,
         "(ABCDCBA)"},
        {"symbolic compact font without an encoding but with a CharSet", SymbolicCompactWithCharSet,
         "(ABCDCBA)"},
        {"symbolic compact font whose encoding holds only differences",
         SymbolicCompactWithDifferences, "(ABCDDCBA)"},
    };
    return fixtures;
}

std::string PageFile(const Fixture& fixture) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 360 120] >>");
    f.Add(3,
          "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 10 0 R >> >> "
          "/Contents 4 0 R >>");
    f.AddStream(4, "", "BT /F1 48 Tf 12 24 Td " + fixture.text + " Tj ET");
    fixture.font(f);
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

class GlyphChoiceRendering : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override { VAROLIS_REQUIRE_PROGRAMS("pdftoppm", "mutool"); }
    ScratchDir scratch;
};

TEST_P(GlyphChoiceRendering, MatchesThePeers) {
    const Fixture& fixture = Fixtures()[GetParam()];
    const fs::path file = scratch.Write("page.pdf", PageFile(fixture));
    for (const bool mutool : {false, true}) {
        if (!mutool && !fixture.pdftoppm) continue;
        SCOPED_TRACE(mutool ? "mutool" : "pdftoppm");
        const raster_testing::pictures::Difference d = RenderAgainstPeer(
            scratch.path(), file, SafeName(fixture.name) + (mutool ? "-mutool" : ""), mutool);
        EXPECT_LT(d.meanChannel, 3.0);
        EXPECT_LT(d.farShare, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, GlyphChoiceRendering,
                         ::testing::Range<std::size_t>(0, Fixtures().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return SafeName(Fixtures()[info.param].name);
                         });

}  // namespace
}  // namespace glyph_choice_rendering
