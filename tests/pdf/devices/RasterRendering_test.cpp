// Vector pages rendered by the raster device against pdftoppm's rendering of the same file at
// 150 dpi. One-pixel edge shifts and anti-aliasing differences are absorbed by a 3x3 box blur
// of both pictures before pixels are compared; what is left differs on edges only (pdftoppm
// snaps rectangular clips to whole pixels, and rasterises shading rings its own way), well under
// one per cent of the pixels, while a missing clip, fill or stroke differs on far more.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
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
using raster_testing::PixelDevice;
using namespace raster_testing::pictures;
using varolis::testing::PdfFixture;
using varolis::testing::ScratchDir;

constexpr double kDpi = 150;

struct Fixture {
    const char* name;
    const char* resources;
    const char* content;
    // Share of pixels allowed to differ after the blur. Rotated images (turned by shears) and
    // upscaled image masks put some cell edges a pixel away from pdftoppm's sampling, so their
    // high-contrast cell edges count twice as often.
    double farLimit = 0.01;
};

// 200 x 200 point pages.
const Fixture kFixtures[] = {
    {"fills", "",
     "1 0 0 rg 20 20 80 60 re f 0 0 1 rg 60 60 m 180 80 l 120 180 l h f "
     "0 0.5 0 rg 100 20 m 180 20 180 100 100 100 c 130 70 l f"},
    {"even-odd and non-zero", "",
     "0 0 0 rg 50 195 m 80 105 l 5 160 l 95 160 l 20 105 l h f* "
     "0.2 0.2 0.8 rg 150 95 m 180 5 l 105 60 l 195 60 l 120 5 l h f "
     "0.8 0.2 0.2 rg 110 110 80 80 re 130 130 40 40 re f*"},
    {"caps", "",
     "0 0 0 RG 12 w 0 J 30 170 m 170 170 l S 1 J 30 130 m 170 130 l S 2 J 30 90 m 170 90 l S "
     "1 J 40 40 m 40 40 l S 0.5 w 0 J 20 20 m 180 30 l S"},
    {"joins", "",
     "0 0.3 0.6 RG 14 w 0 j 20 150 m 60 190 l 100 150 l S 1 j 110 150 m 150 190 l 190 150 l S "
     "2 j 20 60 m 60 100 l 100 60 l S 0 j 3 M 110 60 m 150 100 l 190 60 l S"},
    {"dashes", "",
     "0 0 0 RG 4 w [12 6] 0 d 20 180 m 180 180 l S [2 4] 1 d 20 160 m 180 160 l S "
     "[20 10 5 10] 7 d 1 J 20 140 m 180 140 l S [10] 0 d 0 J 100 60 50 0 360 arc_placeholder "
     "[16 8] 0 d 40 20 m 40 120 160 120 160 20 c S"},
    {"curves and rotated strokes", "",
     "q 0.866 0.5 -0.5 0.866 100 20 cm 0.6 0 0.6 RG 6 w [10 5] 0 d 0 0 m 80 0 l S Q "
     "q 0 1 -1 0 180 20 cm 0 0.4 0 RG 20 w [20 20] 0 d 0 0 m 160 0 l S Q "
     "0 0 0 RG 3 w 100 100 m 100 155 155 155 155 100 c 155 45 100 45 100 100 c h S"},
    {"clips", "",
     "q 50 50 100 100 re W n 1 0 0 rg 0 0 200 200 re f Q "
     "q 100 100 m 100 155 155 155 155 100 c 155 45 100 45 100 100 c h 120 100 m 120 120 l 140 120 "
     "l 140 100 l h "
     "W* n 0 0 1 rg 60 20 120 160 re f Q 0 0 0 RG 2 w 10 10 180 180 re S"},
    {"nested clips", "",
     "q 20 20 160 160 re W n q 100 100 m 100 180 l 180 180 l h W n 0 0.6 0 rg 0 0 200 200 re f Q "
     "1 0.5 0 rg 0 0 100 100 re f 0 0 0 RG 20 w 0 0 m 200 200 l S Q 0.5 g 150 10 40 40 re f"},
    {"clip without save", "",
     "30 30 100 100 re W n 0 0 1 rg 0 0 200 200 re f 1 0 0 RG 8 w 0 0 m 200 200 l S"},
    {"transparency", "/ExtGState << /Half << /ca 0.5 >> >>",
     "1 0 0 rg 20 20 120 120 re f /Half gs 0 0 1 rg 60 60 120 120 re f"},
    // Fills stay opaque under a stroke opacity and strokes under a fill opacity.
    {"stroke transparency",
     "/ExtGState << /Stroke << /ca 1 /CA 0.5 >> /Fill << /ca 0.4 >> >>",
     "0 0 1 rg 20 20 160 60 re f /Stroke gs 0 0.6 0 rg 20 120 60 60 re f "
     "1 0 0 RG 24 w 30 40 m 170 40 l S 100 10 m 100 190 l S "
     "/Fill gs 120 120 60 60 re f 0 0 0 RG 150 100 m 190 190 l S"},
    {"axial shading",
     "/Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 0 180 0] /Function << "
     "/FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> /Extend [true true] >> >>",
     "q 20 20 160 160 re W n /Sh1 sh Q"},
    {"diagonal axial shading in a path",
     "/Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [30 170 170 30] "
     "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> "
     "/Extend [true true] >> >>",
     "q 10 10 m 190 30 l 100 190 l h W n /Sh1 sh Q"},
    {"diagonal axial shading pattern",
     "/Pattern << /P1 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
     "/Coords [20 20 180 180] /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0.6 0] "
     "/C1 [1 1 0] /N 1 >> /Extend [false false] >> >> >>",
     "/Pattern cs /P1 scn 10 10 m 190 30 l 100 190 l h f"},
    // Only the box shows, and past the axis's end (not extended) nothing is painted.
    {"diagonal axial shading pattern within its box",
     "/Pattern << /P1 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
     "/BBox [40 40 160 160] /Coords [60 60 140 140] /Function << /FunctionType 2 /Domain [0 1] "
     "/C0 [1 0 0] /C1 [0 0 1] /N 1 >> /Extend [true false] >> >> >>",
     "0.9 0.9 0.5 rg 0 0 200 200 re f /Pattern cs /P1 scn 0 0 200 200 re f"},
    {"shading within its box under a turning matrix",
     "/Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceRGB /BBox [0 0 80 60] "
     "/Coords [0 0 80 60] /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0.6 0] "
     "/C1 [1 1 0] /N 1 >> /Extend [true true] >> >>",
     "0.5 g 0 0 200 200 re f q 0.8 0.6 -0.6 0.8 100 20 cm /Sh1 sh Q"},
    {"radial shading",
     "/Shading << /Sh1 << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [100 100 0 100 100 80] "
     "/Function << "
     "/FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0.4 0] /N 1 >> /Extend [false true] >> >>",
     "q 10 10 180 180 re W n /Sh1 sh Q"},
    {"radial shading between moving circles",
     "/Shading << /Sh1 << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [50 100 20 150 100 30] "
     "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>",
     "q 10 10 180 180 re W n /Sh1 sh Q",
     // The stacked rings' anti-aliased edges along the sides of the swept cone.
     0.02},
    // Circles in pattern space become ellipses on the page under a stretching matrix.
    {"radial shading under a stretching matrix",
     "/Pattern << /P1 << /PatternType 2 /Matrix [180 0 0 -80 10 140] /Shading << /ShadingType 3 "
     "/ColorSpace /DeviceRGB /Coords [0.5 0.5 0 0.5 0.5 0.5] /Function << /FunctionType 2 "
     "/Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> /Extend [true true] >> >> >>",
     "0.9 0.9 0.5 rg 0 0 200 200 re f /Pattern cs /P1 scn 10 60 180 80 re f"},
    // Circles that do not nest, extended at both ends: the cone they sweep, with the later
    // circle over the earlier where they overlap.
    {"radial shading between disjoint circles extended",
     "/Shading << /Sh1 << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [50 100 10 150 100 30] "
     "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> "
     "/Extend [true true] >> >>",
     "q 10 10 180 180 re W n /Sh1 sh Q"},
    {"radial shading between intersecting circles extended",
     "/Shading << /Sh1 << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [80 100 60 120 100 40] "
     "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> "
     "/Extend [true true] >> >>",
     "q 10 10 180 180 re W n /Sh1 sh Q"},
    {"strokes painted by a shading pattern",
     "/Pattern << /P1 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
     "/Coords [20 0 180 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] "
     "/C1 [0 0 1] /N 1 >> /Extend [true true] >> >> >>",
     "/Pattern CS /P1 SCN 16 w 1 J 30 40 m 100 180 l 170 40 l S "
     "0 0.5 0 RG 4 w 20 100 m 180 100 l S"},
    {"image", "",
     "0.9 0.9 0.5 rg 0 0 200 200 re f q 160 0 0 80 20 100 cm BI /W 4 /H 2 /CS /RGB /BPC 8 /F /AHx "
     "ID ff0000 00ff00 0000ff ffff00 00ffff ff00ff 000000 808080> EI Q "
     "q 60 0 0 -60 30 90 cm BI /W 2 /H 2 /CS /G /BPC 8 /F /AHx ID 00 ff 80 40> EI Q"},
    {"rotated image", "",
     "0 0 1 rg 0 0 200 200 re f q 70 70 -70 70 100 10 cm BI /W 4 /H 4 /CS /RGB /BPC 8 /F /AHx "
     "ID ff0000 00ff00 ff0000 00ff00 ffff00 000000 ffff00 000000 ff0000 00ff00 ff0000 00ff00 "
     "ffff00 000000 ffff00 000000> EI Q",
     0.02},
    {"clipped image", "",
     "q 100 100 m 100 180 l 180 100 l h 20 20 60 60 re W n q 180 0 0 180 10 10 cm BI /W 2 /H 2 "
     "/CS /RGB /BPC 8 /F /AHx ID ff0000 00ff00 0000ff ffff00> EI Q Q"},
    {"image mask", "",
     "1 1 0.8 rg 0 0 200 200 re f 0 0.5 0 rg q 160 0 0 160 20 20 cm BI /W 8 /H 8 /IM true /F /AHx "
     "ID f0 f0 f0 f0 0f 0f 0f 0f> EI Q "
     "q 20 100 m 100 100 l 20 180 l h W n 0.8 0 0 rg q 160 0 0 160 20 20 cm BI /W 8 /H 8 /IM "
     "true /D [1 0] /F /AHx ID f0 f0 f0 f0 0f 0f 0f 0f> EI Q Q",
     0.02},
};

std::string ReplaceArc(std::string content) {
    // A full circle of four curves, centre (100, 60), radius 30.
    const std::string circle =
        "130 60 m 130 76.57 116.57 90 100 90 c 83.43 90 70 76.57 70 60 c 70 43.43 83.43 30 100 30 "
        "c "
        "116.57 30 130 43.43 130 60 c h S ";
    const std::string marker = "100 60 50 0 360 arc_placeholder ";
    const std::size_t at = content.find(marker);
    if (at != std::string::npos) content.replace(at, marker.size(), circle);
    return content;
}

std::string PageFile(const Fixture& fixture, const std::string& mediaBox) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox " + mediaBox + " >>");
    f.Add(3, std::string("<< /Type /Page /Parent 2 0 R /Resources << ") + fixture.resources +
                 " >> /Contents 4 0 R >>");
    f.AddStream(4, "", ReplaceArc(fixture.content));
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

class RasterRendering : public ::testing::TestWithParam<Fixture> {
protected:
    void SetUp() override {
        VAROLIS_REQUIRE_PROGRAMS("pdftoppm");
    }
    ScratchDir scratch;
};

TEST_P(RasterRendering, MatchesPdftoppm) {
    const Fixture& fixture = GetParam();
    const fs::path file = scratch.Write("page.pdf", PageFile(fixture, "[0 0 200 200]"));
    const fs::path prefix = scratch / "theirs";
    ASSERT_EQ(varolis::testing::RunProgram(
                  {"pdftoppm", "-r", "150", "-singlefile", file.string(), prefix.string()}),
              0);
    const images::Pnm theirs = images::ReadPnm(prefix.string() + ".ppm");
    ASSERT_EQ(theirs.channels, 3);

    PdfDocument document;
    ASSERT_TRUE(document.Init(file.string(), false, 3));
    PixelDevice device(theirs.width, theirs.height);
    device.AttachPage(document.GetPage(0));
    device.SetZoom(kDpi / 72);
    device.Render(0);
    device.AttachPage(nullptr);

    const int width = std::min(theirs.width, device.Width());
    const int height = std::min(theirs.height, device.Height());
    const std::vector<std::uint8_t> theirSamples(theirs.samples.begin(), theirs.samples.end());
    const Difference d = Compare(Crop(device.Image(), device.Width(), width, height),
                                 Crop(theirSamples, theirs.width, width, height));
    // Both pictures are kept for inspection when a folder is named.
    if (const char* keep = std::getenv("VAROLIS_KEEP_RENDERS")) {
        device.WritePpm(std::string(keep) + "/" + fixture.name + ".ppm");
        fs::copy_file(prefix.string() + ".ppm",
                      std::string(keep) + "/" + fixture.name + "-pdftoppm.ppm",
                      fs::copy_options::overwrite_existing);
    }
    EXPECT_LT(d.meanChannel, 3.0);
    EXPECT_LT(d.farShare, fixture.farLimit);
}

std::string FixtureName(const ::testing::TestParamInfo<Fixture>& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, RasterRendering, ::testing::ValuesIn(kFixtures), FixtureName);

// Counts the strokes it is asked for.
class StrokeCountingDevice : public PixelDevice {
public:
    using PixelDevice::PixelDevice;
    void StrokePath() override {
        ++strokes_;
        PixelDevice::StrokePath();
    }
    int Strokes() const { return strokes_; }

private:
    int strokes_ = 0;
};

// A radial shading costs one colour per pixel inside the clip, not a stroked ring per step of
// its radius painted over the ring's whole box.
TEST(RasterShading, RadialShadingPaintsPixelsWithoutRings) {
    ScratchDir scratch;
    const Fixture radial{
        "radial",
        "/Shading << /Sh1 << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [100 100 0 100 100 80] "
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0 1] /N 1 >> "
        "/Extend [false false] >> >>",
        "q 10 10 180 180 re W n /Sh1 sh Q"};
    const fs::path file = scratch.Write("radial.pdf", PageFile(radial, "[0 0 200 200]"));
    PdfDocument document;
    ASSERT_TRUE(document.Init(file.string(), false, 3));
    StrokeCountingDevice device(200, 200);
    device.AttachPage(document.GetPage(0));
    device.Render(0);
    device.AttachPage(nullptr);
    EXPECT_EQ(device.Strokes(), 0);
    // Yellow at the centre, nearly blue just inside the end circle, the page outside it.
    const PdfRGB centre = device.At(100, 100);
    EXPECT_GT(centre.red, 245);
    EXPECT_GT(centre.green, 245);
    EXPECT_LT(centre.blue, 10);
    const PdfRGB rim = device.At(100, 178);
    EXPECT_LT(rim.red, 10);
    EXPECT_GT(rim.blue, 245);
    EXPECT_EQ(device.At(100, 185), (PdfRGB{255, 255, 255}));
}

// A page two bands tall gives the same pixels as one band over the same rows.
TEST(RasterBands, BandsJoinWithoutSeams) {
    ScratchDir scratch;
    const Fixture tall{
        "tall", "",
        "0 0 1 rg 500 1100 m 900 1100 l 700 700 l h f 1 0 0 RG 30 w 1 J 100 100 m 900 2900 l S "
        "0 0.5 0 rg 300 816 m 300 1032 500 1032 500 816 c 500 600 300 600 300 816 c f"};
    const fs::path file = scratch.Write("tall.pdf", PageFile(tall, "[0 0 1000 3000]"));
    PdfDocument document;
    ASSERT_TRUE(document.Init(file.string(), false, 3));
    PixelDevice banded(1000, 3000);
    banded.AttachPage(document.GetPage(0));
    banded.Render(0);
    ASSERT_EQ(banded.GetBandCount(), 2);
    // The lower 2000 rows in one band: the page moved up by 1000 pixels.
    PixelDevice single(1000, 2000);
    single.AttachPage(document.GetPage(0));
    single.SetOrigin(0, -1000);
    single.Render(0);
    ASSERT_EQ(single.GetBandCount(), 1);
    int differing = 0;
    for (int y = 0; y < 2000; ++y) {
        for (int x = 0; x < 1000; ++x) {
            if (!(banded.At(x, y + 1000) == single.At(x, y))) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(banded.At(700, 2100), (PdfRGB{0, 0, 255}));
    EXPECT_EQ(banded.At(700, 2200), (PdfRGB{0, 0, 255}));
}

}  // namespace
