// A second opinion on the Indexed, Separation and DeviceN conversions: a page filled with one
// colour is rendered by pdftoppm, and its centre pixel is compared with what the colour space
// makes of the same colour.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/engine/PdfEngine.h"
#include "tests/pdf/document/OpenedFixture.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"

namespace {

namespace fs = std::filesystem;
namespace images = varolis::testing::images;

struct Case {
    const char* name;
    std::string space;   // object 10
    std::string stream;  // object 11, a stream the space may refer to: "dictionary entries|data"
    double operand;      // the one operand of sc
};

// GoogleTest finds this overload through the argument's type and shows the case name instead of a
// dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class PdfColorSpaceRendered : public ::testing::TestWithParam<Case> {};

// The same colour takes two routes. pdftoppm renders a page that sets it with sc and fills the
// page; the engine builds the space from object 10 of the same file and converts the colour
// directly. Any difference beyond the tolerance is a disagreement between the two.
TEST_P(PdfColorSpaceRendered, CentrePixelAgreesWithPdftoppm) {
    VAROLIS_REQUIRE_PROGRAMS("pdftoppm");
    const Case& c = GetParam();
    varolis::testing::PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 20 20] >>");
    f.Add(3,
          "<< /Type /Page /Parent 2 0 R /Resources << /ColorSpace << /CS0 10 0 R >> >> /Contents 4 "
          "0 R >>");
    // The rectangle covers the whole 20 x 20 media box, so the centre pixel is far from any edge.
    // std::to_string writes six decimals, so 0.6 becomes 0.600000.
    f.AddStream(4, "", "/CS0 cs " + std::to_string(c.operand) + " sc 0 0 20 20 re f");
    f.Add(10, c.space);
    if (!c.stream.empty()) {
        // The split is at the first bar, so the data may hold further bars but the dictionary
        // entries may not.
        const std::size_t bar = c.stream.find('|');
        f.AddStream(11, c.stream.substr(0, bar), c.stream.substr(bar + 1));
    }
    f.SetTrailer("/Root 1 0 R");
    varolis::testing::OpenedFixture opened(f);

    const fs::path prefix = opened.scratch() / "page";
    // At 72 dpi one point is one pixel, which gives a 20 x 20 picture. With -singlefile no page
    // number is added, so the output is the prefix plus ".ppm".
    ASSERT_EQ(varolis::testing::RunProgram(
                  {"pdftoppm", "-r", "72", "-singlefile", opened.path().string(), prefix.string()}),
              0);
    const images::Pnm picture = images::ReadPnm(prefix.string() + ".ppm");
    ASSERT_EQ(picture.channels, 3);
    // For 20 x 20 pixels of three samples this is (10 * 20 + 10) * 3 = 630, the red sample of the
    // pixel.
    const std::size_t centre =
        (static_cast<std::size_t>(picture.height / 2) * picture.width + picture.width / 2) * 3;

    PdfEngine engine;
    std::unique_ptr<PdfColorSpace> space = engine.CreatePdfColorSpace(opened.Object(10), false);
    ASSERT_TRUE(space);
    PdfColor color;
    // The operand of an Indexed space is the index itself; tints are scaled to bytes.
    const bool indexed = std::string(c.name).starts_with("Indexed");
    // Adding 0.49 rounds to the nearest byte: 0.75 gives 191.74 and so 191. The choice rests on
    // the case name, so a new Indexed case must have a name that begins with "Indexed".
    color[0] = static_cast<std::uint8_t>(indexed ? c.operand : c.operand * 255 + 0.49);
    const PdfRGB rgb = space->ColorToRGB(color);
    EXPECT_NEAR(rgb.red, picture.samples[centre], 2);
    EXPECT_NEAR(rgb.green, picture.samples[centre + 1], 2);
    EXPECT_NEAR(rgb.blue, picture.samples[centre + 2], 2);
}

// In SeparationStitched, 0.75 lies above the bound 0.5 and is encoded to 0.5 for the second
// function, which gives 0.5 - 0.5 * 0.5 = 0.25, a grey of about 64. In SeparationSampled, 0.4 lies
// between the two samples, so red is 255 - 0.4 * 223, about 166. The case names become test names
// and must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    OneColourPages, PdfColorSpaceRendered,
    ::testing::Values(Case{"IndexedRGB", "[/Indexed /DeviceRGB 2 <ff0000 30a050 0000ff>]", "", 1},
                      Case{"IndexedGray", "[/Indexed /DeviceGray 3 <00 40 80 c0>]", "", 2},
                      Case{"IndexedLookupStream", "[/Indexed /DeviceRGB 1 11 0 R]",
                           "|\x12\x34\x56\xab\xcd\xef", 1},
                      Case{"SeparationExponential",
                           "[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 "
                           "1 1] /C1 [0.2 0.4 0.9] /N 1 >>]",
                           "", 0.6},
                      Case{"SeparationSampled", "[/Separation /Spot /DeviceRGB 11 0 R]",
                           "/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [2] "
                           "/BitsPerSample 8|\xff\xff\xff\x20\x80\x40",
                           0.4},
                      Case{"SeparationStitched",
                           "[/Separation /Spot /DeviceGray << /FunctionType 3 /Domain [0 1] "
                           "/Bounds [0.5] /Encode [0 1 0 1] /Functions ["
                           "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0.5] /N 1 >> "
                           "<< /FunctionType 2 /Domain [0 1] /C0 [0.5] /C1 [0] /N 1 >>] >>]",
                           "", 0.75},
                      Case{"DeviceNExponential",
                           "[/DeviceN [/A] /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] "
                           "/C1 [0.1 0.7 0.3] /N 1 >>]",
                           "", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
