// Text pages whose fonts reach their programs, glyphs or widths in the less common ways,
// rendered by the raster device against a peer at 150 dpi: fonts given as direct dictionaries,
// widths given by reference, /W ranges out of order, a standard font whose space is named
// .notdef, a standard font whose own /Widths give its .notdef codes no width, and an OpenType
// program with compact outlines embedded as a TrueType program.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/pdf/devices/FontFixtures.h"
#include "tests/pdf/devices/PeerRendering.h"
#include "tests/pdf/devices/PictureCompare.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"

namespace font_choice_rendering {
namespace {

namespace fs = std::filesystem;
using namespace raster_testing::pictures;
namespace fonts = raster_testing::fonts;
using varolis::testing::PdfFixture;
using varolis::testing::ScratchDir;

const fs::path kSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
const fs::path kMono = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";
const fs::path kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const fs::path kType1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
const fs::path kOpenType = "/usr/share/fonts/opentype/urw-base35/URWGothic-Book.otf";

// A simple TrueType font dictionary (WinAnsi codes 32..126) whose program is object `program`.
std::string TrueTypeDict(const fs::path& path, const std::string& name, int descriptor) {
    const fonts::FontMetrics metrics(path);
    return "<< /Type /Font /Subtype /TrueType /BaseFont /" + name +
           " /FirstChar 32 /LastChar 126 /Widths " + metrics.Widths() +
           " /Encoding /WinAnsiEncoding /FontDescriptor " + std::to_string(descriptor) + " 0 R >>";
}

std::string Descriptor(const std::string& name, int flags, const std::string& programKey,
                       int program) {
    return "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + std::to_string(flags) +
           " /FontBBox [-600 -300 2000 1000] /ItalicAngle 0 /Ascent 900 /Descent -220 "
           "/CapHeight 700 /StemV 80 " +
           programKey + " " + std::to_string(program) + " 0 R >>";
}

void AddProgram(PdfFixture& f, int number, const fs::path& path) {
    const std::string program = fonts::ReadFile(path);
    f.AddStream(number, "/Length1 " + std::to_string(program.size()), program);
}

// Each fixture adds its objects from 10 on and names the page's /Font resources.
struct Fixture {
    const char* name;
    std::function<std::string(PdfFixture&)> fonts;
    std::string content;
    bool mutool = false;
};

// Two embedded fonts given as direct dictionaries in the resources.
std::string DirectFonts(PdfFixture& f) {
    f.Add(10, Descriptor("LiberationSerif", 34, "/FontFile2", 11));
    AddProgram(f, 11, kSerif);
    f.Add(12, Descriptor("LiberationMono", 35, "/FontFile2", 13));
    AddProgram(f, 13, kMono);
    return "/F1 " + TrueTypeDict(kSerif, "LiberationSerif", 10) + " /F2 " +
           TrueTypeDict(kMono, "LiberationMono", 12);
}

// A Type 1 font whose every width is an object of its own.
std::string WidthsByReference(PdfFixture& f) {
    const fonts::EmbeddedType1 font = fonts::SplitType1(fonts::ReadFile(kType1));
    const fonts::FontMetrics metrics(kType1);
    std::string widths = "[";
    for (unsigned code = 32; code <= 126; ++code) {
        const int number = 100 + static_cast<int>(code);
        f.Add(number, std::to_string(metrics.Width(code)));
        widths += std::to_string(number) + " 0 R ";
    }
    f.Add(10,
          "<< /Type /Font /Subtype /Type1 /BaseFont /NimbusSans-Regular /FirstChar 32 "
          "/LastChar 126 /Widths " +
              widths + "] /FontDescriptor 11 0 R >>");
    f.Add(11, Descriptor("NimbusSans-Regular", 32, "/FontFile", 12));
    f.AddStream(12,
                "/Length1 " + std::to_string(font.clear) + " /Length2 " +
                    std::to_string(font.binary) + " /Length3 " + std::to_string(font.trailer),
                font.data);
    return "/F1 10 0 R";
}

// A composite font over the Sans program whose CIDs are the characters' codes, mapped to
// glyphs by a /CIDToGIDMap stream, with the /W array `w` (its objects from 20 on, if any).
std::string CompositeFont(PdfFixture& f, const std::string& w) {
    const fonts::FontMetrics metrics(kSans);
    std::string gids(2 * 127, '\0');
    for (unsigned code = 32; code <= 126; ++code) {
        const unsigned gid = metrics.GlyphId(code);
        gids[2 * code] = static_cast<char>(gid >> 8);
        gids[2 * code + 1] = static_cast<char>(gid & 0xFF);
    }
    f.Add(10,
          "<< /Type /Font /Subtype /Type0 /BaseFont /LiberationSans /Encoding /Identity-H "
          "/DescendantFonts [11 0 R] >>");
    f.Add(11,
          "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /LiberationSans /CIDSystemInfo "
          "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /CIDToGIDMap 14 0 R "
          "/DW 1000 /W " +
              w + " /FontDescriptor 12 0 R >>");
    f.Add(12, Descriptor("LiberationSans", 32, "/FontFile2", 13));
    AddProgram(f, 13, kSans);
    f.AddStream(14, "", gids);
    return "/F1 10 0 R";
}

// The widths of codes first..last as the elements of a /W range array.
std::string WidthList(unsigned first, unsigned last) {
    const fonts::FontMetrics metrics(kSans);
    std::string list = "[";
    for (unsigned code = first; code <= last; ++code)
        list += std::to_string(metrics.Width(code)) + " ";
    return list + "]";
}

std::string UnsortedW(PdfFixture& f) {
    return CompositeFont(f, "[97 " + WidthList(97, 126) + " 32 " + WidthList(32, 96) + "]");
}

std::string WByReference(PdfFixture& f) {
    f.Add(20, WidthList(32, 126));
    return CompositeFont(f, "[32 20 0 R]");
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

std::string CompositeLines() {
    return "BT /F1 22 Tf 10 160 Td " + Hex("Berlin and Hamburg") + " Tj 0 -40 Td " +
           Hex("Widths of every range") + " Tj /F1 14 Tf 0 -40 Td " +
           Hex("in whatever order they come.") + " Tj ET";
}

std::string NotdefSpace(PdfFixture& f) {
    f.Add(10,
          "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Differences "
          "[32 /.notdef] >> >>");
    return "/F1 10 0 R";
}

// Helvetica with /Widths of its own that give the space, '#' and '$' width 0, all three named
// .notdef; the metrics give them widths.
std::string ZeroWidthNotdefs(PdfFixture& f) {
    const fonts::FontMetrics metrics(kType1);
    std::string widths = "[0 " + std::to_string(metrics.Width('!')) + " " +
                         std::to_string(metrics.Width('"')) + " 0 0 ";
    for (unsigned code = '%'; code <= 126; ++code)
        widths += std::to_string(metrics.Width(code)) + " ";
    f.Add(10,
          "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 "
          "/Widths " +
              widths + "] /Encoding << /Differences [32 /.notdef 35 /.notdef /.notdef] >> >>");
    return "/F1 10 0 R";
}

// An OpenType program with compact outlines given as /FontFile2.
std::string OpenTypeAsTrueType(PdfFixture& f) {
    f.Add(10, TrueTypeDict(kOpenType, "URWGothic-Book", 11));
    f.Add(11, Descriptor("URWGothic-Book", 32, "/FontFile2", 12));
    AddProgram(f, 12, kOpenType);
    return "/F1 10 0 R";
}

const char kLines[] =
    "BT /F1 26 Tf 10 160 Td (Berlin Hamburgefonts) Tj /F1 14 Tf 0 -36 Td (The quick brown fox "
    "jumps over) Tj 0 -24 Td (the lazy dog, 0123456789.) Tj ET";

const std::vector<Fixture>& Fixtures() {
    static const std::vector<Fixture> fixtures = {
        {"direct font dictionaries", DirectFonts,
         "BT /F1 26 Tf 10 150 Td (Serif Hamburg) Tj /F2 20 Tf 0 -50 Td (Mono Hamburg) Tj "
         "/F1 14 Tf 0 -40 Td (each with its own glyphs) Tj ET"},
        {"widths by reference", WidthsByReference, kLines},
        {"W by reference", WByReference, CompositeLines()},
        {"W ranges out of order", UnsortedW, CompositeLines()},
        {"standard font with a notdef space", NotdefSpace,
         "BT /F1 18 Tf 10 160 Td (Berlin is a city in Germany) Tj 0 -30 Td (with many words and "
         "as many spaces) Tj 0 -30 Td (between them, all kept.) Tj ET"},
        {"OpenType program as FontFile2", OpenTypeAsTrueType, kLines},
        {"standard font with zero-width notdef codes", ZeroWidthNotdefs,
         "BT /F1 18 Tf 10 160 Td (  Berlin-Hamburg) Tj 0 -30 Td (#$every-line-starts) Tj 0 -30 Td "
         "( $#at-the-same-place.) Tj ET"},
    };
    return fixtures;
}

std::string PageFile(const Fixture& fixture) {
    return raster_testing::fonts::OnePageWithFonts(fixture.fonts, fixture.content);
}

class FontChoiceRendering : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override {
        VAROLIS_REQUIRE_PROGRAMS("pdftoppm", "mutool");
        for (const fs::path& font : {kSerif, kMono, kSans, kType1, kOpenType}) {
            VAROLIS_REQUIRE_PEER(fs::exists(font),
                                 font << " (fonts-liberation2, fonts-urw-base35)");
        }
    }
    ScratchDir scratch;
};

TEST_P(FontChoiceRendering, MatchesThePeer) {
    const Fixture& fixture = Fixtures()[GetParam()];
    const fs::path file = scratch.Write("page.pdf", PageFile(fixture));
    const raster_testing::pictures::Difference d =
        RenderAgainstPeer(scratch.path(), file, SafeName(fixture.name), fixture.mutool);
    EXPECT_LT(d.meanChannel, 3.0);
    EXPECT_LT(d.farShare, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Pages, FontChoiceRendering,
                         ::testing::Range<std::size_t>(0, Fixtures().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return SafeName(Fixtures()[info.param].name);
                         });

}  // namespace
}  // namespace font_choice_rendering
