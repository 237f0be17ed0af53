// Text pages whose embedded programs are reached in the less common ways, rendered by the raster
// device against a peer at 150 dpi: a bare compact program under /FontFile of a CID font, whose
// own matrix scales its glyphs, and Type 1 programs whose declared segment lengths cannot be
// right, so that the program's own markers must give its segments.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/pdf/devices/CffBuilder.h"
#include "tests/pdf/devices/FontFixtures.h"
#include "tests/pdf/devices/PeerRendering.h"
#include "tests/pdf/devices/PictureCompare.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"

namespace font_program_rendering {
namespace {

namespace fs = std::filesystem;
using namespace raster_testing::pictures;
namespace fonts = raster_testing::fonts;
using namespace cff_testing;
using varolis::testing::PdfFixture;
using varolis::testing::ScratchDir;

// A script face, far from the sans substitute drawn when the program is dropped.
const fs::path kType1 = "/usr/share/fonts/type1/urw-base35/Z003-MediumItalic.t1";

// The compact program's units per em: its font dictionary's matrix is 1/1400, not the usual
// 1/1000.
constexpr int kUnits = 1400;
constexpr int kAdvance = 840;

// A CID-keyed compact program of bars: the glyph of CID c (32..126) is a bar whose height and
// width follow c, with an advance of 0.6 em.
Bytes BarsProgram() {
    CffSpec spec;
    spec.name = "Bars";
    spec.strings = {"Adobe", "Identity"};
    spec.topDict =
        Join({Op({391, 392, 0}, 1230), Num(1), Num(0), Num(0), Num(1), Num(0), Num(0), {12, 7}});
    spec.charStrings.push_back({14});
    for (int cid = 32; cid <= 126; ++cid) {
        spec.charset.push_back(static_cast<std::uint16_t>(cid));
        const int height = 300 + (cid % 9) * 120;
        const int width = 200 + (cid % 4) * 120;
        spec.charStrings.push_back(
            Join({Op({kAdvance, 100, cid % 3 * 100}, 21), Op({width, height, -width}, 6), {14}}));
    }
    const Bytes scale = Real("0.000714285714");
    return CffBuilder::BuildCidKeyed(spec,
                                     Join({scale, Num(0), Num(0), scale, Num(0), Num(0), {12, 7}}));
}

std::string Descriptor(const std::string& name, int flags, const std::string& programKey,
                       int program) {
    return "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + std::to_string(flags) +
           " /FontBBox [-600 -300 2000 1000] /ItalicAngle 0 /Ascent 900 /Descent -220 "
           "/CapHeight 700 /StemV 80 " +
           programKey + " " + std::to_string(program) + " 0 R >>";
}

// The hexadecimal two-byte codes of a text.
std::string Hex(const std::string& text) {
    std::string hex = "<";
    for (unsigned char c : text) {
        char code[8];
        std::snprintf(code, sizeof code, "%04X", c);
        hex += code;
    }
    return hex + ">";
}

// Each fixture adds its objects from 10 on and names the page's /Font resources.
struct Fixture {
    const char* name;
    std::function<std::string(PdfFixture&)> fonts;
    std::string content;
};

// The bars program, bare, as /FontFile of a CIDFontType0 whose CIDs are the codes.
std::string CompactInFontFile(PdfFixture& f) {
    const Bytes program = BarsProgram();
    f.Add(10,
          "<< /Type /Font /Subtype /Type0 /BaseFont /Bars /Encoding /Identity-H "
          "/DescendantFonts [11 0 R] >>");
    f.Add(11,
          "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Bars /CIDSystemInfo << /Registry "
          "(Adobe) /Ordering (Identity) /Supplement 0 >> /DW " +
              std::to_string(kAdvance * 1000 / kUnits) + " /FontDescriptor 12 0 R >>");
    f.Add(12, Descriptor("Bars", 4, "/FontFile", 13));
    f.AddStream(13, "", std::string(program.begin(), program.end()));
    return "/F1 10 0 R";
}

// The script Type 1 program under the declared lengths given.
std::function<std::string(PdfFixture&)> Type1Declaring(std::string lengths) {
    return [lengths](PdfFixture& f) {
        const fonts::FontMetrics metrics(kType1);
        f.Add(10,
              "<< /Type /Font /Subtype /Type1 /BaseFont /Z003-MediumItalic /FirstChar 32 "
              "/LastChar 126 /Widths " +
                  metrics.Widths() + " /FontDescriptor 11 0 R >>");
        f.Add(11, Descriptor("Z003-MediumItalic", 32, "/FontFile", 12));
        f.AddStream(12, lengths, fonts::ReadFile(kType1));
        return "/F1 10 0 R";
    };
}

const char kLines[] =
    "BT /F1 30 Tf 10 150 Td (Berlin Hamburg) Tj /F1 18 Tf 0 -40 Td (The quick brown fox jumps) "
    "Tj 0 -30 Td (over the lazy dog, 0123456789.) Tj ET";

const std::vector<Fixture>& Fixtures() {
    static const std::vector<Fixture> fixtures = {
        {"compact program in FontFile of a CID font", CompactInFontFile,
         "BT /F1 40 Tf 10 140 Td " + Hex("Bars!") + " Tj /F1 24 Tf 0 -60 Td " +
             Hex("in a CID font") + " Tj ET"},
        {"Type 1 with lengths beyond any program",
         Type1Declaring("/Length1 163312838540 /Length2 7 /Length3 0"), kLines},
        {"Type 1 with a negative length", Type1Declaring("/Length1 -5 /Length2 0 /Length3 0"),
         kLines},
        {"Type 1 with lengths beyond its data",
         Type1Declaring("/Length1 900 /Length2 3000000 /Length3 532"), kLines},
    };
    return fixtures;
}

std::string PageFile(const Fixture& fixture) {
    return raster_testing::fonts::OnePageWithFonts(fixture.fonts, fixture.content);
}

class FontProgramRendering : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override {
        VAROLIS_REQUIRE_PROGRAMS("pdftoppm");
        VAROLIS_REQUIRE_PEER(fs::exists(kType1), kType1 << " (fonts-urw-base35)");
    }
    ScratchDir scratch;
};

TEST_P(FontProgramRendering, MatchesPdftoppm) {
    const Fixture& fixture = Fixtures()[GetParam()];
    const fs::path file = scratch.Write("page.pdf", PageFile(fixture));
    const raster_testing::pictures::Difference d =
        RenderAgainstPeer(scratch.path(), file, SafeName(fixture.name));
    EXPECT_LT(d.meanChannel, 3.0);
    EXPECT_LT(d.farShare, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Pages, FontProgramRendering,
                         ::testing::Range<std::size_t>(0, Fixtures().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return SafeName(Fixtures()[info.param].name);
                         });

}  // namespace
}  // namespace font_program_rendering
